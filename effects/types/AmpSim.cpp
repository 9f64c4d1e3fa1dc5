#include "effects/types/AmpSim.h"

#include "dsp/Convert.h"
#include "effects/CabinetResponses.h"
#include "effects/DriveStage.h"
#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/FilterPair.h"
#include "voice/FilterCoefficients.h"

#include <cmath>
#include <cstring>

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

// The sum over the 64 taps of h[k] x (the input k samples old), for both channels. Eight partial sums
// in a fixed order (tap k into sum k mod 8, from tap 0 up), added pairwise at the end: the same
// result on every build. The partial sums run as two four-lane vectors per channel, and the two
// channels are interleaved so that their add chains overlap. The newest input comes from the
// register rather than from the entry just stored, so no vector load waits on that store.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes loadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float pairwiseSum(Lanes low, Lanes high)
{
    return ((low[0] + low[1]) + (low[2] + low[3])) + ((high[0] + high[1]) + (high[2] + high[3]));
}

void convolvePair(const float* h, const float* newestFirstLeft, const float* newestFirstRight,
                  float newestLeft, float newestRight, float& outLeft, float& outRight)
{
    const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Lanes h0 = loadLanes(h), h1 = loadLanes(h + 4);
    const float* l = newestFirstLeft;
    const float* r = newestFirstRight;
    Lanes left0 = zero + h0 * Lanes{newestLeft, l[1], l[2], l[3]};
    Lanes left1 = zero + h1 * loadLanes(l + 4);
    Lanes right0 = zero + h0 * Lanes{newestRight, r[1], r[2], r[3]};
    Lanes right1 = zero + h1 * loadLanes(r + 4);
    for (int k = 8; k < kAmpHistory; k += 8)
    {
        const Lanes hk0 = loadLanes(h + k), hk1 = loadLanes(h + k + 4);
        left0 += hk0 * loadLanes(l + k);
        left1 += hk1 * loadLanes(l + k + 4);
        right0 += hk0 * loadLanes(r + k);
        right1 += hk1 * loadLanes(r + k + 4);
    }
    outLeft = pairwiseSum(left0, left1);
    outRight = pairwiseSum(right0, right1);
}

// The band split x -> (x - f(x)) + f(x) gain of both channels through the instance pair from first
// (one step for both: the same results as one instance after the other).
void split(FilterBank& bank, int first, const FilterClock& clock, float& left, float& right, float gain)
{
    float bandLeft, bandRight;
    stepFilterPair(bank, first, clock, left, right, bandLeft, bandRight);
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
        float sumLeft = 0, sumRight = 0;
        convolvePair(h, a.ampHistoryLeft + start, a.ampHistoryRight + start, left, right, sumLeft, sumRight);
        left = kFxBias + sumLeft;
        right = kFxBias + sumRight;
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
