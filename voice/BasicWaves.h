#pragma once
// The basic single-cycle waves of the wave-table bank, computed once per instance.

#include "voice/VoiceSynthState.h"

// Fills wave slots 0-13 and 99 (sine, saw, square, triangle, three rippled waves, the noise
// placeholders and the six half-and-half mixes); leaves every other slot untouched.
void buildBasicWaves(WaveTableBank& bank);
