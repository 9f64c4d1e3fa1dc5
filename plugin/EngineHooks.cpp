// The steps whose subsystems do not run yet. Each leaves its state as it is: no LFO, modulation,
// sequencer, step modulator, filter or arpeggiator work happens, controllers, program changes,
// pressure and pitch bend change nothing, the voices render silence and the effect slots pass
// their buses through unchanged.

#include "plugin/SynthPlugin.h"

void SynthPlugin::setupLfos() {}
void SynthPlugin::updateFxCoefficients() {}
void SynthPlugin::updateEqCoefficients() {}
void SynthPlugin::tickArpChord() {}
void SynthPlugin::tickArpeggiator() {}
void SynthPlugin::evaluateGlobalModMatrix() {}
void SynthPlugin::advanceGlobalLfoPhases() {}
void SynthPlugin::updateVoiceModulation(int voice) {}

void SynthPlugin::renderVoice(int voice)
{
    for (float& out : voices.voiceOut)
        out = 0;
}

void SynthPlugin::processFxA() {}
void SynthPlugin::processFxB() {}

void SynthPlugin::sequencerClockStep() {}
void SynthPlugin::stepModulatorSpeedStep(int stepSeq) {}
void SynthPlugin::stepModulatorSharedClockStep(int stepSeq) {}
void SynthPlugin::updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                           float distortion)
{
}

void SynthPlugin::controlChange(int controller, int value) {}
void SynthPlugin::programChange(int program) {}
void SynthPlugin::channelPressure(int value) {}
void SynthPlugin::polyPressure(int note, int value) {}
void SynthPlugin::pitchBend(int low, int high) {}
