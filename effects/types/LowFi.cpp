#include "effects/types/LowFi.h"

const EffectKind kLowFiKind = {silentReset, silentSetup, silentProcess};
