#include "ReferenceOscillator.h"

float runReferenceOscillator(const float* table, uint32_t increment, float level, int steps)
{
    uint32_t phase = 0;
    float out = 0;
    for (int i = 0; i < steps; ++i)
    {
        phase += increment;
        out += table[phase >> 20] * level;
    }
    return out;
}
