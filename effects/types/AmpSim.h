#pragma once
// "Amp Sim" (type 12).

#include "effects/EffectKind.h"

struct AmpSimState
{
};

extern const EffectKind kAmpSimKind;
