#pragma once
// "Stereo Widener" (type 8): the right input delayed by a short time that a triangle LFO sweeps,
// both sides band-limited by the tone pair; the left side passes undelayed.

#include "effects/EffectKind.h"

constexpr int kWidenerLineLength = 4097;
constexpr int32_t kWidenerRing = 4096;

struct StereoWidenerState
{
    float widenerPhase = 0;  // triangle phase, 0 <= phase < 1
    float widenerLength = 0; // the longest delay, 4..1024 samples
    float widenerDepth = 0;  // 0..1
    float widenerRate = 0;   // phase step per sample
    float widenerLine[kWidenerLineLength]{};
};

extern const EffectKind kStereoWidenerKind;
