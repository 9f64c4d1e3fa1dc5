#pragma once
// The line write that Mono Delay and Stereo Delay share.

#include "effects/EffectCommon.h"
#include "effects/EffectSlot.h"

#include <cstdint>

// The two delay types' line write: each side's input band-limited by the shared tone pair (lp, then
// hp; the band lp - hp), biased, limited as fed-back values are, and stored at position.
inline void writeBandLimitedEchoes(EffectSlot& slot, uint32_t position, float inLeft, float inRight)
{
    const float lpL = lowpassStep(slot.tone, 0, inLeft);
    const float hpL = highpassStep(slot.tone, 0, lpL);
    const float lpR = lowpassStep(slot.tone, 1, inRight);
    const float hpR = highpassStep(slot.tone, 1, lpR);
    slot.delayLeft[position & kFxDelayMask] = clampFeedback((lpL - hpL) + kFxBias);
    slot.delayRight[position & kFxDelayMask] = clampFeedback((lpR - hpR) + kFxBias);
}
