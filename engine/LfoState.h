#pragma once
// State of the ten LFOs of every voice, lane-major: each field is [LFO][voice]. LFO index k: 0 PWM A,
// 1 PWM B, 2 Filter A, 3 Filter B, 4 Tremolo, 5 Vibrato, 6-9 Free A-D. All 0 when the instance is
// made; a note start resets the voice's phase (in the "Poly" reset mode), elapsed, keySpeed,
// speedMod and amountMod.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"

struct alignas(64) LfoState
{
    float elapsed[kLfoCount][kLanes]{};   // samples since the voice's last modulator reset
    float phase[kLfoCount][kLanes]{};     // the voice's own phase, 0 <= phase < 1
    float humanize[kLfoCount][kLanes]{};  // current speed offset
    float heldValue[kLfoCount][kLanes]{}; // the "S&H" value, 0..1
    float value[kLfoCount][kLanes]{};
    float bipolar[kLfoCount][kLanes]{};
    float unipolarOut[kLfoCount][kLanes]{}; // smoothed unipolar value; 1 while the LFO rests
    float bipolarOut[kLfoCount][kLanes]{};  // smoothed bipolar value; 0 while the LFO rests
    float keySpeed[kLfoCount][kLanes]{};    // key-tracking speed factor, fixed at the note start
    float speedMod[kLfoCount][kLanes]{};    // modulation factor on the speed, 1 = none
    float amountMod[kLfoCount][kLanes]{};   // modulation offset on the amount, 0 = none
    float depthMod[kLfoCount][kLanes]{};
    float amount[kLfoCount]{}; // the amount of each LFO as computed for the voice ticked last
};
