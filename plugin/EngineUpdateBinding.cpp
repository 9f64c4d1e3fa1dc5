// The engine update at every note start, and the settings it has the modulators recompute.

#include "plugin/SynthPlugin.h"

// The engine update aims each oscillator at a slot of the wave-table bank by number.
static_assert(kWaveSlotCount == kWaveSlots);

void SynthPlugin::updateEngineFromParameters()
{
    EngineUpdateInputs in;
    in.params = parameters.params;
    in.sampleRateHz = timing.sampleRateHz;
    in.inverseSampleRate = timing.inverseSampleRate;
    in.tempo = timing.tempo;
    in.rateOverTempo = timing.rateOverTempo;
    for (int n = 0; n < kOscillators; ++n)
        in.shapingAmount[n] = voiceModulationState.shapingAmount[n];
    for (int m = 0; m < kMenvCount; ++m)
        in.mEnvInUse[m] = matrix.mEnvInUse[m];
    ::updateEngineFromParameters(engine, in, *this);
}

void SynthPlugin::buildMultiEnvelopeTable(int e, const EngineUpdateInputs& in)
{
    computeMultiEnvelopeTable(multiEnvelopeTables, in.params, e, in.sampleRateHz, in.rateOverTempo);
}

void SynthPlugin::clearOscillatorOutput(int n)
{
    if (n < 0 || n >= kOscillators)
        return;
    for (float& output : oscillators.output[n])
        output = 0;
}

void SynthPlugin::updateLfoFades(const EngineUpdateInputs& in)
{
    computeLfoFades(lfoFades, in.params, in.sampleRateHz);
}

void SynthPlugin::updateEnvelopeSettings(const EngineUpdateInputs& in)
{
    computeEnvelopeSettings(envelopeSettings, in.params, in.sampleRateHz, in.inverseSampleRate,
                            in.rateOverTempo);
}
