#pragma once
// What the modulation matrix writes besides the destination rows of ModulationState: the
// oscillator and filter destination records and the M-Env speeds across the voices, the use
// flags of the M-Envs and Step Seqs, and the depth factors of the LFOs on their shared phases.
// All 0 when the instance is made, as every reader expects until the first evaluation.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"

#include <cstdint>

// The destination values of one oscillator across the voices, [voice] per field, in the field order
// of params/ModMatrixCodes.h (kOscFieldVolume ..). Oscillator A's record also carries filter A's
// fields and B's filter B's; in the records of C-F only volume .. envSpeed are used and the rest
// stay 0. Factors ("x" laws) are 1 and offsets 0 without modulation.
struct alignas(64) OscDestinationLanes
{
    float volume[kLanes]{};         // factor on the oscillator's level, beside "Global Volume"
    float semitones[kLanes]{};      // whole semitones added to its pitch
    float fine[kLanes]{};           // semitones added to its pitch
    float wsDrive[kLanes]{};        // factor on its WS drive
    float shape[kLanes]{};          // added to its shaping depth
    float feedback[kLanes]{};       // added to its feedback depth
    float envSpeed[kLanes]{};       // speed factor of its envelope (slots 1-6)
    float pwm[kLanes]{};            // A, B: added to the PWM depth
    float symmetry[kLanes]{};       // A, B: added to the symmetry
    float pwmSpeed[kLanes]{};       // A, B: speed factor of LFO "PWM A" / "PWM B"
    float filterFreq[kLanes]{};     // A, B: added to filter A's / B's cutoff on the 0..1 scale
    float filterQ[kLanes]{};        // added to the resonance
    float filterDist[kLanes]{};     // added to the distortion
    float filterPan[kLanes]{};      // added to the filter's pan
    float filterVol[kLanes]{};      // added to the filter's output level
    float filterEnvSpeed[kLanes]{}; // speed factor of envelope slot 7 / 8
    float filterLfoAmt[kLanes]{};   // depth offset of LFO "Filter A" / "Filter B"
    float filterLfoSpeed[kLanes]{}; // speed factor of LFO "Filter A" / "Filter B"
};

struct alignas(64) ModMatrixState
{
    OscDestinationLanes oscDestinations[kOscillators];
    float mEnvSpeed[kMenvCount][kLanes]{}; // factor on the time step of M-Env A-D, [M-Env][voice]
    // "Global Pitch" and "Global Fine" of each voice's row, [voice]: with the records' semitones,
    // fine and filter frequency, the destinations the pitch and filter tick reads across voices.
    float globalPitch[kLanes]{};
    float globalFine[kLanes]{};
    // 1 when a slot walked by the latest voice evaluation takes M-Env A-D (Step Seq A-C) as its
    // source with an amount above 0; one set for all voices, rewritten by every voice evaluation.
    uint8_t mEnvInUse[kMenvCount]{};
    uint8_t stepSeqInUse[kStepModulators]{};
    // Depth factor of each LFO on its shared phase: 1 for LFOs 0-5, the global row's "Free A LFO
    // Amt" .. "Free D LFO Amt" for LFOs 6-9; not limited. Written by the global evaluation.
    float globalLfoDepth[kLfoCount]{};
};
