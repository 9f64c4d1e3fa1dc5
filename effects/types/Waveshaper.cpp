#include "effects/types/Waveshaper.h"

const EffectKind kWaveshaperKind = {silentReset, silentSetup, silentProcess};
