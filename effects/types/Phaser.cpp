#include "effects/types/Phaser.h"

const EffectKind kPhaserKind = {silentReset, silentSetup, silentProcess};
