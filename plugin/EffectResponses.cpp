// The amp-simulation response tables of the Amp Sim effect type, copied in once at construction.
// The effect types are not built yet, so there is nothing to fill.

#include "plugin/SynthPlugin.h"

void SynthPlugin::loadEffectResponses() {}
