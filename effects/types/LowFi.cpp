/*
 * Lowers the sample rate by holding inputs, coarsens their resolution and smooths the result with
 * a low-pass. setup derives the grid, the hold period and the gliding cutoff, and writes the
 * coefficients into the filter bank; process holds, rounds and filters one stereo sample.
 */
#include "effects/types/LowFi.h"

#include "dsp/Convert.h"
#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/FilterPair.h"
#include "voice/FilterCoefficients.h"

#include <initializer_list>

namespace
{
// The values index the parameter array k, so their order is fixed.
enum Parameter
{
    kBits,
    kSampleRate,
    kLowpass,
    kWheelToFilter
};

constexpr float kLowFiResonance = 0.1f;
constexpr float kGlideKeep = 0.9f; // each coefficient update moves the cutoff a tenth of the way
constexpr float kGlideTake = 0.1f;

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v);
}

void reset(EffectSlot& slot)
{
    slot.lowFi = LowFiState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    LowFiState& s = slot.lowFi;
    // k[kBits] = 0.5 gives 2^9 = 512 steps per unit; higher values make the grid coarser.
    s.lowFiScale = powerOfTwo(17.0 - 16.0 * static_cast<double>(k[kBits]));
    s.lowFiInverseScale = 1.0f / s.lowFiScale;
    s.lowFiHoldPeriod = dsp::truncateToInt(powerOfTwo(5.0 * static_cast<double>(k[kSampleRate])));
    const float target = clamp01(k[kLowpass] + (2.0f * k[kWheelToFilter] - 1.0f) * context.modWheelSmoothed);
    // The glide advances once per setup call, so its speed depends on how often setup runs. From 0
    // toward 1 it goes 0.1, 0.19, 0.271.
    s.lowFiCutoffPosition = kGlideKeep * s.lowFiCutoffPosition + kGlideTake * target;
    const float position = clamp01(s.lowFiCutoffPosition);
    const float cutoffHz = 20.0f * powerOfTwo(10.0 * static_cast<double>(position));
    const FilterRate rate{context.sampleRateHz, context.inverseSampleRate};
    const int left = kFxFilterFirst + 2 * slot.index;
    for (int instance : {left, left + 1})
        updateFilterCoefficients(*context.filters, instance, static_cast<int>(FilterType::LowPass12),
                                 cutoffHz, kLowFiResonance, 0.0f, rate, *context.vowels);
}

// trunc(x x scale) x step: toward 0 onto the grid; the product saturates at the int32 range.
float toGrid(const LowFiState& s, float x)
{
    // At scale 2, 0.9 becomes 1.8, then 1, then 0.5, and -0.9 becomes -0.5.
    return static_cast<float>(dsp::truncateToInt(static_cast<double>(x * s.lowFiScale))) *
           s.lowFiInverseScale;
}

void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    LowFiState& s = slot.lowFi;
    // The period is 0 after a reset; testing for that first avoids a remainder by zero and takes
    // every input.
    const int32_t hold = s.lowFiHoldPeriod;
    // The hold points lie on multiples of the period of the counter taken as a signed value.
    if (hold <= 0 || static_cast<int32_t>(context.sampleCounter) % hold == 0)
    {
        // The raw input is held and put on the grid at each use, so a new grid applies even in
        // mid-hold.
        s.lowFiHeldLeft = left;
        s.lowFiHeldRight = right;
    }
    FilterBank& bank = *context.filters;
    const int first = kFxFilterFirst + 2 * slot.index;
    // The filter steps on every sample, held or new, which lets it smooth the jumps between held
    // values.
    stepFilterPair(bank, first, context.filterClock, toGrid(s, s.lowFiHeldLeft), toGrid(s, s.lowFiHeldRight),
                   slot.outLeft, slot.outRight);
}
} // namespace

const EffectKind kLowFiKind = {reset, setup, process};
