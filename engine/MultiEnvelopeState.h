#pragma once
// State of the four multi-point envelopes M-Env A-D of every voice, lane-major: [M-Env][voice].
// A note start sets the key factor from "M-Env A Key>Env" .. "M-Env D Key>Env" and the time, target
// and output to 0, so the M-Env's modulation source starts every note at 0.
//
// Time is in phase-time units: it advances by 8 per 128-sample update at speed factor 1 (1/16 per
// sample), and the phase is time / mEnvLength (MultiEnvelopeTables in engine/EnvelopeState.h).

#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"

struct alignas(64) MultiEnvelopeState
{
    float multiEnvelopeKeySpeed[kMenvCount]
                               [kLanes]{}; // key factor of the time increment, fixed at the note start
    float multiEnvelopeTime[kMenvCount][kLanes]{};   // the time after the latest update's limit and wrap
    float multiEnvelopeTarget[kMenvCount][kLanes]{}; // the value computed at the latest update, -1..2
    float multiEnvelopeOutput[kMenvCount][kLanes]{}; // the value before it, which sources 1-4 carry
};
