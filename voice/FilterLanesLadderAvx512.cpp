// The run forms of the ladder types (band-pass and notch 24 dB), compiled for AVX-512 (FilterLaneParts.h).

#define MIRN_FILTER_VECTOR_BYTES 64
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX512F__)
#error "FilterLanesLadderAvx512.cpp must be compiled with -mavx512f"
#endif

void runLadderFilterRunAvx512(int32_t type, FilterBank& bank, int first, int count, int samples,
                              const float* input, int stride, const float* gain, const FilterClock* clocks,
                              float* output)
{
    runFilterPartOf<2>(type, bank, first, count, samples, input, stride, gain, clocks, output);
}
