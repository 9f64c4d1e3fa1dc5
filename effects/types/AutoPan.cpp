#include "effects/types/AutoPan.h"

const EffectKind kAutoPanKind = {silentReset, silentSetup, silentProcess};
