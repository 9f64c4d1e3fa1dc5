#include "effects/types/AmpSim.h"

const EffectKind kAmpSimKind = {silentReset, silentSetup, silentProcess};
