#pragma once
// "Flanger" (type 4): one tempo-synced LFO sweeps both chorus lines, each line fed back from the
// other side's output, the output through the tone pair and panned by the same LFO ("Pan Mod").

#include "effects/EffectKind.h"

#include <cstdint>

struct FlangerState
{
    float flangerLength = 0;       // the longest delay, samples
    float flangerDepth = 0;        // 0..0.99
    uint32_t flangerIncrement = 0; // 24-bit phase step per sample; 0 at "Off"
    float flangerFeedback = 0;     // -0.99..0.99, subtracted
    float flangerPanMod = 0;       // 0..0.5
};

extern const EffectKind kFlangerKind;
