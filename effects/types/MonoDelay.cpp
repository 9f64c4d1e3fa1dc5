#include "effects/types/MonoDelay.h"

#include "effects/EffectCommon.h"
#include "effects/DelayLineWrite.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

namespace
{
constexpr uint32_t kWriteIndexMask = 0x7FFFFF; // the write counter's 23 bits
constexpr double kModRateScale = 450560.0;     // 0.02685546875 Hz x 2^24 at "Mod Speed" 0

void reset(EffectSlot& slot)
{
    slot.monoDelay = MonoDelayState{};
}

// Left: the note value of "Length", int(rateOverTempo x 240 x note + 1) samples; right: the same
// plus "Widen" (4..1024 samples), truncated once. Both are clamped to the ring.
void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    MonoDelayState& d = slot.monoDelay;
    const float notes = context.rateOverTempo * 240.0f * noteValue(k[0]);
    d.monoDelayLengthLeft = clampDelay(dsp::truncateTo<int64_t>(notes + 1.0f), kFxDelayRing);
    const float widen = powerOfTwo(8.0f * k[4] + 2.0f);
    d.monoDelayFeedback = k[1] * 1.98f - 0.99f + kFxBias;
    d.monoDelayLengthRight = clampDelay(dsp::truncateTo<int64_t>(notes + 1.0f + widen), kFxDelayRing);
    slot.tone.lowpassCoef = toneCutoff(k[2], context.inverseSampleRate);
    slot.tone.highpassCoef = toneCutoff(k[3], context.inverseSampleRate);
    d.monoDelayModAmount = k[5] * k[5];
    d.monoDelayModIncrement = freeIncrement(k[6], kModRateScale, context.inverseSampleRate);
}

// The LFO moves both read positions toward the write position by up to an eighth of the left
// length; each side's delay stays at least one sample. The filters sit in the loop before the line.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    MonoDelayState& d = slot.monoDelay;
    const uint32_t w = (d.monoDelayWriteIndex + 1) & kWriteIndexMask;
    d.monoDelayWriteIndex = w;
    slot.delayModPhase = (slot.delayModPhase + d.monoDelayModIncrement) & kLfoPhaseMask;
    const float u = context.sines->unipolarSineTable[slot.delayModPhase >> kLfoTableShift];
    const float readPosition =
        static_cast<float>(w) + static_cast<float>(d.monoDelayLengthLeft) * 0.125f * d.monoDelayModAmount * u;
    const int64_t offset = static_cast<int64_t>(readPosition) - static_cast<int64_t>(w);
    const uint32_t delayL = static_cast<uint32_t>(clampDelay(d.monoDelayLengthLeft - offset, kFxDelayRing));
    const uint32_t delayR = static_cast<uint32_t>(clampDelay(d.monoDelayLengthRight - offset, kFxDelayRing));
    const float echoL = slot.delayLeft[(w - delayL) & kFxDelayMask];
    const float echoR = slot.delayRight[(w - delayR) & kFxDelayMask];

    const float xL = (left + kFxBias) - d.monoDelayFeedback * echoL;
    const float xR = (right + kFxBias) - d.monoDelayFeedback * echoR;
    writeBandLimitedEchoes(slot, w, xL, xR);
    slot.outLeft = echoL;
    slot.outRight = echoR;
}
} // namespace

const EffectKind kMonoDelayKind = {reset, setup, process};
