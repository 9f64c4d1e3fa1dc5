/*
 * Mixes a two-voice chorus with a feedback echo of that chorus, one stereo sample per process
 * call. setup turns the parameters into lengths, increments and gains; process advances the two
 * LFO phases and runs the lines. The sweep fields sit in the slot's ChorusState, the echo fields
 * in ChorusDelayState. The sample counter indexes both ring pairs, and each line is read before
 * its current entry is overwritten.
 */
#include "effects/types/ChorusDelay.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

namespace
{
constexpr double kChorusRateScale = 112640.0;

void reset(EffectSlot& slot)
{
    slot.chorusDelay = ChorusDelayState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    ChorusState& c = slot.chorus;
    ChorusDelayState& d = slot.chorusDelay;
    c.chorusDepth = k[1] * 0.99f;
    c.chorusLength = context.sampleRateHz * 0.05f * k[0] + 1.0f;
    c.chorusIncrementLeft = freeIncrement(k[2], kChorusRateScale, context.inverseSampleRate);
    // With rateOverTempo 400 and a note value of 0.25 this is 400 x 240 x 0.25 + 1 = 24001
    // samples, then held within the ring.
    d.chorusDelayLength = clampDelay(
        dsp::truncateTo<int64_t>(context.rateOverTempo * 240.0f * noteValue(k[4]) + 1.0f), kFxDelayRing);
    d.chorusDelayFeedback = k[5];
    d.chorusDelayVolume = k[6];
    // Derived from the left increment, so that must be set first; k[3] from 0 to 1 makes the right
    // LFO 1 to 4 times as fast.
    c.chorusIncrementRight = static_cast<uint32_t>(
        dsp::truncateTo<int64_t>(static_cast<float>(c.chorusIncrementLeft) * (k[3] * 3.0f + 1.0f)));
}

// One chorus voice read delay samples back between the two neighbouring entries, before the write.
float readVoice(const float* line, uint32_t n, float delay)
{
    // A length of 1 with depth 0.99 asks for a delay of only 0.01 samples, hence the clamp before
    // the split.
    delay = clampDelay(delay, kChorusRing);
    // A delay of 10.25 gives i = 10 and f = 0.25: the result lies a quarter of the way from the
    // entry 10 back to the one 11 back.
    const int32_t i = static_cast<int32_t>(delay);
    const float f = (delay + kFxBias) - static_cast<float>(i);
    const float a = line[(n - static_cast<uint32_t>(i)) & kChorusMask];
    const float b = line[(n - static_cast<uint32_t>(i) - 1) & kChorusMask];
    return (kFxBias + a) + (b - a) * f;
}

// The echo line is fed with the chorus signal plus the fed-back echo, in phase and unfiltered; the
// sum is limited to +-10, which only a feedback of 1 can reach.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    ChorusState& c = slot.chorus;
    ChorusDelayState& d = slot.chorusDelay;
    const uint32_t n = context.sampleCounter;
    const float* sine = context.sines->unipolarSineTable;
    const float depth = c.chorusDepth, length = c.chorusLength;
    c.chorusPhaseLeft = (c.chorusPhaseLeft + c.chorusIncrementLeft) & kLfoPhaseMask;
    // The sweep runs from (1 - depth) x length up to length, so depth 0 holds the delay at its
    // longest.
    const float chorusL =
        readVoice(slot.chorusLines[0], n,
                  (sine[c.chorusPhaseLeft >> kLfoTableShift] * depth + (1.0f - depth)) * length);
    c.chorusPhaseRight = (c.chorusPhaseRight + c.chorusIncrementRight) & kLfoPhaseMask;
    const float chorusR =
        readVoice(slot.chorusLines[1], n,
                  length * ((1.0f - depth) + depth * sine[c.chorusPhaseRight >> kLfoTableShift]));
    slot.chorusLines[0][n & kChorusMask] = left;
    slot.chorusLines[1][n & kChorusMask] = right;

    const uint32_t e = (n - static_cast<uint32_t>(d.chorusDelayLength)) & kFxDelayMask;
    const float echoL = slot.delayLeft[e];
    const float echoR = slot.delayRight[e];
    slot.delayLeft[n & kFxDelayMask] = clampFeedback(d.chorusDelayFeedback * echoL + chorusL);
    slot.delayRight[n & kFxDelayMask] = clampFeedback(d.chorusDelayFeedback * echoR + chorusR);
    // The volume scales only the heard echo; the feedback loop above runs on unchanged even at
    // volume 0.
    slot.outLeft = chorusL + echoL * d.chorusDelayVolume;
    slot.outRight = chorusR + echoR * d.chorusDelayVolume;
}
} // namespace

const EffectKind kChorusDelayKind = {reset, setup, process};
