// The run forms of the ladder types (band-pass and notch 24 dB), compiled for AVX2 (FilterLaneParts.h).

#define MIRN_FILTER_VECTOR_BYTES 32
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX2__) || defined(__AVX512F__)
#error "FilterLanesLadderAvx2.cpp must be compiled with -mavx2 and without AVX-512"
#endif

void runLadderFilterRunAvx2(int32_t type, FilterBank& bank, int first, int count, int samples,
                            const float* input, int stride, const float* gain, const FilterClock* clocks,
                            float* output)
{
    runFilterPartOf<2>(type, bank, first, count, samples, input, stride, gain, clocks, output);
}
