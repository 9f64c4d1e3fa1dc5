#pragma once
// "Low Fi" (type 7). Per sample: a new input pair is taken only on samples whose counter is a
// multiple of the hold period (1..32 samples, 2^(5 "Sample Rate") truncated) and held in between;
// each held value moves toward 0 onto a grid of 2^(17 - 16 "Bits") steps per unit; then a 12 dB
// low-pass per channel (the slot's filter instances 32 + 2s and 33 + 2s, resonance 0.1) whose cutoff
// position glides a tenth of the way per coefficient update toward
// "LP Filter" + (2 "M.Whl > Filter" - 1) x the smoothed mod wheel, cutoff 20 x 2^(10 position) Hz.

#include "effects/EffectKind.h"

#include <cstdint>

struct LowFiState
{
    float lowFiScale = 0;        // grid steps per unit, 2..131072
    float lowFiInverseScale = 0; // one grid step
    int32_t lowFiHoldPeriod = 0; // samples, 1..32
    float lowFiHeldLeft = 0;     // the inputs taken at the last hold point
    float lowFiHeldRight = 0;
    float lowFiCutoffPosition = 0; // 0..1, glides toward its target
};

extern const EffectKind kLowFiKind;
