#pragma once
// State of the effects and the output stage: mix buses, effect slots and their delay lines, the
// equaliser coefficients.

#include "effects/OutputStage.h"

#include <cstdint>

constexpr int kFxSlots = 2;
constexpr int kFxDelayLength = 263000;
constexpr int kFxCombLines = 8;
constexpr int kFxCombLength = 8500;

struct EffectState
{
    float mixBus[6]{}; // FX A left/right, FX B left/right, dry left/right
    int32_t fxType[kFxSlots]{};
    float fxDryGain[kFxSlots]{};
    float fxWetGain[kFxSlots]{};
    float fxPanGain[kFxSlots][2]{};
    float fxDelayLeft[kFxSlots][kFxDelayLength]{};
    float fxDelayRight[kFxSlots][kFxDelayLength]{};
    float fxCombLines[kFxCombLines][kFxCombLength]{};
    float fxLfoPhase[kFxSlots]{};
    float fxOutLeft[kFxSlots]{};
    float fxOutRight[kFxSlots]{};
    float outLeft = 0;
    float outRight = 0;
    EqualizerState eq;
};
