// The oscillator lanes compiled for AVX-512 (this file only is built with -mavx512f): all 16 voices
// in one register.

#include "voice/OscillatorLaneKernel.h"

#if defined(__AVX512F__)
void renderOscillatorLanesAvx512(const OscillatorLaneJob& job, OscillatorState& state)
{
    renderOscillatorLanesWith<dsp::Avx512Lanes>(job, state);
}
#else
#error "VoiceLanesAvx512.cpp must be compiled with -mavx512f"
#endif
