#pragma once
// The engine's pseudo-random generator, one per instance so that instances do not disturb each other:
// the linear congruential step x = x * 214013 + 2531011 (mod 2^32), giving (x >> 16) & 0x7FFF.

#include <cstdint>

struct RandomGenerator
{
    static constexpr int kMax = 0x7FFF;

    uint32_t state = 1;

    void seed(uint32_t value) { state = value; }
    // 0 .. kMax.
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    // 0 .. 1 inclusive, as next() / 32767.
    float next01() { return static_cast<float>(next()) / 32767.0f; }
};
