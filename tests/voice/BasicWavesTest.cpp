/*
 * Builds the vowel and wave tables afresh for each test and compares chosen entries with fixed
 * numbers or with other slots of the same bank.
 */
#include "voice/BasicWaves.h"
#include "voice/VowelFormants.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct Tables
{
    VowelFormants vowels;
    // Tables has its own constructor, so make_unique does not zero this first; the zeros tested
    // below must come from WaveTableBank or buildBasicWaves.
    WaveTableBank bank;
    Tables()
    {
        buildVowelFormants(vowels);
        buildBasicWaves(bank);
    }
};
} // namespace

TEST(BuiltInTables, VowelFormantRows)
{
    auto t = std::make_unique<Tables>();
    const float expected[5][6] = {{650, 1080, 2650, 2900, 0, 0},
                                  {400, 1700, 2600, 3200, 0, 0},
                                  {290, 1870, 2800, 3250, 0, 0},
                                  {400, 800, 2800, 3000, 0, 0},
                                  {350, 600, 2700, 2900, 0, 0}};
    for (int v = 0; v < 5; ++v)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(t->vowels.vowelFormants[v][c], expected[v][c]) << v << "," << c;
}

TEST(BuiltInTables, BasicWaves)
{
    auto t = std::make_unique<Tables>();
    const auto& w = t->bank.waveTables;
    EXPECT_EQ(w[1][0], -1.0f);
    EXPECT_EQ(w[1][4095], 1.0f);
    EXPECT_EQ(w[2][2047], -1.0f);
    EXPECT_EQ(w[2][2048], 1.0f);
    EXPECT_EQ(w[3][0], -1.0f);
    EXPECT_EQ(w[3][4095], -1.0f);
    EXPECT_NEAR(w[3][2047], 1.0f, 1e-3f);
    EXPECT_NEAR(w[0][1024], 1.0f, 1e-5f);
    // The rippled waves start at their low point scaled by the ripple: 2 * 0.5 * shape - 1.
    EXPECT_FLOAT_EQ(w[4][0], 0.0f);
    // The shape starts at 0 here, giving 0 - 1; in slots 4 and 6 it starts at 1, giving 1 - 1 = 0.
    EXPECT_FLOAT_EQ(w[5][0], -1.0f);
    EXPECT_FLOAT_EQ(w[6][0], 0.0f);
    // Mixed waves: first halves of two sources at double speed.
    EXPECT_EQ(w[8][2047], w[0][4094]);
    // Index 2048 + k reads sample 2k of the second source, so this is w[1][0] and the next line's
    // k = 100 reads w[1][200].
    EXPECT_EQ(w[8][2048], -1.0f);
    EXPECT_EQ(w[8][2048 + 100], w[1][200]);
    EXPECT_EQ(w[13][10], w[2][20]);
    EXPECT_EQ(w[13][2048 + 10], w[4][20]);
    EXPECT_EQ(w[11][3000], w[2][2 * (3000 - 2048)]);
    for (int slot : {7, 99})
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ(w[slot][i], 0.0f);
    // A stride of 97 checks 43 samples in each slot.
    for (int slot = 14; slot < 99; ++slot)
        for (int i = 0; i < 4096; i += 97)
            ASSERT_EQ(w[slot][i], 0.0f) << slot; // spectral and unused slots are not touched
}
