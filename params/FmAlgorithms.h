#pragma once
// The FM algorithm table: for each of the 32 algorithms, which oscillators feed each oscillator's FM
// input, which oscillators are heard (the carriers, whose outputs reach the voice buses and whose
// levels count in the bus level sums) and which take their FM input through the phase offset. One
// table serves the voice renderer, the envelope update's bus level sums and the per-voice
// modulation tick, so that what is heard and what is counted never differ.

#include "params/ParameterIndices.h"

#include <cstdint>

// Oscillators are numbered 0..5 for A..F; a mask has bit i set for oscillator i.
struct FmAlgorithmRouting
{
    // fmInputs[i]: the oscillators whose outputs are summed into oscillator i's FM input (0 = none).
    // Every source precedes the oscillator it feeds (bit j set only for j < i), so rendering A to F
    // in order gives each FM input its modulators' outputs of the same sample.
    uint8_t fmInputs[kOscCount]{};
    uint8_t carriers[kOscCount]{};  // 1 when the oscillator is heard (the carrier table)
    uint8_t modulated[kOscCount]{}; // 1 when its FM input enters through the phase offset
};

constexpr int kFmAlgorithmRows = 32;

// The routing of algorithm code fmAlgorithm. Codes 0..31 are the table's rows. Any other code (the
// engine update stores int(99.99 v), up to 99) means oscillator A alone: A is the only carrier,
// nothing is modulated and no FM input is formed, which is what the renderer plays for such a code.
// Never reads outside the table. May be called from any thread (constant data).
const FmAlgorithmRouting& fmAlgorithmRouting(int32_t fmAlgorithm);

// 1 when oscillator osc (0..5) is a carrier of algorithm fmAlgorithm (bounded as above); 0 for an
// oscillator number outside 0..5.
uint8_t fmCarrier(int32_t fmAlgorithm, int osc);
