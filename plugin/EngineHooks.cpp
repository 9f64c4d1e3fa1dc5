// The steps whose subsystems do not run yet: the effect slots pass their buses through unchanged.

#include "plugin/SynthPlugin.h"

void SynthPlugin::updateFxCoefficients() {}

void SynthPlugin::processFxA() {}
void SynthPlugin::processFxB() {}
