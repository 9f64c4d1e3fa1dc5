/*
 * Overdrives each channel, filters it with a band-pass, then rectifies, limits, amplifies and
 * soft-clips the result. setup computes the gains and writes the filter coefficients into the
 * shared filter bank; process only reads the gains and steps the same two filter instances, picked
 * by the slot index in both places.
 */
#include "effects/types/Distort.h"

#include "effects/DriveStage.h"
#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/OutputStage.h"
#include "effects/FilterPair.h"
#include "voice/FilterCoefficients.h"

#include <cmath>
#include <initializer_list>

namespace
{
// The values index the parameter array k, so their order is fixed.
enum Parameter
{
    kLimit,
    kRect,
    kDistort,
    kTone,
    kEmp,
    kPostBoost,
    kWheelToTone
};

void reset(EffectSlot& slot)
{
    // Limit and post gain become 0, so the soft clip is fed 0 until setup has run.
    slot.distort = DistortState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    DistortState& d = slot.distort;
    d.distortDrive = powerOfTwo(8.0 * static_cast<double>(k[kDistort])) - 1.0f;
    d.distortLimit = k[kLimit];
    // 0 flips negative values to positive, 0.5 removes them and 1 leaves them unchanged.
    d.distortRectify = 2.0f * k[kRect] - 1.0f;
    const float gainDb = 40.0f * k[kPostBoost] - 30.0f;
    d.distortPostGain = static_cast<float>(std::pow(10.0, static_cast<double>(gainDb) / 20.0));
    // A wheel amount of 0.5 cancels the wheel; below that the wheel lowers the tone. After the
    // clamp the centre stays within 20..20480 Hz, with t = 0.5 giving 640 Hz.
    float t = k[kTone] + (2.0f * k[kWheelToTone] - 1.0f) * context.modWheelSmoothed;
    t = t < 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : t);
    const float centreHz = 20.0f * powerOfTwo(10.0 * static_cast<double>(t));
    const FilterRate rate{context.sampleRateHz, context.inverseSampleRate};
    const int left = kFxFilterFirst + 2 * slot.index;
    for (int instance : {left, left + 1})
        updateFilterCoefficients(*context.filters, instance, static_cast<int>(FilterType::BandPass12),
                                 centreHz, k[kEmp], 0.0f, rate, *context.vowels);
}

// After the tone filter: the rectify factor on negative values, the limiter, the post gain and the
// soft clip.
float shapeAfterFilter(const DistortState& d, float y)
{
    if (y < 0.0f)
        y *= d.distortRectify;
    // Limiting before the gain makes the limit relative to the filter output: at limit 0.5 and the
    // top gain of about 3.16, the soft clip sees at most about 1.58.
    y = y < -d.distortLimit ? -d.distortLimit : (y > d.distortLimit ? d.distortLimit : y);
    return softClip(y * d.distortPostGain);
}

void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    const DistortState& d = slot.distort;
    FilterBank& bank = *context.filters;
    const int first = kFxFilterFirst + 2 * slot.index;
    float filteredLeft, filteredRight;
    stepFilterPair(bank, first, context.filterClock, driveStage(left, d.distortDrive),
                   driveStage(right, d.distortDrive), filteredLeft, filteredRight);
    slot.outLeft = shapeAfterFilter(d, filteredLeft);
    slot.outRight = shapeAfterFilter(d, filteredRight);
}
} // namespace

const EffectKind kDistortKind = {reset, setup, process};
