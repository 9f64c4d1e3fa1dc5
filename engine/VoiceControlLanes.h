#pragma once
// The pitch and filter tick across voices: the values of tickVoiceControl that are the same for
// every voice, worked out once (VoiceControl.cpp), and the lane kernels that do the per-voice
// arithmetic of several voices at once (VoiceControlLaneKernel.h, one translation unit per
// instruction set). Every lane does tickVoiceControl's operations in its order, so the results
// equal it bit for bit. The filter coefficient hook is called afterwards, voice by voice.

#include "engine/VoiceControl.h"

#include <cstdint>

// What tickVoiceControl forms from shared values only. The partial sums are the leading terms of
// its left-to-right sums, so adding the per-voice terms to them gives the same bits. The fields have
// no initializers: the tick sets every one of them, and a job costs no clearing first.
struct VoiceTickJob
{
    uint8_t glides; // the glide steps (else the glide pitch jumps to the note)
    // Per oscillator: worked on this tick (A always, B-F while on), key tracked, the constant
    // terms of its pitch sum and the factor tunedBaseIncrement x oversampleGain x ratio.
    uint8_t oscWorked[kOscillators];
    uint8_t oscKeytrack[kOscillators];
    float vibrato[kOscillators];
    float twiceFine[kOscillators];
    float semitones[kOscillators];
    float incrementScale[kOscillators];
    float pitchBend;
    float seqTuneOffset;
    // Per filter: it runs, the factor of its envelope and of its LFO, its knob limited to 0..1 and
    // the leading terms (sequencer offset - 1) + mod wheel term + 2 x "Filter Freq" of its cutoff.
    uint8_t filterActive[kVoiceFilters];
    float envelopeDepth[kVoiceFilters];
    float lfoAmount[kVoiceFilters];
    float knob[kVoiceFilters];
    float cutoffHead[kVoiceFilters];
    float smoothCoef;
    float smoothGain;
};

// The cutoffs in Hz the kernels leave for the filter hook, [filter][voice].
struct VoiceTickCutoffs
{
    float cutoffHz[kVoiceFilters][kLanes];
};

// The glide step's limit: x held at pitch from above (direction -1) or from below (+1) as
// std::fmax / std::fmin give it; any other direction leaves x. Out of line and never inlined, so
// that every path uses the one compiled form of these library functions (which of two zeros of
// different signs they return depends on the order the compiler passes the arguments in).
float glideLimit(float x, float pitch, float direction);

// 2^exponent in double precision as a float (the value a memo miss stores). Out of line likewise.
float powerOfTwoValue(float exponent);

// tickVoiceControl's glide, phase increments, smoothed cutoffs and cutoffs for the voices whose
// bit is set in voices, as AVX-512 (16) or AVX2 (8) lanes; the multi-envelope sources and the
// filter hook are left to the caller. The processor must run the instruction set.
void tickVoiceLanesAvx512(const VoiceTickJob& job, VoiceControlState& state, VoiceState& voices,
                          const VoiceControlInputs& in, uint32_t voiceMask, VoiceTickCutoffs& out);
void tickVoiceLanesAvx2(const VoiceTickJob& job, VoiceControlState& state, VoiceState& voices,
                        const VoiceControlInputs& in, uint32_t voiceMask, VoiceTickCutoffs& out);
