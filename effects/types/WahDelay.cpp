/*
 * Filters each channel with a moving cutoff and adds an echo of the filtered signal. setup stores
 * the ranges, LFO increment and echo settings in the slot; process reads them on every sample and
 * keeps the LFO running. The sample counter times both the LFO steps and the echo positions, so it
 * has to advance by one per call.
 */
#include "effects/types/WahDelay.h"

#include "dsp/Convert.h"
#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/FilterPair.h"
#include "voice/FilterCoefficients.h"

#include <initializer_list>

namespace
{
enum Parameter
{
    kLowRange,
    kHighRange,
    kSpeed,
    kResonance,
    kDelay,
    kFeedback,
    kDelayVolume
};

// 2^26 - 4: the increment 2^26 / (480 L rateOverTempo) sweeps once per L whole notes.
constexpr float kSweepNumerator = 67108860.0f;
constexpr float kSweepPeriods = 480.0f;
constexpr float kWholeNoteBeats = 240.0f; // a whole note lasts 240 x rateOverTempo samples
constexpr uint32_t kLfoStepMask = 15;
// Per sample the phase moves half an increment, 2^25 / (480 L rateOverTempo). Over the 240 L
// rateOverTempo samples of L whole notes that makes 2^24, one full turn of the 24-bit phase.
constexpr uint32_t kLfoStepsAtOnce = 8;

// Returns the settings to their defaults as well as the phase, so setup has to follow. The delay
// lines and filter instances lie outside this struct and are left as they are.
void reset(EffectSlot& slot)
{
    slot.wahDelay = WahDelayState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    WahDelayState& w = slot.wahDelay;
    w.wahLowRange = k[kLowRange];
    w.wahHighRange = k[kHighRange];
    w.wahLfoIncrement =
        syncedIncrement(kSweepNumerator, syncDivision(k[kSpeed]), kSweepPeriods, context.rateOverTempo);
    w.wahResonance = k[kResonance];
    // At 48 kHz and 120 beats per minute rateOverTempo is 400, so a quarter note gives 400 x 240 x
    // 0.25 + 1 = 24001 samples.
    const float samples = context.rateOverTempo * kWholeNoteBeats * noteValue(k[kDelay]) + 1.0f;
    w.wahDelayLength = clampDelay(dsp::truncateTo<int64_t>(static_cast<double>(samples)), kFxDelayRing);
    w.wahDelayFeedback = k[kFeedback];
    w.wahDelayVolume = k[kDelayVolume];
}

void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    WahDelayState& w = slot.wahDelay;
    FilterBank& bank = *context.filters;
    const int first = kFxFilterFirst + 2 * slot.index;
    const uint32_t counter = context.sampleCounter;
    if ((counter & kLfoStepMask) == 0)
    {
        w.wahLfoPhase = (w.wahLfoPhase + kLfoStepsAtOnce * w.wahLfoIncrement) & kLfoPhaseMask;
        // With a low range of 0.2, a high range of 0.6 and a table value of 0.5 the position is
        // 0.4, a cutoff of 20 x 2^4 = 320 Hz. A high range below the low one turns the sweep
        // upside down.
        w.wahPosition = (w.wahHighRange - w.wahLowRange) *
                            context.sines->unipolarSineTable[w.wahLfoPhase >> kLfoTableShift] +
                        w.wahLowRange;
        const float cutoffHz = 20.0f * powerOfTwo(10.0 * static_cast<double>(w.wahPosition));
        const FilterRate rate{context.sampleRateHz, context.inverseSampleRate};
        for (int instance : {first, first + 1})
            updateFilterCoefficients(bank, instance, static_cast<int>(FilterType::LowPass12), cutoffHz,
                                     w.wahResonance, 0.0f, rate, *context.vowels);
    }
    float wahLeft, wahRight;
    stepFilterPair(bank, first, context.filterClock, left, right, wahLeft, wahRight);

    const uint32_t write = counter & kFxDelayMask;
    // A length of 1 reads the previous sample's entry; 0 would read one a whole ring old.
    const uint32_t read = (counter - static_cast<uint32_t>(w.wahDelayLength)) & kFxDelayMask;
    const float delayedLeft = slot.delayLeft[read];
    const float delayedRight = slot.delayRight[read];
    // With feedback up to 1 a steady input could build up without limit, so the stored value is
    // clamped; the output sum is not.
    slot.delayLeft[write] = clampFeedback(wahLeft + w.wahDelayFeedback * delayedLeft);
    slot.delayRight[write] = clampFeedback(wahRight + w.wahDelayFeedback * delayedRight);
    slot.outLeft = wahLeft + w.wahDelayVolume * delayedLeft;
    slot.outRight = wahRight + w.wahDelayVolume * delayedRight;
}
} // namespace

const EffectKind kWahDelayKind = {reset, setup, process};
