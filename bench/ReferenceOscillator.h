#pragma once
// The unit the voice renderer's cost is stated in: one scalar sine-table oscillator step
// (phase += increment; out += table[phase >> 20] x level over a 4096-entry float table), compiled
// without vectorisation in its own file.

#include <cstdint>

// Runs steps oscillator steps and returns the sum, so that nothing is optimised away.
float runReferenceOscillator(const float* table, uint32_t increment, float level, int steps);
