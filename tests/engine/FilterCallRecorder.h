#pragma once
// The pitch and filter tick's hooks for tests: every filter coefficient update is recorded in order.

#include "engine/VoiceControl.h"

#include <vector>

struct FilterCall
{
    int instance;
    int type;
    float cutoffHz;
    float resonance;
    float distortion;
};

struct RecordingHooks : VoiceControlHooks
{
    std::vector<FilterCall> calls;
    void updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                  float distortion) override
    {
        calls.push_back({instance, type, cutoffHz, resonance, distortion});
    }
};
