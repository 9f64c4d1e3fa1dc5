// The voice lanes compiled for AVX2 (this file only is built with -mavx2): the 16 voices as two
// halves of 8.

#include "voice/OscillatorLaneKernel.h"
#include "voice/VoiceLaneFinish.h"

#if defined(__AVX2__) && !defined(__AVX512F__)
// Binds the shared lane templates to AVX2 behind plain functions. The oscillator step fills the
// per-sample buses, the finish step reads them through the filters into per-voice outputs, and the
// two mix functions reduce those outputs to sums or rows. The preprocessor guard rejects a build
// with AVX-512 enabled.
void renderOscillatorLanesAvx2(const OscillatorLaneJob& job, OscillatorState& state, int samples,
                               float (*buses)[kVoiceBuses][kLanes])
{
    renderOscillatorLanesWith<dsp::Avx2Lanes>(job, state, samples, buses);
}

void finishVoiceLanesAvx2(const VoiceRenderInputs& in, FilterBank& filters,
                          const float (*buses)[kVoiceBuses][kLanes], const FilterClock* clocks, int samples,
                          uint32_t activeMask, VoiceLaneOutputs* outputs)
{
    // One filter kernel is passed here, with no separate serial form as in the AVX-512 version.
    finishVoiceLanesWith<processFilterLaneRunAvx2>(in, filters, buses, clocks, samples, activeMask, outputs);
}

void mixVoiceLanesAvx2(const VoiceLaneOutputs& outputs, const float* volume, const float* velocity,
                       float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount])
{
    // No lane type or kernel is named, so only the file's build flags set the instruction set.
    mixVoiceLanesWith(outputs, volume, velocity, seqGain, activeMask, sums);
}

void mixVoiceLaneRunAvx2(const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                         const float* velocity, float seqGain, uint32_t activeMask, int samples,
                         float (*rows)[kMixRowSize])
{
    mixVoiceLaneRunWith(outputs, volume, velocity, seqGain, activeMask, samples, rows);
}
#else
#error "VoiceLanesAvx2.cpp must be compiled with -mavx2 and without AVX-512"
#endif
