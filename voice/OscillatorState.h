#pragma once
// The oscillators' per-voice state, lane-major: [oscillator][voice]. The pitch and filter tick sets
// the phase increments (engine); the oscillators advance the phases and write their outputs.

#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"

#include <cstdint>

struct alignas(64) OscillatorState
{
    int32_t phase[kOscCount][kLanes]{}; // 23-bit phase; 0 at every note start
    float output[kOscCount]
                [kLanes]{}; // the latest output, read by feedback and FM; 0 while the oscillator is off
};
