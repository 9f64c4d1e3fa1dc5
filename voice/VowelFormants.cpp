/*
 * Copies a constant table of formant frequencies into the caller's table, one row per vowel.
 */
#include "voice/VowelFormants.h"

namespace
{
constexpr float kVowelFormantHz[kVowels][4] = {
    {650, 1080, 2650, 2900}, // A
    {400, 1700, 2600, 3200}, // E
    {290, 1870, 2800, 3250}, // I
    {400, 800, 2800, 3000},  // O
    {350, 600, 2700, 2900},  // U
};
} // namespace

void buildVowelFormants(VowelFormants& table)
{
    for (int v = 0; v < kVowels; ++v)
    {
        for (int c = 0; c < 4; ++c)
            table.vowelFormants[v][c] = kVowelFormantHz[v][c];
        // Rows are six wide but hold four formants, so the last two columns are cleared.
        table.vowelFormants[v][4] = 0;
        table.vowelFormants[v][5] = 0;
    }
}
