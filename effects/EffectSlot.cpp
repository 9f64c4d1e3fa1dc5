/*
 * Runs one effect slot: setupEffectSlot turns mix, pan and parameters into gains and coefficients,
 * and processEffectSlot applies them sample by sample. Because resetEffectSlot zeroes the gains, a
 * slot stays practically silent after it until the next setup.
 */
#include "effects/EffectSlot.h"

#include "effects/EffectCommon.h"
#include "effects/EffectContext.h"

#include <algorithm>
#include <cstring>

void updateSlotGains(EffectSlot& slot, float mix, float mixOffset, float pan)
{
    float m = mix - 0.5f + mixOffset;
    // Mix 0.75 with offset 0.5 gives m = 0.75, so dry is 0.5 and wet 1; pan 0.25 then makes left 1
    // and right 0.5.
    m = m < 0.0f ? 0.0f : std::min(m, 1.0f);
    slot.dryGain = std::min(1.0f, 2.0f - 2.0f * m);
    slot.wetGain = std::min(1.0f, 2.0f * m);
    slot.panGain[0] = std::min(1.0f, 2.0f - 2.0f * pan) * slot.wetGain;
    slot.panGain[1] = std::min(1.0f, 2.0f * pan) * slot.wetGain;
}

void setupEffectSlot(EffectSlot& slot, int fxType, float mix, float mixOffset, float pan,
                     const EffectParameters& parameters, const EffectContext& context)
{
    updateSlotGains(slot, mix, mixOffset, pan);
    effectKind(fxType).setup(slot, parameters, context);
}

void processEffectSlot(EffectSlot& slot, int fxType, const EffectContext& context, float& left, float& right)
{
    if (fxType == kNoneFxType)
    {
        left *= noneSlotFactor(slot);
        right *= noneSlotFactor(slot);
        return;
    }
    // None returns before this point, so the cached step survives a spell of None and is reused if
    // the same type comes back.
    if (fxType != slot.runningType)
    {
        slot.runningProcess = effectKind(fxType).process;
        slot.runningType = fxType;
    }
    slot.runningProcess(slot, context, left, right);
    left = left * slot.dryGain + kFxBias + slot.outLeft * slot.panGain[0];
    right = right * slot.dryGain + kFxBias + slot.outRight * slot.panGain[1];
}

void clearDelayLines(EffectSlot& slot)
{
    std::memset(slot.delayLeft, 0, sizeof slot.delayLeft);
    std::memset(slot.delayRight, 0, sizeof slot.delayRight);
}

void resetEffectSlot(EffectSlot& slot)
{
    clearDelayLines(slot);
    std::memset(slot.chorusLines, 0, sizeof slot.chorusLines);
    std::memset(slot.combLines, 0, sizeof slot.combLines);
    slot.tone = TonePair{};
    slot.delayModPhase = 0;
    slot.chorus = ChorusState{};
    slot.fxLfoPhase = 0;
    slot.dryGain = slot.wetGain = 0;
    slot.panGain[0] = slot.panGain[1] = 0;
    slot.outLeft = slot.outRight = 0;
    // Every type is reset, not just the running one, since idle types keep their fields. The
    // cached runningProcess may stay, as it depends on the type code alone.
    for (int type = 0; type < kFxTypeCount; ++type)
        effectKind(type).reset(slot);
}
