#include "effects/types/Gator.h"

const EffectKind kGatorKind = {silentReset, silentSetup, silentProcess};
