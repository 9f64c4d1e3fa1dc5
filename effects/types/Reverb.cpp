#include "effects/types/Reverb.h"

const EffectKind kReverbKind = {silentReset, silentSetup, silentProcess};
