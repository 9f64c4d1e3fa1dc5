#include "effects/types/StereoWidener.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <cmath>

namespace
{
constexpr float kWidenerRateScale = 0.02685546875f; // Hz at "Speed" 0
constexpr uint32_t kWidenerMask = kWidenerRing - 1;

void reset(EffectSlot& slot)
{
    slot.widener = StereoWidenerState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    StereoWidenerState& w = slot.widener;
    w.widenerLength = powerOfTwo(8.0f * k[0] + 2.0f);
    w.widenerRate = powerOfTwo(10.0f * k[2]) * kWidenerRateScale * context.inverseSampleRate;
    w.widenerDepth = k[1];
    slot.tone.lowpassCoef = toneCutoff(k[3], context.inverseSampleRate);
    slot.tone.highpassCoef = toneCutoff(k[4], context.inverseSampleRate);
}

// The right input is written first and read d samples back with weight f on entry i back and 1 - f
// on entry i - 1 back (an effective delay of d - 1); d stays at least 1, so the newer neighbour is
// at most the entry just written.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    StereoWidenerState& w = slot.widener;
    const uint32_t n = context.sampleCounter;
    w.widenerPhase = w.widenerPhase + w.widenerRate;
    w.widenerPhase -= std::trunc(w.widenerPhase);
    const float triangle = 1.0f - std::fabs(2.0f * w.widenerPhase - 1.0f);
    const float d =
        clampDelay(((1.0f - w.widenerDepth) + w.widenerDepth * triangle) * w.widenerLength, kWidenerRing);
    const uint32_t i = static_cast<uint32_t>(d);
    const float f = d - static_cast<float>(i);
    w.widenerLine[n & kWidenerMask] = right;
    const float r =
        w.widenerLine[(n - i) & kWidenerMask] * f + (1.0f - f) * w.widenerLine[(n - i + 1) & kWidenerMask];

    const float lpL = lowpassStep(slot.tone, 0, left);
    const float lpR = lowpassStep(slot.tone, 1, r);
    const float hpL = highpassStep(slot.tone, 0, lpL);
    const float hpR = highpassStep(slot.tone, 1, lpR);
    slot.outLeft = lpL - hpL + kFxBias;
    slot.outRight = lpR - hpR + kFxBias;
}
} // namespace

const EffectKind kStereoWidenerKind = {reset, setup, process};
