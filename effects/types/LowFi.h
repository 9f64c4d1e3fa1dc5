#pragma once
// "Low Fi" (type 7).

#include "effects/EffectKind.h"

struct LowFiState
{
};

extern const EffectKind kLowFiKind;
