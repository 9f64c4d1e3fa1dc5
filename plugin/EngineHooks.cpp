// The steps of the render loop's schedule whose subsystems do not run yet. Each leaves its state as
// it is: no LFO, modulation, envelope, pitch or arpeggiator work happens, the voices render
// silence and the effect slots pass their buses through unchanged.

#include "plugin/SynthPlugin.h"

void SynthPlugin::setupLfos() {}
void SynthPlugin::updateFxCoefficients() {}
void SynthPlugin::updateEqCoefficients() {}
void SynthPlugin::tickGlobalControl() {}
void SynthPlugin::tickArpChord() {}
void SynthPlugin::tickArpeggiator() {}
void SynthPlugin::evaluateGlobalModMatrix() {}
void SynthPlugin::advanceGlobalLfoPhases() {}
void SynthPlugin::updateEnvelopes(int voice, uint32_t samples) {}
void SynthPlugin::tickVoiceControl(int voice) {}
void SynthPlugin::updateVoiceModulation(int voice) {}

void SynthPlugin::renderVoice(int voice)
{
    for (float& out : voices.voiceOut)
        out = 0;
}

void SynthPlugin::processFxA() {}
void SynthPlugin::processFxB() {}
