#include "effects/types/Comb.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <cmath>

namespace
{
constexpr float kCombRateNumerator = 67108860.0f; // 2^26 - 4: per sample, one cycle per half note
constexpr int32_t kCombLengthMin = 512;           // 2 samples in 1/256 steps
constexpr int32_t kCombLengthMax = 2096640;       // 8190 samples
constexpr uint32_t kCombPositionMask = 0x1FFFFF;  // 21 bits: 8192 samples in 1/256 steps
constexpr uint32_t kCombStep = 256;
constexpr int32_t kCombRingMask = 8191;
enum CombLine
{
    kInputLeft,
    kInputRight,
    kOutputLeft,  // comb 1
    kOutputRight, // comb 2
};

void reset(EffectSlot& slot)
{
    slot.comb = CombState{};
}

// Comb c's delay is rate / (20 x 2^(10 Freq) + 1) samples in 1/256 steps, held between 2 and 8190
// samples; its feedback sign(x) x (2 |x|)^(1/4) with x = Feed - 0.5; its modulation depth Mod^2.
void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    CombState& c = slot.comb;
    for (int comb = 0; comb < 2; ++comb)
    {
        const float freq = k[3 * comb], feed = k[3 * comb + 1], mod = k[3 * comb + 2];
        const float g = powerOfTwo(10.0f * freq);
        int32_t length = dsp::truncateToInt(context.sampleRateHz * 256.0f / (std::fabs(g * 20.0f) + 1.0f));
        length =
            length <= kCombLengthMin ? kCombLengthMin : (length >= kCombLengthMax ? kCombLengthMax : length);
        c.combLength[comb] = length;
        const float x = feed - 0.5f;
        const float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
        c.combFeedback[comb] = sign * std::sqrt(std::sqrt(2.0f * std::fabs(x)));
        c.combModAmount[comb] = mod * mod;
    }
    c.combLfoIncrement =
        syncedIncrement(kCombRateNumerator, syncDivision(k[6]), 480.0f, context.rateOverTempo);
}

// The line index ceil(length / 256) samples behind position, wrapped into the ring.
inline uint32_t combReadIndex(uint32_t position, int32_t length)
{
    return static_cast<uint32_t>((static_cast<int32_t>(position) - length) >> 8) & kCombRingMask;
}

// yL[t] = inR[t - D1] + g1 yR[t - D1] and yR[t] = inL[t - D2] + g2 yL[t - D2], each sum limited to
// +-10: the loop has the length D1 + D2 and the gain g1 g2.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    CombState& c = slot.comb;
    float(&lines)[kCombLinesPerSlot][kCombLineLength] = slot.combLines;
    c.combLfoPhase = (c.combLfoPhase + c.combLfoIncrement) & kLfoPhaseMask;
    const float u = context.sines->unipolarSineTable[c.combLfoPhase >> kLfoTableShift];
    const float m1 = c.combModAmount[0], m2 = c.combModAmount[1];
    const float g1 = ((1.0f - m1) + m1 * u) * c.combFeedback[0];
    const float g2 = ((1.0f - m2) + m2 * u) * c.combFeedback[1];
    const uint32_t pL = (c.combWritePosition[0] + kCombStep) & kCombPositionMask;
    const uint32_t pR = (c.combWritePosition[1] + kCombStep) & kCombPositionMask;
    c.combWritePosition[0] = pL;
    c.combWritePosition[1] = pR;

    lines[kInputLeft][pL >> 8] = left + kFxBias;
    const uint32_t j1 = combReadIndex(pL, c.combLength[0]);
    const float y1 = clampFeedback(g1 * lines[kOutputRight][j1] + lines[kInputRight][j1]) + kFxBias;
    lines[kOutputLeft][pL >> 8] = y1;
    slot.outLeft = y1 + kFxBias;

    lines[kInputRight][pR >> 8] = right + kFxBias;
    const uint32_t j2 = combReadIndex(pR, c.combLength[1]);
    const float y2 = clampFeedback(lines[kOutputLeft][j2] * g2 + lines[kInputLeft][j2]) + kFxBias;
    lines[kOutputRight][pR >> 8] = y2;
    slot.outRight = y2 + kFxBias;
}
} // namespace

const EffectKind kCombKind = {reset, setup, process};
