// Filters A and B in series, filter A of the biquad types (low-pass and high-pass 24 dB): the serial form for
// every type of filter B, compiled for AVX-512 (FilterLaneParts.h).

#define MIRN_FILTER_VECTOR_BYTES 64
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX512F__)
#error "FilterLanesSerialBiquadAvx512.cpp must be compiled with -mavx512f"
#endif

bool runSerialBiquadFiltersAvx512(FilterBank& bank, int samples, const SerialFilterRun& run)
{
    return runSerialFilterLaneRunOf<OneVector<16>, 2>(bank, samples, run);
}
