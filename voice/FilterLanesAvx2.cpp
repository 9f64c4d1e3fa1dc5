// The filter bank's lane kernels compiled for AVX2 (this file only is built with -mavx2):
// 8 instances in one register.

#define MIRN_FILTER_VECTOR_BYTES 32
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX2__) || defined(__AVX512F__)
#error "FilterLanesAvx2.cpp must be compiled with -mavx2 and without AVX-512"
#endif

void processFilterLaneRunAvx2(FilterBank& bank, int first, int count, int samples, const float* input,
                              int stride, const float* gain, const FilterClock* clocks, float* output)
{
    if (first < 0 || count < 1 || first > kFilterInstances - count || samples < 1)
        return;
    runFilterLaneRunOf(bank, first, count, samples, input, stride, gain, clocks, output,
                       [&](int part, int32_t type)
                       {
                           (part == 1 ? runBiquadFilterRunAvx2 : runLadderFilterRunAvx2)(
                               type, bank, first, count, samples, input, stride, gain, clocks, output);
                       });
}
