#pragma once
// Turns one harmonic spectrum of the wave-table bank into its single-cycle wave.

#include "voice/VoiceSynthState.h"

// Builds wave slot kFirstSpectralSlot + spectrum from harmonicAmplitude[spectrum] and
// harmonicPhase[spectrum] (harmonic k at index k - 1; amplitude 0..1, phase a fraction of a cycle).
// The 64 harmonics become bins 1..64 of a 4096-bin spectrum (DC and bins 65..4095 stay 0), each at
// angle (phase - 0.5) * 2 pi, and a radix-2 forward transform makes the cycle:
//   y[j] = sum_k a_k cos(2 pi (ph_k - 0.5) - 2 pi k j / 4096),  slot[j] = peak * y[j] / max|y|,
// where peak is the largest amplitude (0 below 0.0001). The stored cycle's largest magnitude is thus
// the spectrum's largest amplitude; a silent spectrum gives a slot of zeros. A spectrum outside 0..70
// writes nothing; otherwise only that slot and the scratch arrays are written.
void buildSpectralWave(WaveTableBank& bank, SpectralScratch& scratch, int spectrum);
