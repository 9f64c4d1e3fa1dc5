// The oscillator lanes compiled for AVX2 (this file only is built with -mavx2): the 16 voices as two
// halves of 8.

#include "voice/OscillatorLaneKernel.h"

#if defined(__AVX2__) && !defined(__AVX512F__)
void renderOscillatorLanesAvx2(const OscillatorLaneJob& job, OscillatorState& state)
{
    renderOscillatorLanesWith<dsp::Avx2Lanes>(job, state);
}
#else
#error "VoiceLanesAvx2.cpp must be compiled with -mavx2 and without AVX-512"
#endif
