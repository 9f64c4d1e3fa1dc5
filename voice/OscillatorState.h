#pragma once
// The oscillators' per-voice state, lane-major: [oscillator][voice], so that one oscillator across
// the 16 voices is one contiguous row. The pitch and filter tick sets the phase increments (engine);
// the oscillators advance the phases and write their outputs, filter memories and noise rows; the
// voice renderer clears and reads the voice buses.

#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"

#include <cstdint>

constexpr int kPinkRows = 7;   // rows of the pink-noise generator, each 0..0.25
constexpr int kVoiceBuses = 7; // one bus per oscillator destination code 0..6, "Dry" .. "FX A+B"

struct alignas(64) OscillatorState
{
    int32_t phase[kOscCount]
                 [kLanes]{}; // 23-bit phase, 0..0x7FFFFF (0x800000 = one cycle); 0 at every note start
    float output[kOscCount]
                [kLanes]{}; // the latest output, read by feedback and FM; 0 while the oscillator is off
    float overFilterState[kOscCount][kLanes]{}; // the Over-Filter's one-pole memory
    float pinkRows[kOscCount][kPinkRows][kLanes]{};
    float pinkSum[kOscCount][kLanes]{}; // the rows plus one value drawn at each full refresh, 0..2
    // 1 when oscillator A's phase wrapped during the voice's latest sample; read by "Sync<A".
    uint8_t oscAWrapped[kLanes]{};
    // This sample's carrier outputs per destination bus, [bus][voice]; cleared by the voice
    // renderer before the oscillators add to it.
    float voiceBus[kVoiceBuses][kLanes]{};
};
