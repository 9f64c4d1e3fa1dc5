#include "effects/types/Phaser.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <algorithm>
#include <cmath>

namespace
{
// 2^26 - 4: stepped 8-fold every 16 samples with 480 x rateOverTempo per whole note, one LFO cycle
// lasts about one note.
constexpr float kPhaserRateNumerator = 67108860.0f;
constexpr uint32_t kStepPeriodMask = 15; // the LFO steps when the counter's low 4 bits are 0
constexpr uint32_t kPhaserLineMask = kPhaserLineSize - 1;

void reset(EffectSlot& slot)
{
    slot.phaser = PhaserState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    PhaserState& p = slot.phaser;
    p.phaserStages = std::clamp(dsp::truncateToInt(k[0] * 7.99f + 1.0f), 1, kPhaserMaxStages);
    p.phaserPitch = k[1];
    p.phaserFeedback = kFxBias - k[2];
    p.phaserDepth = k[3] * 0.99f;
    p.phaserIncrement =
        syncedIncrement(kPhaserRateNumerator, syncDivision(k[4]), 480.0f, context.rateOverTempo);
    p.phaserSpread = dsp::truncateToInt(powerOfTwo(8.0f * k[5] + 2.0f) + 1.0f);
    p.phaserPanMod = k[6] * 0.5f;
}

// Every 16 samples the LFO sets the all-pass frequency 15 x 2^e Hz, e = (depth u + 1) x pitch x 11,
// and the coefficient a = (1 - w) / (1 + w) with w = 15 x 2^e / rate.
// Each stage is y = a x + a y[n-1] - x[n-1]; the cascade input takes the last stage's previous
// output times "Feedback". That output (the fed-back and the heard value) is limited to +-10, so
// that a feedback of 1 cannot grow without bound.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    PhaserState& p = slot.phaser;
    const uint32_t n = context.sampleCounter;
    if ((n & kStepPeriodMask) == 0)
    {
        p.phaserPhase = (p.phaserPhase + 8u * p.phaserIncrement) & kLfoPhaseMask;
        const float u = context.sines->unipolarSineTable[p.phaserPhase >> kLfoTableShift];
        const float e = ((p.phaserDepth * u + 1.0f) * p.phaserPitch) * 11.0f;
        const float f = powerOfTwo(e);
        const float w = f * 15.0f / context.sampleRateHz;
        p.phaserCoefficient = (1.0f - w) / (w + 1.0f) + kFxBias;
    }
    const float pan = p.phaserPanMod * context.sines->sineTable[p.phaserPhase >> kLfoTableShift] + 0.5f;
    const float gains[2] = {std::min(1.0f, 2.0f - 2.0f * pan), std::min(1.0f, 2.0f * pan)};

    const int stages = p.phaserStages;
    const float a = p.phaserCoefficient;
    // Both sides step through the cascade together, each stage's input carried in a register from
    // the stage before, so the two chains overlap and no stage waits on the previous one's store.
    float* sl = p.phaserStageOutput[0];
    float* sr = p.phaserStageOutput[1];
    float* xl = p.phaserInputHistory[0];
    float* xr = p.phaserInputHistory[1];
    float* yl = p.phaserOutputHistory[0];
    float* yr = p.phaserOutputHistory[1];
    float stageLeft = kFxBias - sl[stages] * p.phaserFeedback + left;
    float stageRight = kFxBias - sr[stages] * p.phaserFeedback + right;
    sl[0] = stageLeft;
    sr[0] = stageRight;
    for (int j = 1; j <= stages; ++j)
    {
        const float inLeft = stageLeft + kFxBias;
        const float inRight = stageRight + kFxBias;
        stageLeft = (yl[j] + inLeft) * a + kFxBias - xl[j];
        stageRight = (yr[j] + inRight) * a + kFxBias - xr[j];
        sl[j] = stageLeft;
        sr[j] = stageRight;
        yl[j] = stageLeft + kFxBias;
        yr[j] = stageRight + kFxBias;
        xl[j] = inLeft + kFxBias;
        xr[j] = inRight + kFxBias;
    }
    sl[stages] = clampFeedback(stageLeft);
    sr[stages] = clampFeedback(stageRight);
    p.phaserDelayLine[n & kPhaserLineMask] = p.phaserStageOutput[0][stages];
    slot.outLeft =
        gains[0] * p.phaserDelayLine[(n - static_cast<uint32_t>(p.phaserSpread)) & kPhaserLineMask];
    slot.outRight = gains[1] * p.phaserStageOutput[1][stages];
}
} // namespace

const EffectKind kPhaserKind = {reset, setup, process};
