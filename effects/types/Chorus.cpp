#include "effects/types/Chorus.h"

const EffectKind kChorusKind = {silentReset, silentSetup, silentProcess};
