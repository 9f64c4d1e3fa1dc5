// The resources linked into the module: the harmonic spectra and the factory bank.

#include "plugin/SynthPlugin.h"

void SynthPlugin::loadHarmonicSpectra() {}

void SynthPlugin::applyFactoryBank()
{
    setProgram(0);
}
