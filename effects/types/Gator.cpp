#include "effects/types/Gator.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <cmath>

namespace
{
constexpr float kPatternScale = 65535.8984375f; // a pattern value k holds the mask trunc(k x this)
constexpr float kChoiceFactor = 2.99f;          // "Mode" and "Sync": int(2.99 v)
enum GatorSync
{
    kSyncOff,
    kSyncOn,
    kSyncAuto
};
enum GatorMode
{
    kBothSides,
    kLeftOnly,
    kRightOnly
};

void reset(EffectSlot& slot)
{
    slot.gator = GatorState{};
}

// The position advances 8 v steps per beat (v the speed's whole notes), so the 16 steps last 2 / v
// beats; the smoother's factor a = 2^(20 "Smoothing" - 8), each level moving 1 / (a + 1) of the
// way per sample; k4 and k5 are the left and right patterns, bit i for step i.
void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    GatorState& g = slot.gator;
    const float v = forwardSyncDivisionLengths[optionIndex(k[0], kSyncDivisionFactor, kSyncDivisionCount)];
    g.gatorRate = context.tempo / 15.0f * 2.0f * context.inverseSampleRate * v;
    g.gatorSyncValue = v;
    g.gatorSmoothing = powerOfTwo((1.0f - k[1]) * -20.0f + 12.0f);
    g.gatorSmoothingScale = 1.0f / (g.gatorSmoothing + 1.0f);
    g.gatorMode = optionIndex(k[2], kChoiceFactor, 3);
    const int32_t masks[2] = {dsp::truncateToInt(k[3] * kPatternScale),
                              dsp::truncateToInt(k[4] * kPatternScale)};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kGatorSteps; ++i)
            g.gatorSteps[side][i] = (masks[side] >> i) & 1 ? 1.0f : 0.0f;
    g.gatorSync = optionIndex(k[6], kChoiceFactor, 3);
}

// The clock runs free ("Off"), follows the host's position in whole steps ("On"), or follows it
// while the host plays and runs free from there otherwise ("Auto"). The synced position is
// trunc(8 v ppq) in double, so no host position can overflow it.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    GatorState& g = slot.gator;
    slot.outLeft = left + kFxBias;
    slot.outRight = right + kFxBias;
    const HostPosition& host = context.host;
    const double ppq = host.present && (host.flags & kHostPpqPosValid) ? host.ppqPos : 0.0;
    const bool synced = g.gatorSync == kSyncOn ||
                        (g.gatorSync == kSyncAuto && host.present && (host.flags & kHostTransportPlaying));
    const float x = synced ? static_cast<float>(std::trunc(static_cast<double>(g.gatorSyncValue) * 8.0 * ppq))
                           : slot.fxLfoPhase + g.gatorRate;
    slot.fxLfoPhase = x - std::floor(x * 0.0625f) * 16.0f;
    const int step = dsp::truncateToInt(slot.fxLfoPhase) & (kGatorSteps - 1);

    const float a = g.gatorSmoothing, scale = g.gatorSmoothingScale;
    g.gatorLevel[0] = (g.gatorSteps[0][step] + g.gatorLevel[0] * a) * scale;
    g.gatorLevel[1] = (g.gatorSteps[1][step] + g.gatorLevel[1] * a) * scale;
    if (g.gatorMode != kRightOnly)
        slot.outLeft = g.gatorLevel[0] * left + kFxBias;
    if (g.gatorMode != kLeftOnly)
        slot.outRight = g.gatorLevel[1] * right + kFxBias;
}
} // namespace

const EffectKind kGatorKind = {reset, setup, process};
