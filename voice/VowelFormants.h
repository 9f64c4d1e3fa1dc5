#pragma once
// The Vox filter's vowel formants: four formant frequencies per vowel, computed once per instance.

constexpr int kVowels = 5;

struct VowelFormants
{
    float vowelFormants[kVowels][6]{}; // rows A E I O U; columns 0-3 formant Hz, 4-5 zero
};

// Fills the vowel formant rows.
void buildVowelFormants(VowelFormants& table);
