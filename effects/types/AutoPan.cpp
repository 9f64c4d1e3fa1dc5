/*
 * Sweeps a stereo pair between the sides with a tempo-synced sine. setup turns two controls into a
 * depth and a phase increment; process advances the phase, looks up the position and derives both
 * gains from it. Phase and position are left alone by setup, so a control change does not restart
 * the sweep, whereas reset does.
 */
#include "effects/types/AutoPan.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"

#include <algorithm>

namespace
{
constexpr float kAutoPanRateNumerator = 67108860.0f; // 2^26 - 4: one cycle per note
constexpr uint32_t kStepPeriodMask = 15;

void reset(EffectSlot& slot)
{
    slot.autoPan = AutoPanState{};
}

void setup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context)
{
    const float* k = parameters.k;
    AutoPanState& a = slot.autoPan;
    a.autoPanAmount = k[0] * 0.5f;
    a.autoPanIncrement =
        syncedIncrement(kAutoPanRateNumerator, syncDivision(k[1]), 480.0f, context.rateOverTempo);
}

// The position moves every 16 samples and holds in between; the pair is panned with the mix law's
// pan gains.
void process(EffectSlot& slot, const EffectContext& context, float left, float right)
{
    AutoPanState& a = slot.autoPan;
    if ((context.sampleCounter & kStepPeriodMask) == 0)
    {
        a.autoPanPhase = (a.autoPanPhase + 8u * a.autoPanIncrement) & kLfoPhaseMask;
        a.autoPanPosition =
            (context.sines->unipolarSineTable[a.autoPanPhase >> kLfoTableShift] * 2.0f - 1.0f) *
                a.autoPanAmount +
            0.5f;
    }
    // At position 0.5 both gains are 1; at 0.75 the left falls to 0.5 while the right stays at 1.
    slot.outLeft = std::min(1.0f, 2.0f - 2.0f * a.autoPanPosition) * left;
    slot.outRight = std::min(1.0f, 2.0f * a.autoPanPosition) * right;
}
} // namespace

const EffectKind kAutoPanKind = {reset, setup, process};
