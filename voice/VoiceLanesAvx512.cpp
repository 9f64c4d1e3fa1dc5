// The voice lanes compiled for AVX-512 (this file only is built with -mavx512f): all 16 voices
// in one register.

#include "voice/OscillatorLaneKernel.h"
#include "voice/VoiceLaneFinish.h"

#if defined(__AVX512F__)
// Binds the same lane templates to AVX-512 behind functions whose parameters match the AVX2 ones.
// Data moves from the oscillators into the buses, through the filters into the voice outputs, then
// into the mix. The state passes in by reference, so nothing is kept here between calls.
void renderOscillatorLanesAvx512(const OscillatorLaneJob& job, OscillatorState& state, int samples,
                                 float (*buses)[kVoiceBuses][kLanes])
{
    renderOscillatorLanesWith<dsp::Avx512Lanes>(job, state, samples, buses);
}

void finishVoiceLanesAvx512(const VoiceRenderInputs& in, FilterBank& filters,
                            const float (*buses)[kVoiceBuses][kLanes], const FilterClock* clocks, int samples,
                            uint32_t activeMask, VoiceLaneOutputs* outputs)
{
    // Two kernels are supplied: one for the plain filter run and one, wrapped in SerialForm, for
    // filters in series.
    finishVoiceLanesWith<processFilterLaneRunAvx512, SerialForm<processSerialFilterLaneRunAvx512>>(
        in, filters, buses, clocks, samples, activeMask, outputs);
}

void mixVoiceLanesAvx512(const VoiceLaneOutputs& outputs, const float* volume, const float* velocity,
                         float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount])
{
    mixVoiceLanesWith(outputs, volume, velocity, seqGain, activeMask, sums);
}

void mixVoiceLaneRunAvx512(const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                           const float* velocity, float seqGain, uint32_t activeMask, int samples,
                           float (*rows)[kMixRowSize])
{
    // The run mix uses the Wide template, unlike the AVX2 version, while the single-sample mix
    // above shares its template with it.
    mixVoiceLaneRunWide(outputs, volume, velocity, seqGain, activeMask, samples, rows);
}
#else
#error "VoiceLanesAvx512.cpp must be compiled with -mavx512f"
#endif
