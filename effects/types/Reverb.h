#pragma once
// "Reverb" (type 9): the slot's reverb unit (effects/ReverbUnits.h; unit 0 for FX A, 1 for FX B)
// between a pre-delay and the slot's one-pole tone pair, fully wet:
//   pre-delay 0.5 ms x 2^(10 "Pre-Delay") + 1 sample, the same on both sides;
//   the unit's combs ("Size": feedback, "Damp": damping) and allpasses, then a gain of 0.025;
//   the band lp - hp of the tone pair ("LP Filter", "HP Filter": 20 x 2^(10 v) Hz, as a
//   fraction of the rate, limited to 1);
//   the right output delayed by 2^(13 "Spread") + 1 samples (2..8193, at any rate).
// The rings are fixed: the pre-delay's 2^19 entries hold its 262145 samples at 512 kHz.

#include "effects/EffectKind.h"

#include <cstdint>

constexpr int32_t kReverbPreDelayRing = 1 << 19;
constexpr uint32_t kReverbPreDelayMask = kReverbPreDelayRing - 1;
constexpr int32_t kReverbSpreadRing = 1 << 16;
constexpr uint32_t kReverbSpreadMask = kReverbSpreadRing - 1;

struct ReverbState
{
    float reverbPreDelayLines[2][kReverbPreDelayRing]{}; // left, right, at the sample counter
    float reverbSpreadLine[kReverbSpreadRing]{};         // the right output, at the sample counter
    int32_t reverbPreDelay = 1;                          // samples, 1 .. ring - 1
    int32_t reverbSpread = 2;                            // samples, 2..8193
};

extern const EffectKind kReverbKind;
