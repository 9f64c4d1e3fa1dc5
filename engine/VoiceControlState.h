#pragma once
// State of the voices' pitch and filter tick, lane-major (a field across the 16 voices), and the
// per-voice modulation values it reads, as the voices' modulation update leaves them.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"

#include <cstdint>

constexpr int kVoiceFilters = 2; // filter A (0) and filter B (1) of each voice

struct alignas(64) VoiceControlState
{
    // Step per sample of each oscillator's 23-bit phase, [oscillator][voice]. An oscillator B-F that
    // is off keeps its last increment.
    int32_t phaseIncrement[kOscillators][kLanes]{};
    // The smoothed cutoff knob, 0..1, [filter][voice]; set to the knob's value at a note start.
    float smoothedCutoff[kVoiceFilters][kLanes]{};
};

// Values the voices' 128-sample modulation update sets for the tick, [row][voice] where per voice.
struct alignas(64) VoiceModulationValues
{
    float oscDrift[kOscillators][kLanes]{};              // semitones
    float vibratoOffset[kOscillators]{};                 // semitones
    float filterKeyScale[kVoiceFilters][kLanes]{};       // factor on the cutoff in Hz
    float filterModWheelAmount[kVoiceFilters]{};         // on the 0..1 cutoff scale
    float filterVelocityAmount[kVoiceFilters][kLanes]{}; // on the 0..1 cutoff scale
    float filterResonance[kVoiceFilters][kLanes]{};      // 0..1
    float filterDistortion[kVoiceFilters][kLanes]{};     // 0..1
};
