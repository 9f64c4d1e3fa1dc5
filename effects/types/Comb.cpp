#include "effects/types/Comb.h"

const EffectKind kCombKind = {silentReset, silentSetup, silentProcess};
