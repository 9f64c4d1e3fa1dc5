#pragma once
// "Comb" (type 10): two tuned feedback combs joined crosswise (comb 1 makes the left output from the
// delayed right input and output, comb 2 the right from the left), their feedback modulated by one
// tempo-synced LFO.

#include "effects/EffectKind.h"

#include <cstdint>

struct CombState
{
    int32_t combLength[2]{};         // comb 1 and 2 delay in 1/256 samples, 512..2096640
    float combFeedback[2]{};         // -1..1
    float combModAmount[2]{};        // 0..1
    uint32_t combWritePosition[2]{}; // left and right, 1/256 samples, 21 bits
    uint32_t combLfoIncrement = 0;   // 24-bit phase step per sample
    uint32_t combLfoPhase = 0;
};

extern const EffectKind kCombKind;
