#pragma once
// The run forms of the biquad filter types (low-pass and high-pass 24 dB) and of the ladder types
// (band-pass and notch 24 dB), and the serial form by filter A's kind, compiled in translation units
// of their own for each instruction set so that the builds of these large kernels run side by side.
// Each run form runs the type with code type on the arguments of processFilterLaneRunAvx2/Avx512,
// whose dispatch calls them; any other type code does nothing.

#include "voice/FilterBank.h"

#include <cstdint>

void runBiquadFilterRunAvx2(int32_t type, FilterBank& bank, int first, int count, int samples,
                            const float* input, int stride, const float* gain, const FilterClock* clocks,
                            float* output);
void runLadderFilterRunAvx2(int32_t type, FilterBank& bank, int first, int count, int samples,
                            const float* input, int stride, const float* gain, const FilterClock* clocks,
                            float* output);
void runBiquadFilterRunAvx512(int32_t type, FilterBank& bank, int first, int count, int samples,
                              const float* input, int stride, const float* gain, const FilterClock* clocks,
                              float* output);
void runLadderFilterRunAvx512(int32_t type, FilterBank& bank, int first, int count, int samples,
                              const float* input, int stride, const float* gain, const FilterClock* clocks,
                              float* output);

// The serial form (processSerialFilterLaneRunAvx512) where filter A is of one kind of type: a state
// variable, biquad or ladder type; false where filter A is of another type or the form does not cover
// the run.
bool runSerialStateVariableFiltersAvx512(FilterBank& bank, int samples, const SerialFilterRun& run);
bool runSerialBiquadFiltersAvx512(FilterBank& bank, int samples, const SerialFilterRun& run);
bool runSerialLadderFiltersAvx512(FilterBank& bank, int samples, const SerialFilterRun& run);
