#pragma once
// The run forms of the biquad filter types (low-pass and high-pass 24 dB) and of the ladder types
// (band-pass and notch 24 dB), compiled in translation units of their own for each instruction set
// so that the builds of these large kernels run side by side. Each runs the type with code type on
// the arguments of processFilterLaneRunAvx2/Avx512, whose dispatch calls them; any other type
// code does nothing.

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
