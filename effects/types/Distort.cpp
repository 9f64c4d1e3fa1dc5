#include "effects/types/Distort.h"

const EffectKind kDistortKind = {silentReset, silentSetup, silentProcess};
