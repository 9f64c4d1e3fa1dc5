#pragma once
// State of the voices' pitch and filter tick, lane-major (a field across the 16 voices). The
// modulation values it reads (VoiceModulationValues) belong to the voices' modulation update.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"
#include "engine/VoiceModulationState.h"

#include <cstdint>

// 2^x in double precision stored as a float, remembered for the last x of each voice (lane-major,
// so that the lanes of several voices load and compare at once).
struct alignas(64) PowerMemo
{
    float exponent[kLanes]{__builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""),
                           __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""),
                           __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""),
                           __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf("")};
    float value[kLanes]{};
};

struct alignas(64) VoiceControlState
{
    // Step per sample of each oscillator's 23-bit phase, [oscillator][voice]. An oscillator B-F that
    // is off keeps its last increment.
    int32_t phaseIncrement[kOscillators][kLanes]{};
    // The smoothed cutoff knob, 0..1, [filter][voice]; set to the knob's value at a note start.
    float smoothedCutoff[kVoiceFilters][kLanes]{};

    // The latest exponent of each power of two the tick forms, with its value: an oscillator's pitch
    // factor 2^exponent [oscillator][voice] and a filter's cutoff factor 2^(10 y) [filter], each per voice.
    // While a voice's pitch or cutoff does not move (most ticks) the power is reused instead of
    // formed again; the value is the same either way. A NaN key matches nothing.
    PowerMemo pitchPower[kOscillators];
    PowerMemo cutoffPower[kVoiceFilters];
};
