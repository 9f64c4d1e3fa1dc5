#pragma once
// "Waveshaper" (type 16).

#include "effects/EffectKind.h"

struct WaveshaperState
{
};

extern const EffectKind kWaveshaperKind;
