#pragma once
// "Chorus" (type 3): two swept delays on the slot's chorus lines, one LFO per side ("Spread" sets
// the right one's rate), the input low-passed and written crosswise, and a fixed extra delay on
// the right ("Widen").

#include "effects/EffectKind.h"

#include <cstdint>

// The chorus fields; the Flanger continues chorusPhaseLeft, and Chorus/Delay uses them all.
struct ChorusState
{
    float chorusLength = 0;       // the longest sweep delay, samples
    float chorusDepth = 0;        // 0..0.99
    uint32_t chorusPhaseLeft = 0; // 24-bit phases
    uint32_t chorusIncrementLeft = 0;
    uint32_t chorusPhaseRight = 0;
    uint32_t chorusIncrementRight = 0;
    float chorusWidenOffset = 0; // the right side's extra delay, 4..1024 samples
};

extern const EffectKind kChorusKind;
