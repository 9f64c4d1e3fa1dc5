#include "effects/types/ChorusDelay.h"

const EffectKind kChorusDelayKind = {silentReset, silentSetup, silentProcess};
