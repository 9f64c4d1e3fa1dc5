#include "engine/Sequencer.h"

#include "dsp/Convert.h"
#include "engine/Envelopes.h"
#include "params/ModMatrixCodes.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cmath>

namespace
{
// "Seq Length" is int(31.99 v) + 1 steps.
constexpr float kSeqLengthFactor = 31.99f;

// A 0..1 parameter as -1..1: the free lane and "Velocity > Speed" on the sequencer's range.
float bipolar(float v)
{
    return 2.0f * v - 1.0f;
}

// One-pole smoothing per tick, y = (c y + x) n.
float smooth(float y, float target, float coef, float gain)
{
    return (coef * y + target) * gain;
}

// The position after the tick's one subtraction, kept finite and below kSeqMaxLength: a length
// shortened under the position brings it back one length per tick, but a huge or non-finite
// advance must not leave it where no step can be read.
float boundedPosition(float position, float length)
{
    if (!std::isfinite(position))
        return 0.0f;
    if (position >= static_cast<float>(kSeqMaxLength))
        return std::fmod(position, length);
    return position;
}

void startSequencerNote(const SequencerClockInputs& in, const SequencerClockTargets& out,
                        SequencerHooks& hooks)
{
    hooks.updateEngineFromParameters();
    const int32_t voiceCount =
        in.voiceCount < 1 ? 1 : (in.voiceCount > kMaxVoices ? kMaxVoices : in.voiceCount);
    int32_t voice = (*out.seqVoice + 1) % voiceCount;
    if (voice < 0)
        voice += voiceCount;
    *out.seqVoice = voice;
    out.gate[voice] = 1;
    hooks.startSequencerVoice(voice);
    hooks.evaluateModMatrix(voice);
    hooks.handOverEnvelopeSpeeds(voice);
    hooks.tickVoiceLfos(voice);
}
} // namespace

void sequencerClockStep(SequencerPlayState& state, const SequencerClockInputs& in,
                        const SequencerClockTargets& out, SequencerHooks& hooks)
{
    const float* p = in.params;
    SequencerOutputs& seq = *out.outputs;

    const float old = seq.sequencerPosition;
    const float length =
        static_cast<float>(dsp::boundedIndex(p[kSeqLengthParam] * kSeqLengthFactor, kSeqMaxLength) + 1);
    const float speedMod = in.voice0Destinations[kModDestSequencerSpeed];
    const float ratio =
        tempoRatioFactors[dsp::boundedIndex(p[kGlobalSeqSpeedParam] * kTempoRatioFactor, kTempoRatioCount)];
    const float swing = in.clock->seqStepFactors[state.seqSwingPhase & 1];

    const float advance = speedMod * ratio * in.clock->seqRate * swing;
    float position = old + advance;
    if (position >= length)
        position = position - length;
    position = boundedPosition(position, length);
    seq.sequencerPosition = position;

    const int32_t step = dsp::boundedIndex(position, kSeqMaxLength);
    if (dsp::truncateToInt(position) != dsp::truncateToInt(old))
    {
        state.seqSwingPhase = (state.seqSwingPhase + 1) & 1;
        // The part of this tick's advance past the step's boundary ran at the factor before the
        // swing phase changed; it is carried at the new one for the same time, so that two steps
        // together last exactly two unswung steps and a swung sequence keeps to the host's grid.
        // (A position falling back after a shortened length carries nothing.)
        const float whole = std::trunc(position);
        const float carried = position - whole;
        const float after = in.clock->seqStepFactors[state.seqSwingPhase];
        if (old < length && swing > 0.0f && carried <= advance)
        {
            const float scaled = carried / swing * after;
            if (scaled < 1.0f)
                seq.sequencerPosition = whole + scaled;
        }
        const SequencerSteps& steps = *in.steps;
        // A step flagged both ways is a rest.
        const bool noteStart = steps.seqNoteStart[step] != 0 && steps.seqRest[step] == 0;
        if (steps.seqRest[step] || noteStart)
        {
            const int32_t sounding = *out.seqVoice;
            if (sounding >= 0 && sounding < kMaxVoices)
                out.gate[sounding] = 0;
        }
        if (noteStart)
            startSequencerNote(in, out, hooks);
    }

    // From here on the step data and smoothing pairs are those a note start may just have rebuilt.
    const SequencerSteps& steps = *in.steps;
    const ClockSettings& clock = *in.clock;
    SeqStepValues& values = state.seqStepValues;
    if (!steps.seqRest[step])
    {
        values.tune = steps.seqTune[step];
        values.volume = steps.seqVolume[step];
        values.filterA = steps.seqFilterA[step];
        values.filterB = steps.seqFilterB[step];
    }

    if (steps.seqSlide[step])
        seq.seqTuneOffset = smooth(seq.seqTuneOffset, values.tune, clock.seqSlideCoef, clock.seqSlideGain);
    else
        seq.seqTuneOffset = values.tune;

    const float c = clock.seqSmoothCoef;
    const float n = clock.seqSmoothGain;
    state.seqVolSmoothed = smooth(state.seqVolSmoothed, values.volume, c, n);
    seq.seqFilterAOffset = smooth(seq.seqFilterAOffset, values.filterA, c, n);
    seq.seqFilterBOffset = smooth(seq.seqFilterBOffset, values.filterB, c, n);
    seq.seqVoiceGain = state.seqVolSmoothed;

    const float freeValue = bipolar(p[kSeqFreeLaneBase + step]);
    for (int v = 0; v < kMaxVoices; ++v)
        out.rows.set(v, kModSourceSeqFree, freeValue);
}

void startSequencerEnvelopes(EnvelopeState& st, const float* params, int v, float voicePitch,
                             float velocityCurveValue)
{
    if (v < 0 || v >= kMaxVoices)
        return;
    float level[kEnvelopesPerVoice];
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
        level[e] = st.level[e][v];
    startEnvelopes(st, params, v, voicePitch, velocityCurveValue, kSequencerStartEnvelopeTime);
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
    {
        st.level[e][v] = level[e];
        st.velocitySpeed[e][v] =
            static_cast<float>(std::pow(2.0, static_cast<double>((1.0f - velocityCurveValue) *
                                                                 bipolar(params[kVelocityToSpeedBase + e]))));
    }
}
