#pragma once
// "AutoPan" (type 14): the pair moved between left and right by a tempo-synced sine LFO, stepped
// every 16 samples.

#include "effects/EffectKind.h"

#include <cstdint>

struct AutoPanState
{
    float autoPanAmount = 0;       // 0..0.5
    uint32_t autoPanIncrement = 0; // applied 8-fold every 16 samples
    uint32_t autoPanPhase = 0;     // 24 bits
    float autoPanPosition = 0;     // 0 left, 0.5 centre, 1 right
};

extern const EffectKind kAutoPanKind;
