#pragma once
// "Mono Delay" (type 1): one tempo-synced delay time for both sides, the right side longer by the
// "Widen" offset, feedback through the slot's tone pair, and a sine LFO that shortens both delays.

#include "effects/EffectKind.h"

#include <cstdint>

struct MonoDelayState
{
    uint32_t monoDelayWriteIndex = 0;   // its own write counter, 23 bits, advanced before use
    int32_t monoDelayLengthLeft = 1;    // samples, 1..262143
    int32_t monoDelayLengthRight = 1;   // samples, 1..262143
    float monoDelayFeedback = 0;        // -0.99..0.99, subtracted
    float monoDelayModAmount = 0;       // 0..1
    uint32_t monoDelayModIncrement = 0; // 24-bit phase step per sample
};

extern const EffectKind kMonoDelayKind;
