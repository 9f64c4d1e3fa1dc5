/*
 * Steps one filter instance or a run of them by one sample, dropping instances outside the bank
 * before the lane kernel indexes its arrays.
 */
#include "voice/FilterBank.h"

#define MIRN_FILTER_VECTOR_BYTES 16
#include "voice/FilterLaneKernel.h"

void processFilterSample(FilterBank& bank, int instance, float input, float gain, const FilterClock& clock)
{
    if (instance < 0 || instance >= kFilterInstances)
        return;
    visitType(bank.filterType[instance],
              [&]<FilterType T>() { runLanes<T>(bank, instance, 1, &input, &gain, clock); });
}

void processFilterLanes(FilterBank& bank, int first, int count, const float* input, const float* gain,
                        const FilterClock& clock)
{
    // Only the lanes whose instances exist.
    const int64_t begin = first < 0 ? 0 : first;
    // Summed in 64 bits, so a large first plus count cannot overflow.
    const int64_t wanted = static_cast<int64_t>(first) + count;
    const int64_t end = wanted < kFilterInstances ? wanted : kFilterInstances;
    if (begin >= end)
        return;
    // Keeps inputs and gains paired with their instances: first -2, count 5 skips two entries and
    // runs instances 0..2.
    input += begin - first;
    gain += begin - first;
    first = static_cast<int>(begin);
    count = static_cast<int>(end - begin);

    runFilterLanesOf(bank, first, count, input, gain, clock);
}
