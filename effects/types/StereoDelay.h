#pragma once
// "Stereo Delay" (type 2): tempo-synced left and right delays written at the sample counter, feedback
// and cross-feed normalised so that the loop cannot grow, the tone pair in the loop and a slow
// modulation at a fixed rate.

#include "effects/EffectKind.h"

#include <cstdint>

struct StereoDelayState
{
    int32_t stereoDelayLengthLeft = 1;    // samples, 1..262143
    int32_t stereoDelayLengthRight = 1;   // samples, 1..262143
    float stereoDelayFeedback = 0;        // normalised, subtracted
    float stereoDelayCrossFeed = 0;       // normalised, added
    float stereoDelayModAmount = 0;       // 0..1
    uint32_t stereoDelayModIncrement = 0; // 24-bit phase step per sample
};

extern const EffectKind kStereoDelayKind;
