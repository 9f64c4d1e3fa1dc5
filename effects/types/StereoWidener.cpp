#include "effects/types/StereoWidener.h"

const EffectKind kStereoWidenerKind = {silentReset, silentSetup, silentProcess};
