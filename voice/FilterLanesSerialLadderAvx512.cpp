// Filters A and B in series, filter A of the ladder types (band-pass and notch 24 dB): the serial form for
// every type of filter B, compiled for AVX-512 (FilterLaneParts.h).

#define MIRN_FILTER_VECTOR_BYTES 64
#include "voice/FilterLaneKernel.h"
#include "voice/FilterLaneParts.h"

#if !defined(__AVX512F__)
#error "FilterLanesSerialLadderAvx512.cpp must be compiled with -mavx512f"
#endif

bool runSerialLadderFiltersAvx512(FilterBank& bank, int samples, const SerialFilterRun& run)
{
    return runSerialFilterLaneRunOf<OneVector<16>, 3>(bank, samples, run);
}
