#include "effects/types/Chorus.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

namespace
{
constexpr double kChorusRateScale = 112640.0; // 0.0067138671875 Hz x 2^24 at "Speed" 0

void reset(EffectSlot& slot)
{
    slot.chorus = ChorusState{};
}

// One voice of the chorus: the line read delay samples back (clamped to the ring), between the
// two neighbouring entries; the read comes before this sample's write.
float readVoice(const float* line, uint32_t n, float delay)
{
    delay = clampDelay(delay, kChorusRing);
    const int32_t i = static_cast<int32_t>(delay);
    const float f = kFxBias - static_cast<float>(i) + delay;
    const float a = line[(n - static_cast<uint32_t>(i)) & kChorusMask];
    const float b = line[(n - static_cast<uint32_t>(i) - 1) & kChorusMask];
    return a + kFxBias + (b - a) * f;
}

// The delay sweeps between (1 - depth) x length and length (1 sample to 50 ms plus 1 sample); the
// right LFO runs 1 to 4 times as fast as the left ("Spread").
void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    ChorusState& c = slot.chorus;
    c.chorusDepth = k[1] * 0.99f;
    c.chorusLength = context.sampleRateHz * 0.05f * k[0] + 1.0f;
    c.chorusIncrementLeft = freeIncrement(k[2], kChorusRateScale, context.inverseSampleRate);
    c.chorusIncrementRight = static_cast<uint32_t>(
        dsp::truncateTo<int64_t>(static_cast<float>(c.chorusIncrementLeft) * (k[3] * 3.0f + 1.0f)));
    slot.tone.lowpassCoef = toneCutoff(k[4], context.inverseSampleRate);
    c.chorusWidenOffset = powerOfTwo(8.0f * k[5] + 2.0f);
}

// The input is low-passed and written crosswise: the left output is the delayed right input.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    ChorusState& c = slot.chorus;
    const uint32_t n = context.sampleCounter;
    const float* sine = context.sines->unipolarSineTable;
    const float depth = c.chorusDepth;
    c.chorusPhaseLeft = (c.chorusPhaseLeft + c.chorusIncrementLeft) & kLfoPhaseMask;
    const float dL = (sine[c.chorusPhaseLeft >> kLfoTableShift] * depth + (1.0f - depth)) * c.chorusLength;
    slot.outLeft = readVoice(slot.chorusLines[0], n, dL);
    c.chorusPhaseRight = (c.chorusPhaseRight + c.chorusIncrementRight) & kLfoPhaseMask;
    const float dR = (sine[c.chorusPhaseRight >> kLfoTableShift] * depth + (1.0f - depth)) * c.chorusLength +
                     c.chorusWidenOffset;
    slot.outRight = readVoice(slot.chorusLines[1], n, dR);

    const float lpL = lowpassStep(slot.tone, 0, left);
    const float lpR = lowpassStep(slot.tone, 1, right);
    slot.chorusLines[1][n & kChorusMask] = lpL;
    slot.chorusLines[0][n & kChorusMask] = lpR;
}
} // namespace

const EffectKind kChorusKind = {reset, setup, process};
