// The run forms of the biquad types (low-pass and high-pass 24 dB), compiled for AVX-512 (FilterLaneParts.h).

#define MIRN_FILTER_VECTOR_BYTES 64
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX512F__)
#error "FilterLanesBiquadAvx512.cpp must be compiled with -mavx512f"
#endif

void runBiquadFilterRunAvx512(int32_t type, FilterBank& bank, int first, int count, int samples,
                              const float* input, int stride, const float* gain, const FilterClock* clocks,
                              float* output)
{
    runFilterPartOf<1>(type, bank, first, count, samples, input, stride, gain, clocks, output);
}
