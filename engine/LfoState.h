#pragma once
// State of the ten LFOs of every voice, lane-major: each per-voice field is [LFO][voice]. LFO index
// k: 0 PWM A, 1 PWM B, 2 Filter A, 3 Filter B, 4 Tremolo, 5 Vibrato, 6-9 Free A-D. All 0 when the
// instance is made; a note start resets the voice's phase (in the "Poly" reset mode), elapsed,
// keySpeed, speedMod and amountMod.
//
// Units: a phase is a fraction of a cycle, 0 <= phase < 1; a rate is phase per tick, one tick per
// 128 samples of the voice; times are samples.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"

#include <cstdint>

// The LFO shapes, as int(5.99 v) of the shape selector picks them.
enum class LfoShape : int32_t
{
    Sine = 0,
    Triangle = 1,
    SawUp = 2,
    SawDown = 3,
    Square = 4,
    SampleAndHold = 5,
};
constexpr int kLfoShapeCount = 6;

// Per LFO index, shared by all voices; rewritten every 1024 samples by setupLfos. All 0 until the
// first set-up, so that every LFO rests (rate 0). The fade-in and fade-out lengths are not here: the
// engine update computes them at every note start (LfoFadeSettings in engine/EnvelopeState.h).
struct LfoSettings
{
    float rate[kLfoCount]{};    // phase increment per tick; 0 = the LFO is off
    int32_t shape[kLfoCount]{}; // an LfoShape, 0..5
    // Phase of the cycle's midpoint, 0.001..0.999: the first half of the shape spans phase
    // 0..symmetry, the second half symmetry..1.
    float symmetry[kLfoCount]{};
    float firstHalfScale[kLfoCount]{};  // 1 / symmetry
    float secondHalfScale[kLfoCount]{}; // 1 / (1 - symmetry)
    // Output smoothing per tick, out = (in + smoothing x out) x smoothingNorm; smoothing 2^-8..4096,
    // smoothingNorm = 1 / (smoothing + 1).
    float smoothing[kLfoCount]{};
    float smoothingNorm[kLfoCount]{};
};

struct alignas(64) LfoState
{
    // Samples since the voice's last modulator reset, advanced by 128 at each tick on the voice's
    // own phase; it does not move while the LFO follows its shared phase.
    float elapsed[kLfoCount][kLanes]{};
    float phase[kLfoCount][kLanes]{};       // the voice's own phase, 0 <= phase < 1
    float humanize[kLfoCount][kLanes]{};    // current speed offset, 0.."LFO Humanize", drawn at each wrap
    float heldValue[kLfoCount][kLanes]{};   // the "S&H" value, 0..1, drawn at each wrap
    float value[kLfoCount][kLanes]{};       // unipolar value before smoothing, (1 - depth) + depth x shaped
    float bipolar[kLfoCount][kLanes]{};     // bipolar value before smoothing, (shaped - 0.5) x 2 x depth
    float unipolarOut[kLfoCount][kLanes]{}; // smoothed unipolar value; 1 while the LFO rests
    float bipolarOut[kLfoCount][kLanes]{};  // smoothed bipolar value; 0 while the LFO rests
    float keySpeed[kLfoCount][kLanes]{};    // key-tracking speed factor, fixed at the note start
    float speedMod[kLfoCount][kLanes]{};    // modulation factor on the speed, 1 = none
    float amountMod[kLfoCount][kLanes]{};   // modulation offset on the amount, 0 = none
    float depthMod[kLfoCount][kLanes]{};    // depth factor on the voice's own phase path, 1 = full
    // The amount of each LFO, 0..1, as computed for the voice ticked last: the filter, tremolo and
    // vibrato consumers read it for whichever voice they serve.
    float amount[kLfoCount]{};
};
