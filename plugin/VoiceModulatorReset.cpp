// The note start of a voice's modulators: its ten LFOs, nine envelopes, four multi-envelopes, its
// view of the step modulators, its control-rate schedule, its cutoff smoothers and its oscillator
// phases. The reset modes decide whether a note restarts the voice's own phase ("Poly", below
// 0.33), the phase shared by all voices ("Mono", above 0.66), or neither ("Free").

#include "plugin/SynthPlugin.h"

#include <cmath>

namespace
{
constexpr float kPolyResetBelow = 0.33f;
constexpr float kMonoResetAbove = 0.66f;

// A key-tracking speed factor 2^((2 p - 1) x pitch), pitch in octaves from note 57: 1 at p = 0.5,
// 2 an octave up at p = 1.
float keySpeedFactor(float p, float pitch)
{
    return static_cast<float>(std::pow(2.0, (2.0f * p - 1.0f) * pitch));
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

void SynthPlugin::resetVoiceModulators(int v)
{
    resetVoiceModulatorsFor(v, NoteStartKind::Note);
}

void SynthPlugin::resetVoiceModulatorsFor(int v, NoteStartKind kind)
{
    if (v < 0 || v >= kMaxVoices)
        return;
    const float* p = parameters.params;
    const float pitch = notes.voicePitch[v];

    resetVoiceLfos(v);

    switch (kind)
    {
    case NoteStartKind::Note:
        startEnvelopes(envelopes, p, v, pitch, notes.velocityCurveValue[v]);
        break;
    case NoteStartKind::SequencerStep:
        startSequencerEnvelopes(envelopes, p, v, pitch, notes.velocityCurveValue[v]);
        break;
    case NoteStartKind::ArpeggiatorNote:
        startArpeggiatorEnvelopes(v);
        break;
    }
    for (int m = 0; m < kMenvCount; ++m)
    {
        multiEnvelopes.multiEnvelopeKeySpeed[m][v] = keySpeedFactor(p[kMultiEnvKeyToEnvBase + m], pitch);
        multiEnvelopes.multiEnvelopeTime[m][v] = 0;
        multiEnvelopes.multiEnvelopeTarget[m][v] = 0;
        multiEnvelopes.multiEnvelopeOutput[m][v] = 0;
    }

    // Only a note of the note handling restarts the shared ("Mono") step positions.
    startStepModulators(sequencer, p, v,
                        kind == NoteStartKind::Note ? StepModulatorStart::Note
                                                    : StepModulatorStart::SequencerStep);

    // All bits set: the render loop counts before it tests, so the note's first sample runs the
    // voice's 4-, 16- and 128-sample work.
    timing.voiceCounter[v] = ~0u;
    // The sequencer's and the arpeggiator's notes keep the cutoff smoothers gliding from the note before.
    for (int f = 0; f < kVoiceFilters && kind == NoteStartKind::Note; ++f)
        voiceControl.smoothedCutoff[f][v] =
            clamp01(p[kFilterBase + kFilterStride * f + kFilterFrequencyOffset]);
    for (int n = 0; n < kOscillators; ++n)
        oscillators.phase[n][v] = 0;
}

void SynthPlugin::resetVoiceLfos(int v)
{
    const float* p = parameters.params;
    const float pitch = notes.voicePitch[v];
    for (int k = 0; k < kLfoCount; ++k)
    {
        lfos.amountMod[k][v] = 0;
        lfos.speedMod[k][v] = 1;
        const float mode = p[kLfoResetModeBase + k];
        if (mode < kPolyResetBelow)
            lfos.phase[k][v] = 0;
        if (mode > kMonoResetAbove)
            modulation.globalLfoPhase[k] = 0;
        lfos.elapsed[k][v] = 0;
        lfos.keySpeed[k][v] = keySpeedFactor(p[kKeyToLfoSpeedBase + k], pitch);
    }
}

void SynthPlugin::startArpeggiatorEnvelopes(int v)
{
    const float* p = parameters.params;
    const float velocity = notes.velocityCurveValue[v];
    startEnvelopes(envelopes, p, v, notes.voicePitch[v], velocity, kSequencerStartEnvelopeTime);
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
        envelopes.velocitySpeed[e][v] = static_cast<float>(
            std::pow(2.0, (2.0f * p[kVelocityToSpeedBase + e] - 1.0f) * (1.0f - velocity)));
}

void SynthPlugin::arpNoteStartSetUp(int v)
{
    resetVoiceModulatorsFor(v, NoteStartKind::ArpeggiatorNote);
}

void SynthPlugin::chordNoteStartSetUp(int v)
{
    if (v < 0 || v >= kMaxVoices)
        return;
    resetVoiceLfos(v);
    startArpeggiatorEnvelopes(v);
}
