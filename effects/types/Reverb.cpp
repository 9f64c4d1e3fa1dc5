/*
 * Delays a stereo input, runs it through the slot's unit in the shared reverb units, band-limits
 * the result and holds the right side back. setup turns the parameter values into ring distances,
 * unit settings and tone coefficients, which process then uses unchanged on every sample. Both
 * rings are addressed by the context's sample counter, so it must advance by one per call for the
 * delays to hold.
 */
#include "effects/types/Reverb.h"

#include "dsp/Convert.h"
#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/ReverbUnits.h"

#include <cstring>

namespace
{
// Positions in parameters.k, so the order is part of the parameter layout.
enum Parameter
{
    kPreDelay,
    kSize,
    kDamp,
    kLowpass,
    kHighpass,
    kSpread
};

constexpr float kUnitGain = 0.025f;         // after the allpasses, in place of an input gain
constexpr float kPreDelayDivisor = 2000.0f; // 2^(10 k) / 2000 seconds: 0.5 ms .. 512 ms
constexpr float kToneBaseHz = 20.0f;

// Clears the rings in place; a temporary ReverbState would need over 4 MB of stack. The tone pair
// and the reverb unit are not touched here.
void reset(EffectSlot& slot)
{
    ReverbState& r = slot.reverb;
    std::memset(r.reverbPreDelayLines, 0, sizeof r.reverbPreDelayLines);
    std::memset(r.reverbSpreadLine, 0, sizeof r.reverbSpreadLine);
    r.reverbPreDelay = 1;
    r.reverbSpread = 2;
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    ReverbState& r = slot.reverb;
    // At 48 kHz a value of 0 gives 24 + 1 = 25 samples, a value of 1 gives 24576 + 1 = 24577.
    const float preDelay =
        powerOfTwo(10.0 * static_cast<double>(k[kPreDelay])) / kPreDelayDivisor * context.sampleRateHz + 1.0f;
    r.reverbPreDelay =
        clampDelay(dsp::truncateTo<int64_t>(static_cast<double>(preDelay)), kReverbPreDelayRing);
    r.reverbSpread = clampDelay(dsp::truncateTo<int64_t>(static_cast<double>(
                                    powerOfTwo(13.0 * static_cast<double>(k[kSpread])) + 1.0f)),
                                kReverbSpreadRing);
    context.reverbUnits->setReverbRoomSize(slot.index, k[kSize]);
    context.reverbUnits->setReverbDamping(slot.index, k[kDamp]);
    slot.tone.lowpassCoef = onePoleCoefficient(powerOfTwo(10.0 * static_cast<double>(k[kLowpass])) *
                                               kToneBaseHz * context.inverseSampleRate);
    slot.tone.highpassCoef = onePoleCoefficient(powerOfTwo(10.0 * static_cast<double>(k[kHighpass])) *
                                                kToneBaseHz * context.inverseSampleRate);
}

// One side of the slot's tone pair on g: the band lp - hp.
float toneBand(TonePair& tone, int side, float g)
{
    const float lp = lowpassStep(tone, side, g);
    return lp - highpassStep(tone, side, lp);
}

void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    ReverbState& r = slot.reverb;
    const uint32_t counter = context.sampleCounter;
    const uint32_t write = counter & kReverbPreDelayMask;
    r.reverbPreDelayLines[0][write] = left;
    r.reverbPreDelayLines[1][write] = right;
    // The unsigned difference stays right when the counter wraps, because the ring size is a power
    // of two.
    const uint32_t read = (counter - static_cast<uint32_t>(r.reverbPreDelay)) & kReverbPreDelayMask;
    float wetLeft = 0, wetRight = 0;
    context.reverbUnits->process(slot.index, r.reverbPreDelayLines[0][read], r.reverbPreDelayLines[1][read],
                                 wetLeft, wetRight);
    slot.outLeft = toneBand(slot.tone, 0, wetLeft * kUnitGain) + kFxBias;
    // The ring holds the right band already filtered; the bias joins after the read and is not
    // stored.
    r.reverbSpreadLine[counter & kReverbSpreadMask] = toneBand(slot.tone, 1, wetRight * kUnitGain);
    slot.outRight =
        r.reverbSpreadLine[(counter - static_cast<uint32_t>(r.reverbSpread)) & kReverbSpreadMask] + kFxBias;
}
} // namespace

const EffectKind kReverbKind = {reset, setup, process};
