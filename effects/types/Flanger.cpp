#include "effects/types/Flanger.h"

const EffectKind kFlangerKind = {silentReset, silentSetup, silentProcess};
