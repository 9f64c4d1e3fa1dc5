#include "effects/types/WahDelay.h"

const EffectKind kWahDelayKind = {silentReset, silentSetup, silentProcess};
