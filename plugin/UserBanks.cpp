// The user bank list: .fxb files of the bank folder named in the settings.

#include "plugin/SynthPlugin.h"

void SynthPlugin::scanUserBanks() {}
