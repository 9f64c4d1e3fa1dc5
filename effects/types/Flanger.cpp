#include "effects/types/Flanger.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <algorithm>

namespace
{
// 2^22 - 0.25: with 120 x rateOverTempo per whole note, one LFO cycle lasts about two notes.
constexpr float kFlangerRateNumerator = 4194303.75f;

void reset(EffectSlot& slot)
{
    slot.flanger = FlangerState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    FlangerState& f = slot.flanger;
    f.flangerLength = context.sampleRateHz * 0.05f * k[0] + 1.0f;
    // "Off" holds the sweep still (the formula would give a 4-sample cycle).
    const float wholeNotes = syncDivision(k[2]);
    f.flangerIncrement = wholeNotes == 0.0f ? 0u
                                            : syncedIncrement(kFlangerRateNumerator, wholeNotes, 120.0f,
                                                              context.rateOverTempo);
    f.flangerPanMod = k[4] * 0.5f;
    f.flangerDepth = k[1] * 0.99f;
    f.flangerFeedback = k[3] * 1.98f - 0.99f + kFxBias;
    slot.tone.lowpassCoef = onePoleCoefficient(powerOfTwo(10.0f * k[5]) * 40.0f * context.inverseSampleRate);
    slot.tone.highpassCoef = onePoleCoefficient(powerOfTwo(10.0f * k[6]) * 40.0f * context.inverseSampleRate);
}

// Both lines are read at one swept delay; each line is fed from its input minus the other side's
// output times the feedback (limited to +-10), and the output passes the tone pair and the LFO pan.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    FlangerState& f = slot.flanger;
    ChorusState& c = slot.chorus;
    const uint32_t n = context.sampleCounter;
    c.chorusPhaseLeft = (c.chorusPhaseLeft + f.flangerIncrement) & kLfoPhaseMask;
    const uint32_t t = c.chorusPhaseLeft >> kLfoTableShift;
    const float pan = f.flangerPanMod * context.sines->sineTable[t] + 0.5f;
    const float gL = std::min(1.0f, 2.0f - 2.0f * pan);
    const float gR = std::min(1.0f, 2.0f * pan);

    const float depth = f.flangerDepth;
    const float d = clampDelay(
        ((1.0f - depth) + depth * context.sines->unipolarSineTable[t]) * f.flangerLength, kChorusRing);
    const uint32_t i = static_cast<uint32_t>(d);
    const float frac = d - static_cast<float>(i);
    float* lineL = slot.chorusLines[0];
    float* lineR = slot.chorusLines[1];
    const float aL = lineL[(n - i) & kChorusMask], bL = lineL[(n - i - 1) & kChorusMask];
    const float aR = lineR[(n - i) & kChorusMask], bR = lineR[(n - i - 1) & kChorusMask];
    const float yL = aL + kFxBias + (bL - aL) * frac;
    const float yR = aR + kFxBias + (bR - aR) * frac;
    lineR[n & kChorusMask] = clampFeedback(right - f.flangerFeedback * yL) + kFxBias;
    lineL[n & kChorusMask] = clampFeedback(left - f.flangerFeedback * yR) + kFxBias;

    const float lpL = lowpassStep(slot.tone, 0, yL);
    const float hpL = highpassStep(slot.tone, 0, lpL);
    const float lpR = lowpassStep(slot.tone, 1, yR);
    const float hpR = highpassStep(slot.tone, 1, lpR);
    slot.outLeft = gL * (lpL - hpL);
    slot.outRight = gR * (lpR - hpR);
}
} // namespace

const EffectKind kFlangerKind = {reset, setup, process};
