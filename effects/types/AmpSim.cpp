#include "effects/types/AmpSim.h"

#include "dsp/Convert.h"
#include "effects/CabinetResponses.h"
#include "effects/DriveStage.h"
#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "voice/FilterCoefficients.h"

#include <cmath>

namespace
{
enum Parameter
{
    kModel,
    kDistortion,
    kBass,
    kTreble,
    kVolume
};

constexpr float kModelFactor = 5.99f; // "Model": int(5.99 v), six choices
constexpr int kModelCount = kCabinetModels + 1;
constexpr float kBassSplitHz = 200.0f;
constexpr float kTrebleSplitHz = 4000.0f;
constexpr uint32_t kHistoryMask = kAmpHistory - 1;

// A band gain of 40 v - 20 dB as a factor.
float bandGain(float v)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(40.0f * v - 20.0f) / 20.0));
}

void reset(EffectSlot& slot)
{
    slot.ampSim = AmpSimState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    AmpSimState& a = slot.ampSim;
    a.ampModel = dsp::boundedIndex(static_cast<double>(k[kModel] * kModelFactor), kModelCount);
    a.ampDrive = powerOfTwo(8.0 * static_cast<double>(k[kDistortion])) - 1.0f;
    a.ampBass = bandGain(k[kBass]);
    a.ampTreble = bandGain(k[kTreble]);
    a.ampVolume = bandGain(k[kVolume]);
    // Unchanged arguments compute nothing, unless a new sample rate made the coefficients stale.
    const FilterRate rate{context.sampleRateHz, context.inverseSampleRate};
    const int first = kAmpSimFilterFirst + 4 * slot.index;
    const int low = static_cast<int>(FilterType::LowPass12), high = static_cast<int>(FilterType::HighPass12);
    updateFilterCoefficients(*context.filters, first, low, kBassSplitHz, 0.0f, 0.0f, rate, *context.vowels);
    updateFilterCoefficients(*context.filters, first + 1, low, kBassSplitHz, 0.0f, 0.0f, rate,
                             *context.vowels);
    updateFilterCoefficients(*context.filters, first + 2, high, kTrebleSplitHz, 0.0f, 0.0f, rate,
                             *context.vowels);
    updateFilterCoefficients(*context.filters, first + 3, high, kTrebleSplitHz, 0.0f, 0.0f, rate,
                             *context.vowels);
}

// The sum over the 64 taps of h[k] x (the input k samples old). Eight partial sums in a fixed order
// (tap k into sum k mod 8), added pairwise at the end: the same result on every build, and a loop
// the compiler can run in vector registers.
float convolve(const float* h, const float* newestFirst)
{
    constexpr int kLanes = 8;
    float sum[kLanes] = {};
    for (int k = 0; k < kAmpHistory; k += kLanes)
        for (int j = 0; j < kLanes; ++j)
            sum[j] += h[k + j] * newestFirst[k + j];
    return ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
}

// The band split x -> (x - f(x)) + f(x) gain of both channels through the instance pair from first
// (one step for both: the same results as one instance after the other).
void split(FilterBank& bank, int first, const FilterClock& clock, float& left, float& right, float gain)
{
    const float in[2] = {left, right};
    const float unity[2] = {1.0f, 1.0f};
    processFilterLanes(bank, first, 2, in, unity, clock);
    const float bandLeft = bank.output[first], bandRight = bank.output[first + 1];
    left = (left - bandLeft) + bandLeft * gain;
    right = (right - bandRight) + bandRight * gain;
}

void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    AmpSimState& a = slot.ampSim;
    if (a.ampModel > 0)
    {
        // Newest first: the sample k old sits at start + k, for k = 0..63.
        const uint32_t start = (0u - context.sampleCounter) & kHistoryMask;
        a.ampHistoryLeft[start] = a.ampHistoryLeft[start + kAmpHistory] = left;
        a.ampHistoryRight[start] = a.ampHistoryRight[start + kAmpHistory] = right;
        const float* h = context.cabinets->effectResponses[a.ampModel - 1];
        left = kFxBias + convolve(h, a.ampHistoryLeft + start);
        right = kFxBias + convolve(h, a.ampHistoryRight + start);
    }
    left = driveStage(left, a.ampDrive);
    right = driveStage(right, a.ampDrive);
    FilterBank& bank = *context.filters;
    const FilterClock& clock = context.filterClock;
    const int first = kAmpSimFilterFirst + 4 * slot.index;
    split(bank, first, clock, left, right, a.ampBass);
    split(bank, first + 2, clock, left, right, a.ampTreble);
    slot.outLeft = left * a.ampVolume + kFxBias;
    slot.outRight = right * a.ampVolume + kFxBias;
}
} // namespace

const EffectKind kAmpSimKind = {reset, setup, process};
