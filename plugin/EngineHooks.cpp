// The steps whose subsystems do not run yet. Each leaves its state as it is: no arpeggiator
// work happens, the voices render silence and the effect slots pass their buses through
// unchanged.

#include "plugin/SynthPlugin.h"

void SynthPlugin::updateFxCoefficients() {}
void SynthPlugin::tickArpChord() {}
void SynthPlugin::tickArpeggiator() {}

void SynthPlugin::renderVoice(int voice)
{
    for (float& out : voices.voiceOut)
        out = 0;
}

void SynthPlugin::processFxA() {}
void SynthPlugin::processFxB() {}

