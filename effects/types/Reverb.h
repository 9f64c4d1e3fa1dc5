#pragma once
// "Reverb" (type 9).

#include "effects/EffectKind.h"

struct ReverbState
{
};

extern const EffectKind kReverbKind;
