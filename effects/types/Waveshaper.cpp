/*
 * Bends each channel's waveform sample by sample, then smooths it with a low-pass whose cutoff
 * moves. setup derives the fold frequencies, the lower-half gain and the LFO settings; process
 * uses them to shape the input and to renew the filter coefficients at intervals. The fold keeps
 * no memory between samples, so the only running state is the LFO phase and the filter pair.
 */
#include "effects/types/Waveshaper.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/FilterPair.h"
#include "voice/FilterCoefficients.h"

#include <cmath>
#include <initializer_list>

namespace
{
enum Parameter
{
    kTopAmount,
    kBottomAmount,
    kRectifier,
    kFilter,
    kLfoAmount,
    kLfoSpeed
};

constexpr float kFoldScale = 6.28318f; // the fold's 2 pi, as a float constant (not 2 pi itself)
// 2^26 - 4: the increment 2^26 / (480 L rateOverTempo) sweeps once per L whole notes.
constexpr float kSweepNumerator = 67108860.0f;
constexpr float kSweepPeriods = 480.0f;
constexpr float kShaperResonance = 0.1f;
constexpr uint32_t kLfoStepMask = 15; // the LFO steps on every 16th sample
constexpr uint32_t kLfoStepsAtOnce = 8;

// Until setup runs again the zeroed settings pass positive input to the filters unfolded and mute
// negative input, as the lower gain is 0.
void reset(EffectSlot& slot)
{
    slot.waveshaper = WaveshaperState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    WaveshaperState& w = slot.waveshaper;
    w.waveshaperTopFrequency = powerOfTwo(4.0 * static_cast<double>(k[kTopAmount])) - 1.0f;
    w.waveshaperBottomFrequency = powerOfTwo(4.0 * static_cast<double>(k[kBottomAmount])) - 1.0f;
    // 0 keeps the lower half, 0.5 mutes it and 1 flips its sign, as in a full-wave rectifier.
    w.waveshaperBottomGain = 1.0f - k[kRectifier] - k[kRectifier];
    w.waveshaperLfoOffset = k[kFilter];
    w.waveshaperLfoDepth = k[kLfoAmount];
    w.waveshaperLfoIncrement =
        syncedIncrement(kSweepNumerator, syncDivision(k[kLfoSpeed]), kSweepPeriods, context.rateOverTempo);
}

// The cosine keeps the positive half within the size of x. With "Top Amount" 0.5 the frequency is
// 2^2 - 1 = 3, so x = 0.25 lands near a zero of the cosine and x = 0.5 comes out as about -0.5. A
// frequency of 0 leaves x unfolded.
float fold(const WaveshaperState& w, float x)
{
    if (x > 0.0f)
        return x *
               static_cast<float>(std::cos(static_cast<double>(kFoldScale * w.waveshaperTopFrequency * x)));
    return w.waveshaperBottomGain * x *
           static_cast<float>(std::cos(static_cast<double>(kFoldScale * w.waveshaperBottomFrequency * x)));
}

void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    WaveshaperState& w = slot.waveshaper;
    FilterBank& bank = *context.filters;
    const int first = kFxFilterFirst + 2 * slot.index;
    if ((context.sampleCounter & kLfoStepMask) == 0)
    {
        w.waveshaperLfoPhase =
            (w.waveshaperLfoPhase + kLfoStepsAtOnce * w.waveshaperLfoIncrement) & kLfoPhaseMask;
        float v = w.waveshaperLfoDepth * context.sines->sineTable[w.waveshaperLfoPhase >> kLfoTableShift] +
                  w.waveshaperLfoOffset;
        // Limiting v holds the cutoff between 20 and 20480 Hz. With an offset of 0.8 and a depth
        // of 0.5 the peak of 1.3 is cut to 1, while the trough of 0.3 gives 160 Hz.
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        const float cutoffHz = 20.0f * powerOfTwo(10.0 * static_cast<double>(v));
        const FilterRate rate{context.sampleRateHz, context.inverseSampleRate};
        for (int instance : {first, first + 1})
            updateFilterCoefficients(bank, instance, static_cast<int>(FilterType::LowPass12), cutoffHz,
                                     kShaperResonance, 0.0f, rate, *context.vowels);
    }
    // Folding comes first so that the low-pass also acts on the harmonics it adds; new
    // coefficients already apply to this sample.
    stepFilterPair(bank, first, context.filterClock, fold(w, left), fold(w, right), slot.outLeft, slot.outRight);
}
} // namespace

const EffectKind kWaveshaperKind = {reset, setup, process};
