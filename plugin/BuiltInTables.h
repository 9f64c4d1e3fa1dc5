#pragma once
// Tables computed once per instance and read for its whole life: the Vox filter's vowel formants,
// the effects' LFO sine tables and the basic single-cycle waves of the wave-table bank.

#include "voice/VoiceSynthState.h"

constexpr int kVowels = 5;
constexpr int kSineTableSize = 8192;

struct BuiltInTables
{
    float vowelFormants[kVowels][6]{}; // rows A E I O U; columns 0-3 formant Hz, 4-5 zero
    float sineTable[kSineTableSize]{};         // sin(2 pi i / 8191)
    float unipolarSineTable[kSineTableSize]{}; // 0.5 sin(2 pi i / 8191) + 0.5
};

// Fills the vowel formant rows.
void buildVowelFormants(BuiltInTables& tables);
// Fills both sine tables.
void buildSineTables(BuiltInTables& tables);
// Fills wave slots 0-13 and 99 (sine, saw, square, triangle, three rippled waves, the noise
// placeholders and the six half-and-half mixes); leaves every other slot untouched.
void buildBasicWaves(WaveTableBank& bank);
