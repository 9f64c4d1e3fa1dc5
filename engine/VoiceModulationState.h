#pragma once
// State of the voices' 128-sample modulation update (engine/VoiceModulation.h) and the values it
// leaves for the oscillators, the filters, the voice renderer and the pitch and filter tick until
// the voice's next update. Lane-major: a per-voice field is [thing][voice]. A few values exist once
// and not per voice (shapingAmount, vibratoOffset, filterModWheel, the pan smoothers): every
// voice's update overwrites them, and all voices render with the value written last.
//
// Units: pitches in semitones, phases in cycles 0..1, levels and gains as factors.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"
#include "params/ParameterIndices.h"

#include <cstdint>

constexpr int kVoiceFilters = 2; // filter A (0) and filter B (1) of each voice
// Filter instances of the voices: filter A of voice v is instance v, filter B instance kLanes + v.
constexpr int kVoiceFilterInstances = kVoiceFilters * kLanes;
constexpr int kVoicePans = 3; // the dry signal, filter A and filter B

// What the pitch and filter tick (engine/VoiceControl.h) reads of the modulation update, every 16
// samples. All 0 until the first update.
struct alignas(64) VoiceModulationValues
{
    // Pitch drift ("Osc A Precision" ..), [oscillator][voice], semitones within -0.1..0.1.
    float precisionDrift[kOscillators][kLanes]{};
    // Vibrato, semitones; the same value for every oscillator, of the voice updated last.
    float vibratoOffset[kOscillators]{};
    // Factor on the cutoff in Hz, 2^((2 "Filter A keytracking" - 1) x pitch), [filter][voice].
    float filterKeytrack[kVoiceFilters][kLanes]{};
    // Mod wheel term on the 0..1 cutoff scale, shared by all voices.
    float filterModWheel[kVoiceFilters]{};
    // Velocity term on the 0..1 cutoff scale, [filter][voice].
    float filterVelocity[kVoiceFilters][kLanes]{};
    float filterResonance[kVoiceFilters][kLanes]{}; // 0..1, [filter][voice]
    // Distortion 0..1, [filter][voice]; the filter coefficients take it as the distortion argument
    // (the vowel position of the "Vox" type).
    float filterDriveAmount[kVoiceFilters][kLanes]{};
};

struct alignas(64) VoiceModulationState
{
    // Pitch drift: the phase of each voice's oscillator (cycles; below 1 after a wrap) and the random
    // 0..1 that places its rate between the minimum and the maximum rate, drawn anew at each wrap.
    // Never reset by a note: a voice slot's drift runs on from note to note.
    float precisionPhase[kOscillators][kLanes]{};
    float precisionRandom[kOscillators][kLanes]{};

    // The pan smoothers of the dry signal, filter A and filter B, 0..2 (1 = centre), one set shared
    // by all voices. They start at the centre, so the first note is not swept in from one side.
    float panSmoothState[kVoicePans]{1.0f, 1.0f, 1.0f};

    // Volumes: the dry level, ("Dry Volume" destination + 1) x "Dry Volume", and the filter output
    // levels 0..2 per filter instance (see kVoiceFilterInstances).
    float dryVolume[kLanes]{};
    float filterOutLevel[kVoiceFilterInstances]{};

    // Pan gains 0..1 per voice; 1.0 on both sides at the centre. The dry pair applies to the
    // oscillators' FX A and FX B sends, the filter pairs to the filter outputs.
    float dryPanLeft[kLanes]{};
    float dryPanRight[kLanes]{};
    float filterAPanLeft[kLanes]{};
    float filterAPanRight[kLanes]{};
    float filterBPanLeft[kLanes]{};
    float filterBPanRight[kLanes]{};
    // The final gains of the voice's dry output: the dry pan times dryVolume.
    float dryGainLeft[kLanes]{};
    float dryGainRight[kLanes]{};

    // Shaping depth 0..1 per oscillator, of the voice updated last; the engine update switches an
    // oscillator's shaping off at 0.0001 or less.
    float shapingAmount[kOscillators]{};
    // Feedback depth 0..655.36 (0..1 x 0.16 x 4096), [oscillator][voice].
    float feedbackAmount[kOscillators][kLanes]{};
    // 1 when the oscillator applies its phase offset (feedback above 0, or an FM input in the
    // algorithm), [oscillator][voice].
    uint8_t feedbackActive[kOscillators][kLanes]{};

    // Symmetry warp of oscillators A and B, [oscillator][voice]: the midpoint s lies in 0.01..0.99,
    // pdBreakpoint = 4095.99 s (wave table positions), pdSlopeLow = 0.5 / s, pdSlopeHigh =
    // 0.5 / (1 - s).
    float pdBreakpoint[kPwmOscCount][kLanes]{};
    float pdSlopeLow[kPwmOscCount][kLanes]{};
    float pdSlopeHigh[kPwmOscCount][kLanes]{};

    // Filter drive 0..63, 2^(6 d) - 1 of the distortion d, per filter instance; the filter bank's
    // sample processing takes it.
    float filterDrive[kVoiceFilterInstances]{};

    // The latest inputs of each filter's two powers with their values, [filter][voice]: the key
    // scaling's exponent with 2^exponent, and the distortion with its drive. While they stay (most
    // updates) the value is reused instead of formed again; the value is the same either way. The
    // start pairs are 2^0 = 1 and the drive 2^0 - 1 = 0 of distortion 0.
    float keytrackExponent[kVoiceFilters][kLanes]{};
    float keytrackFactor[kVoiceFilters][kLanes]{
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
    float driveDistortion[kVoiceFilters][kLanes]{};
    float driveValue[kVoiceFilters][kLanes]{};
};
