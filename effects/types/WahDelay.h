#pragma once
// "Wah/Delay" (type 13).

#include "effects/EffectKind.h"

struct WahDelayState
{
};

extern const EffectKind kWahDelayKind;
