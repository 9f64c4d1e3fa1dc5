#include "effects/types/MonoDelay.h"

const EffectKind kMonoDelayKind = {silentReset, silentSetup, silentProcess};
