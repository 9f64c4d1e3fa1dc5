#pragma once
// "Distort" (type 6).

#include "effects/EffectKind.h"

struct DistortState
{
};

extern const EffectKind kDistortKind;
