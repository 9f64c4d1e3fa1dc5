#pragma once
// "Gator" (type 11): a gate that switches each side by its own 16-step pattern on a free-running or
// host-synced clock, with a one-pole smoother on the gate and a choice of sides ("Mode").

#include "effects/EffectKind.h"

#include <cstdint>

constexpr int kGatorSteps = 16;

struct GatorState
{
    float gatorRate = 0;                // free-running steps per sample
    float gatorSyncValue = 0;           // the speed's whole notes
    float gatorSmoothing = 0;           // a, 2^-8 .. 2^12
    float gatorSmoothingScale = 1;      // 1 / (a + 1)
    int32_t gatorSync = 0;              // 0 "Off", 1 "On", 2 "Auto"
    int32_t gatorMode = 0;              // 0 "Left & Right", 1 "Left only", 2 "Right only"
    float gatorLevel[2]{};              // the smoothed gains
    float gatorSteps[2][kGatorSteps]{}; // 0 or 1 per step
};

extern const EffectKind kGatorKind;
