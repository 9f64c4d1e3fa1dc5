#include "effects/types/StereoDelay.h"

const EffectKind kStereoDelayKind = {silentReset, silentSetup, silentProcess};
