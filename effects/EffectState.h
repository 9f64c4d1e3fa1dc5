#pragma once
// State of the effects and the output stage: the mix buses, the two effect slots with the context
// their types read, the output pair and the equaliser.

#include "effects/CabinetResponses.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "effects/OutputStage.h"

// Mix bus order: each slot's pair at 2 x slot, the dry pair after them.
constexpr int kMixBusCount = 6;

struct EffectState
{
    float mixBus[kMixBusCount]{}; // FX A left/right, FX B left/right, dry left/right
    EffectSlot slots[kFxSlots];
    EffectContext context;
    CabinetResponses cabinets; // filled once at construction (loadEffectResponses)
    float outLeft = 0;
    float outRight = 0;
    EqualizerState eq;
};
