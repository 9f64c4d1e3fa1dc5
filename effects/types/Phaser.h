#pragma once
// "Phaser" (type 5): per side a cascade of 1 to 8 first-order all-passes with feedback from the last
// stage, swept by a tempo-synced LFO every 16 samples; the left output delayed by "Spread" samples
// and both panned by the LFO ("Pan Mod").

#include "effects/EffectKind.h"

#include <cstdint>

constexpr int kPhaserMaxStages = 8;
constexpr int kPhaserLineSize = 65536;

struct PhaserState
{
    int32_t phaserStages = 1; // 1..8
    float phaserPitch = 0;    // 0..1
    float phaserFeedback = 0; // 1e-15 - "Feedback": subtracted, so the last stage returns with + "Feedback"
    float phaserDepth = 0;    // 0..0.99
    uint32_t phaserIncrement = 0; // applied 8-fold every 16 samples
    uint32_t phaserPhase = 0;     // 24 bits
    int32_t phaserSpread = 5;     // the left output's delay, 5..1025 samples
    float phaserPanMod = 0;       // 0..0.5
    float phaserCoefficient = 0;  // the all-pass coefficient, recomputed every 16 samples
    // Per side: index 0 the cascade input, 1..8 the stage outputs; the histories at 1..8.
    float phaserStageOutput[2][kPhaserMaxStages + 1]{};
    float phaserInputHistory[2][kPhaserMaxStages + 1]{};
    float phaserOutputHistory[2][kPhaserMaxStages + 1]{};
    float phaserDelayLine[kPhaserLineSize]{}; // the left last-stage output, by the sample counter
};

extern const EffectKind kPhaserKind;
