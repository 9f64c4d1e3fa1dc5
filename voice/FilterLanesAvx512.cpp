// The filter bank's lane kernels compiled for AVX-512 (this file only is built with -mavx512f):
// 16 instances in one register.

#define MIRN_FILTER_VECTOR_BYTES 64
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX512F__)
#error "FilterLanesAvx512.cpp must be compiled with -mavx512f"
#endif

void processFilterLaneRunAvx512(FilterBank& bank, int first, int count, int samples, const float* input,
                                int stride, const float* gain, const FilterClock* clocks, float* output)
{
    if (first < 0 || count < 1 || first > kFilterInstances - count || samples < 1)
        return;
    runFilterLaneRunOf(bank, first, count, samples, input, stride, gain, clocks, output,
                       [&](int part, int32_t type)
                       {
                           (part == 1 ? runBiquadFilterRunAvx512 : runLadderFilterRunAvx512)(
                               type, bank, first, count, samples, input, stride, gain, clocks, output);
                       });
}

bool processSerialFilterLaneRunAvx512(FilterBank& bank, int samples, const SerialFilterRun& run)
{
    switch (serialPartOf(bank.filterType[kFilterAFirst]))
    {
    case 1:
        return runSerialStateVariableFiltersAvx512(bank, samples, run);
    case 2:
        return runSerialBiquadFiltersAvx512(bank, samples, run);
    case 3:
        return runSerialLadderFiltersAvx512(bank, samples, run);
    default:
        return false;
    }
}
