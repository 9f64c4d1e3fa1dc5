#pragma once
// The filter coefficients: sets one instance of the filter bank to a type and computes that type's
// coefficients from a cutoff in Hz, a resonance and a vowel position. Control rate: the voices call
// it every 16 samples per filter, the effects at their own rates; it does nothing when its four
// settings equal the ones it stored last, so callers may call it as often as they like.

#include "voice/FilterBank.h"
#include "voice/VowelFormants.h"

// The rate the coefficients are computed for: sampleRateHz in 1..512000, inverseSampleRate its
// reciprocal (as the plug-in keeps them).
struct FilterRate
{
    float sampleRateHz = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
};

// The cutoff that replaces +inf: the highest sample rate the plug-in takes, past the range of every
// type (the state variable, ladder and one-pole types stop at 0.2 x the rate, Vox at 0.4 x, Comb at
// two samples).
constexpr float kMaxFilterCutoffHz = 512000.0f;

// Sets instance (0..59; any other instance does nothing) to type with cutoffHz, resonance (0..1) and
// distortion (0..1, the vowel position of the Vox type).
// - A NaN cutoff, resonance or distortion is taken as 0; +-inf as its bound (cutoff 0 and
//   kMaxFilterCutoffHz, resonance and distortion 0 and 1). These replaced values are what is stored
//   and compared.
// - When type and the three values all equal the stored ones and the coefficients are not stale,
//   nothing happens.
// - When type differs from the stored type, the instance's state (biquad and Vox histories, ladder
//   stages, state variable and one-pole state, output) is cleared; the comb rings and position are not.
// - Resonance above 0.99 acts as 0.99 and below 0 as 0; the Vox position is limited to 0..1.
// - Codes outside 0..13 (the type parameters reach 14..19) are stored and compute nothing.
// Runs on the audio thread: no allocation, no locks, no system calls.
void updateFilterCoefficients(FilterBank& bank, int instance, int type, float cutoffHz, float resonance,
                              float distortion, const FilterRate& rate, const VowelFormants& vowels);

// Marks every instance's coefficients stale, so that the next update of each recomputes them even
// with unchanged arguments; state and stored arguments stay. Call it on the audio thread after a
// sample-rate change, before the next coefficient updates.
void invalidateFilterCoefficients(FilterBank& bank);
