#pragma once
// The arithmetic of the MIDI controllers: the parameter-index encoding of MIDI learn and the
// controller map, and the pitch bend.

#include "dsp/Convert.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

// The learn target and each controller-map entry hold a parameter index i as (i + 0.5) / 3000;
// decoded as int(v x 2999.99). 0 means none.
inline int32_t decodeParameterTag(float value)
{
    return dsp::truncateToInt(value * 2999.99f);
}

// What a pitch bend message sets: the "Pitchbend" source (-1 to just under +1) and the bend of every
// voice in semitones, from the 14-bit value (low and high 7 bits) and "Bend Up" / "Bend Down".
struct PitchBend
{
    float source = 0;
    float semitones = 0;
};

inline PitchBend pitchBendFrom(int low, int high, float bendUpParam, float bendDownParam)
{
    // b = 14-bit value / 16384: 0 at the bottom, 0.5 at the centre (8192).
    const float b = (low / 128.0f + high) / 128.0f;
    PitchBend bend;
    bend.source = (b - 0.5f) * 2.0f;
    const int up = dsp::boundedIndex(bendUpParam * kBendUpFactor, kBendStepCount);
    if (b > 0.5f)
    {
        bend.semitones = 24.0f * bendStepAmounts[up] * (b - 0.5f);
        return bend;
    }
    // "Bend Down" 0 is "As Up"; otherwise its entry is one below its index.
    const int down = dsp::boundedIndex(bendDownParam * kBendDownFactor, kBendStepCount);
    const float range = down == 0 ? bendStepAmounts[up] : bendStepAmounts[down - 1];
    bend.semitones = -24.0f * range * (0.5f - b);
    return bend;
}
