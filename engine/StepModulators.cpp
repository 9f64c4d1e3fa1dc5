#include "engine/StepModulators.h"

#include "dsp/Convert.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cmath>

// Arithmetic is single precision; 2^x is pow(2, x) in double stored as a float.

namespace
{
constexpr float kStepSelectorFactor = 15.99f;   // first and end step selectors: int(15.99 v), 0..15
constexpr float kPolyReadAtOrBelow = 0.33f;     // the voice reads its own position at or below it
constexpr float kPolyResetBelow = 0.33f;        // a note start resets the voice's own position below it
constexpr float kMonoResetAbove = 0.66f;        // a note start resets the shared position above it
constexpr float kSharedClockShare = 0.125f;     // a 16-sample tick is 1/8 of the speed's 128 samples
constexpr float kSpeedSamples = 128.0f;         // stepSeqSpeed counts steps per 128 samples
constexpr float kTempoPerSixteenthRate = 15.0f; // tempo in BPM / 15: sixteenth notes per second

// The loop of modulator s: first <= position < end, in steps.
struct Loop
{
    int32_t first;
    int32_t end;
};

Loop loopOf(const float* params, int s)
{
    const int32_t first =
        dsp::boundedIndex(params[kStepStartBase + s] * kStepSelectorFactor, kStepModStepCount);
    const int32_t end =
        dsp::boundedIndex(params[kStepEndBase + s] * kStepSelectorFactor, kStepModStepCount) + 1;
    return {first, end};
}

// A position after its advance, brought into the loop: one wrap (position + first - end) when it
// has reached the end. A position still at or past the end after that wrap (an advance longer than
// the loop) wraps as first + fmod(position - first, end - first). With no loop (first >= end), or
// for a position that is not finite, the position becomes the first step.
float wrapIntoLoop(float position, Loop loop)
{
    const float first = static_cast<float>(loop.first);
    const float end = static_cast<float>(loop.end);
    if (loop.first >= loop.end || !std::isfinite(position))
        return first;
    if (position >= end)
    {
        position = position + first - end;
        if (position >= end)
            position = first + std::fmod(position - first, end - first);
    }
    return position;
}

// The step that a position plays: the position truncated, limited to 0..15; the first step
// while there is no loop.
int32_t stepIndex(float position, Loop loop)
{
    if (loop.first >= loop.end)
        return loop.first;
    return dsp::boundedIndex(position, kStepModStepCount);
}

float tempoRatio(float p)
{
    return tempoRatioFactors[dsp::boundedIndex(p * kTempoRatioFactor, kTempoRatioCount)];
}

bool isStepModulator(int s)
{
    return s >= 0 && s < kStepModulators;
}

bool isVoice(int voice)
{
    return voice >= 0 && voice < kMaxVoices;
}
} // namespace

void stepModulatorSpeedStep(SequencerState& seq, const float* params, int s, float tempo,
                            float inverseSampleRate)
{
    if (!isStepModulator(s))
        return;
    const float ratio = tempoRatio(params[kGlobalStepSpeedParam]) * tempoRatio(params[kStepSpeedBase + s]);
    seq.stepSeqSpeed[s] = ratio * kSpeedSamples * tempo / kTempoPerSixteenthRate * inverseSampleRate;
    const float exponent = (1.0f - params[kStepSmoothBase + s]) * -20.0f + 12.0f;
    const float c = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
    seq.stepSeqSmoothCoef[s] = c;
    seq.stepSeqSmoothGain[s] = 1.0f / (c + 1.0f);
}

void stepModulatorSharedClockStep(SequencerState& seq, const float* params, int s,
                                  const float* globalDestinations)
{
    if (!isStepModulator(s))
        return;
    const float g = globalDestinations[kStepSeqSpeedDestinationFirst + s];
    seq.stepSeqPosition[s] =
        wrapIntoLoop(seq.stepSeqPosition[s] + seq.stepSeqSpeed[s] * kSharedClockShare * g, loopOf(params, s));
}

void stepModulatorVoiceStep(SequencerState& seq, const float* params, int v, int s,
                            const float* voiceDestinations, ModSourceRows rows)
{
    if (!isVoice(v) || !isStepModulator(s))
        return;
    const Loop loop = loopOf(params, s);
    const float d = voiceDestinations[kStepSeqSpeedDestinationFirst + s];
    const float own = wrapIntoLoop(seq.stepSeqVoicePosition[v][s] + d * seq.stepSeqSpeed[s], loop);
    seq.stepSeqVoicePosition[v][s] = own;

    const bool readsOwn = params[kStepResetModeFirst + s] <= kPolyReadAtOrBelow;
    const int32_t k = stepIndex(readsOwn ? own : seq.stepSeqPosition[s], loop);
    const float x = params[kStepValueBase + kStepModStepCount * s + k];
    seq.stepSeqTarget[s][v] = x;
    const float y = (x + seq.stepSeqSmoothCoef[s] * seq.stepSeqOutput[s][v]) * seq.stepSeqSmoothGain[s];
    seq.stepSeqOutput[s][v] = y;
    rows.set(v, kStepSeqSourceFirst + s, y);
}

void startStepModulators(SequencerState& seq, const float* params, int v, StepModulatorStart start)
{
    if (!isVoice(v))
        return;
    for (int s = 0; s < kStepModulators; ++s)
    {
        const float mode = params[kStepResetModeFirst + s];
        if (mode < kPolyResetBelow)
            seq.stepSeqVoicePosition[v][s] = 0.0f;
        if (start == StepModulatorStart::Note && mode > kMonoResetAbove)
            seq.stepSeqPosition[s] = 0.0f;
    }
}
