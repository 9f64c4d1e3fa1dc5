#pragma once
// State of the voices' pitch and filter tick, lane-major (a field across the 16 voices). The
// modulation values it reads (VoiceModulationValues) belong to the voices' modulation update.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"
#include "engine/VoiceModulationState.h"

#include <cstdint>

// 2^x in double precision stored as a float, remembered for the last x.
struct PowerMemo
{
    float exponent = __builtin_nanf("");
    float value = 0;
};

struct alignas(64) VoiceControlState
{
    // Step per sample of each oscillator's 23-bit phase, [oscillator][voice]. An oscillator B-F that
    // is off keeps its last increment.
    int32_t phaseIncrement[kOscillators][kLanes]{};
    // The smoothed cutoff knob, 0..1, [filter][voice]; set to the knob's value at a note start.
    float smoothedCutoff[kVoiceFilters][kLanes]{};

    // The latest exponent of each power of two the tick forms, with its value: an oscillator's pitch
    // factor 2^exponent [oscillator][voice] and a filter's cutoff factor 2^(10 y) [filter][voice].
    // While a voice's pitch or cutoff does not move (most ticks) the power is reused instead of
    // formed again; the value is the same either way. A NaN key matches nothing.
    PowerMemo pitchPower[kOscillators][kLanes];
    PowerMemo cutoffPower[kVoiceFilters][kLanes];
};
