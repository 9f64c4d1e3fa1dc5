#pragma once
// "Distort" (type 6). Per channel, in this order: the drive stage (effects/DriveStage.h), a band-pass
// tone filter on the slot's filter instances (32 + 2s left, 33 + 2s right) whose centre
// 20 x 2^(10 t) Hz follows t = "Tone" + (2 "M. Whl > Tone" - 1) x the smoothed mod wheel (0..1) and
// whose resonance is "Emp", a factor 2 "Rect" - 1 on negative values, a limiter at +-"Limit", the
// post gain 10^((40 "Post-Boost" - 30) / 20) and the soft clip of the output stage.

#include "effects/EffectKind.h"

struct DistortState
{
    float distortDrive = 0;    // drive d, 0..255 (2^(8 "Distort") - 1)
    float distortRectify = 0;  // factor on negative filter outputs, -1..1
    float distortLimit = 0;    // bound of the limiter, 0..1
    float distortPostGain = 0; // 10^(-1.5)..10^(0.5)
};

extern const EffectKind kDistortKind;
