#pragma once
// The filtered effect types run their two channels through a pair of the filter bank's instances.

#include "voice/FilterBank.h"

// One step of the instance pair from first (left, then right) at unity gain, both in one lane step
// of the filter core: the same results as one instance after the other.
inline void stepFilterPair(FilterBank& bank, int first, const FilterClock& clock, float left, float right,
                           float& outLeft, float& outRight)
{
    const float in[2] = {left, right};
    const float unity[2] = {1.0f, 1.0f};
    processFilterLanes(bank, first, 2, in, unity, clock);
    outLeft = bank.output[first];
    outRight = bank.output[first + 1];
}
