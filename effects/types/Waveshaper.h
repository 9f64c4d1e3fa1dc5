#pragma once
// "Waveshaper" (type 16). Each channel is folded through a cosine law, one for positive input and
// one, with its own gain, for zero and negative input:
//   x > 0:  y = x cos(6.28318 top x)        top    = 2^(4 "Top Amount") - 1
//   x <= 0: y = g x cos(6.28318 bottom x)   bottom = 2^(4 "Bottom Amt") - 1, g = 1 - 2 "Rectifier"
// and then low-passed (12 dB, resonance 0.1) on the slot's filter instances 32 + 2s and 33 + 2s.
// A tempo-synced LFO sweeps the cutoff 20 x 2^(10 v) Hz, v = "LFO Amount" x sine + "Filter" limited
// to 0..1; it steps by 8 increments on every 16th sample, where the filters are set up again.

#include "effects/EffectKind.h"

#include <cstdint>

struct WaveshaperState
{
    float waveshaperTopFrequency = 0;    // cosine frequency for positive input, 0..15
    float waveshaperBottomFrequency = 0; // for zero and negative input, 0..15
    float waveshaperBottomGain = 0;      // factor of the lower half, -1..1
    float waveshaperLfoOffset = 0;       // "Filter", the centre of the sweep on the cutoff scale
    float waveshaperLfoDepth = 0;        // "LFO Amount"
    uint32_t waveshaperLfoIncrement = 0; // phase step, applied 8 times every 16 samples
    uint32_t waveshaperLfoPhase = 0;     // 24-bit phase
};

extern const EffectKind kWaveshaperKind;
