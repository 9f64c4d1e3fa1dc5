#pragma once
// State of the voices' pitch and filter tick, lane-major (a field across the 16 voices). The
// modulation values it reads (VoiceModulationValues) belong to the voices' modulation update.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"
#include "engine/VoiceModulationState.h"

#include <cstdint>

struct alignas(64) VoiceControlState
{
    // Step per sample of each oscillator's 23-bit phase, [oscillator][voice]. An oscillator B-F that
    // is off keeps its last increment.
    int32_t phaseIncrement[kOscillators][kLanes]{};
    // The smoothed cutoff knob, 0..1, [filter][voice]; set to the knob's value at a note start.
    float smoothedCutoff[kVoiceFilters][kLanes]{};
};
