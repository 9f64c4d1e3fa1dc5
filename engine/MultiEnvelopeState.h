#pragma once
// State of the four multi-point envelopes M-Env A-D of every voice, lane-major: [M-Env][voice].
// A note start sets the key factor from "M-Env A Key>Env" .. "M-Env D Key>Env" and the time, target
// and output to 0, so the M-Env's modulation source starts every note at 0.

#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"

struct alignas(64) MultiEnvelopeState
{
    float multiEnvelopeKeySpeed[kMenvCount]
                               [kLanes]{}; // key factor of the time increment, fixed at the note start
    float multiEnvelopeTime[kMenvCount][kLanes]{};
    float multiEnvelopeTarget[kMenvCount][kLanes]{}; // the value computed at the latest update
    float multiEnvelopeOutput[kMenvCount][kLanes]{}; // the value before it, which sources 1-4 carry
};
