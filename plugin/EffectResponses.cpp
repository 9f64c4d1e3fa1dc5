// The Amp Sim type's cabinet responses, filled once at construction from the built-in tables.

#include "plugin/SynthPlugin.h"

#include "effects/CabinetResponses.h"

void SynthPlugin::loadEffectResponses()
{
    loadCabinetResponses(fx.cabinets);
}
