// The steps whose subsystems do not run yet. Each leaves its state as it is: no arpeggiator work
// happens and the effect slots pass their buses through unchanged.

#include "plugin/SynthPlugin.h"

void SynthPlugin::updateFxCoefficients() {}
void SynthPlugin::tickArpChord() {}
void SynthPlugin::tickArpeggiator() {}

void SynthPlugin::processFxA() {}
void SynthPlugin::processFxB() {}
