#include "effects/types/StereoDelay.h"

#include "effects/EffectCommon.h"
#include "effects/DelayLineWrite.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kModIncrementScale = 4.0 * 450560.0; // a fixed 0.107421875 Hz

void reset(EffectSlot& slot)
{
    slot.stereoDelay = StereoDelayState{};
}

// The right delay is its note value plus 4..1024 samples set by "Mod Amount". Feedback fb and
// cross-feed cf (each -0.99..0.99) are divided by n = max(|fb| + 0.00001 + |cf|, 1), so the loop
// gain stays below 1.
void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    StereoDelayState& d = slot.stereoDelay;
    const float perWholeNote = context.rateOverTempo * 240.0f;
    d.stereoDelayLengthLeft =
        clampDelay(dsp::truncateTo<int64_t>(perWholeNote * noteValue(k[0]) + 1.0f), kFxDelayRing);
    const float offset = powerOfTwo(8.0f * k[6] + 2.0f);
    d.stereoDelayLengthRight =
        clampDelay(dsp::truncateTo<int64_t>(perWholeNote * noteValue(k[1]) + 1.0f + offset), kFxDelayRing);
    const float fb = k[2] * 1.98f - 0.99f;
    const float cf = k[3] * 1.98f - 0.99f;
    const float n = std::max(std::fabs(fb) + 0.00001f + std::fabs(cf), 1.0f);
    d.stereoDelayFeedback = fb / n + kFxBias;
    d.stereoDelayCrossFeed = -cf / n + kFxBias;
    d.stereoDelayModIncrement = static_cast<uint32_t>(
        dsp::truncateTo<int64_t>(kModIncrementScale * static_cast<double>(context.inverseSampleRate) + 0.5));
    slot.tone.lowpassCoef = toneCutoff(k[4], context.inverseSampleRate);
    slot.tone.highpassCoef = toneCutoff(k[5], context.inverseSampleRate);
    d.stereoDelayModAmount = k[6] * k[6];
}

// Written at the sample counter. The modulation offset (whole samples, up to an eighth of the left
// length) shortens both delays; a side's delay never falls below one sample.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    StereoDelayState& d = slot.stereoDelay;
    const uint32_t n = context.sampleCounter;
    slot.delayModPhase = (slot.delayModPhase + d.stereoDelayModIncrement) & kLfoPhaseMask;
    int64_t offset = 0;
    if (d.stereoDelayModAmount != 0.0f)
        offset = static_cast<int64_t>(static_cast<float>(d.stereoDelayLengthLeft) * 0.125f *
                                      d.stereoDelayModAmount *
                                      context.sines->unipolarSineTable[slot.delayModPhase >> kLfoTableShift]);
    const uint32_t delayL = static_cast<uint32_t>(clampDelay(d.stereoDelayLengthLeft - offset, kFxDelayRing));
    const uint32_t delayR =
        static_cast<uint32_t>(clampDelay(d.stereoDelayLengthRight - offset, kFxDelayRing));
    const float echoL = slot.delayLeft[(n - delayL) & kFxDelayMask];
    const float echoR = slot.delayRight[(n - delayR) & kFxDelayMask];

    const float xL = ((left + kFxBias) - d.stereoDelayFeedback * echoL) + d.stereoDelayCrossFeed * echoR;
    const float xR = ((right + kFxBias) + d.stereoDelayCrossFeed * echoL) - d.stereoDelayFeedback * echoR;
    writeBandLimitedEchoes(slot, n, xL, xR);
    slot.outLeft = echoL;
    slot.outRight = echoR;
}
} // namespace

const EffectKind kStereoDelayKind = {reset, setup, process};
