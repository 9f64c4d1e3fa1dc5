#include "support/PluginSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// A block of no samples: the block head alone, where a pending rate takes effect.
void emptyBlock(SynthPlugin& plugin)
{
    plugin.processReplacing(nullptr, nullptr, 0);
}
} // namespace

TEST(SampleRate, ClampedAndReciprocals)
{
    const struct
    {
        float given;
        float kept;
    } cases[] = {
        {48000, 48000},
        {0.5f, 44100},
        {0, 44100},
        {-3, 44100},
        {1, 1},
        {1000000, 512000},
        {512000, 512000},
        {std::numeric_limits<float>::quiet_NaN(), 44100},
        {std::numeric_limits<float>::infinity(), 44100},
        {-std::numeric_limits<float>::infinity(), 44100},
    };
    auto plugin = testing_support::makePlugin();
    for (const auto& c : cases)
    {
        plugin->setSampleRate(c.given);
        emptyBlock(*plugin);
        EXPECT_EQ(plugin->timing.sampleRateHz, c.kept) << c.given;
        EXPECT_EQ(plugin->timing.inverseSampleRate, 1.0f / c.kept);
        EXPECT_EQ(plugin->timing.rateScale110, 110.0f / c.kept);
        EXPECT_EQ(plugin->reverbUnits.sampleRate, c.kept);
    }
    EXPECT_EQ(plugin->getSampleRate(), 44100); // the SDK's own copy is not updated
}

TEST(SampleRate, TakesEffectAtTheNextBlockAndTheLastRateSetCounts)
{
    auto plugin = testing_support::makePlugin();
    plugin->setSampleRate(96000);
    plugin->setSampleRate(48000);
    EXPECT_EQ(plugin->timing.sampleRateHz, 44100);
    EXPECT_EQ(plugin->reverbUnits.combsLeft[0][0].length, 1116);
    testing_support::render(*plugin, 1);
    EXPECT_EQ(plugin->timing.sampleRateHz, 48000);
    EXPECT_EQ(plugin->reverbUnits.combsLeft[0][0].length, 1215);
}

TEST(SampleRate, ReverbUnitsAreSetUpOncePerRateInTheirFixedBuffers)
{
    auto plugin = testing_support::makePlugin();
    ReverbUnits& units = plugin->reverbUnits;
    // Constructed at 44100: the tunings as they stand, the right channel 23 samples longer.
    EXPECT_EQ(units.combsLeft[0][0].length, 1116);
    EXPECT_EQ(units.combsRight[1][9].length, 1046 + 23);
    EXPECT_EQ(units.allpassesLeft[1][3].length, 225);
    EXPECT_NEAR(units.combsLeft[0][0].feedback, std::log10(11.0) * 0.249579 + 0.65, 1e-6);
    EXPECT_FLOAT_EQ(units.combsRight[1][4].damp1, 0.275f);
    EXPECT_FLOAT_EQ(units.combsRight[1][4].damp2, 0.725f);

    plugin->setSampleRate(48000);
    emptyBlock(*plugin);
    EXPECT_EQ(units.combsLeft[0][0].length, 1215);
    units.combsLeft[0][0].buffer[7] = 0.5f;
    units.allpassesRight[1][2].buffer[3] = 0.25f;
    // The same rate again sets nothing up: the contents stay.
    plugin->setSampleRate(48000);
    emptyBlock(*plugin);
    EXPECT_EQ(units.combsLeft[0][0].buffer[7], 0.5f);
    EXPECT_EQ(units.allpassesRight[1][2].buffer[3], 0.25f);
    // A new rate clears the tails; the room size and damping survive it.
    plugin->setSampleRate(96000);
    emptyBlock(*plugin);
    EXPECT_EQ(units.combsLeft[0][0].buffer[7], 0.0f);
    EXPECT_EQ(units.allpassesRight[1][2].buffer[3], 0.0f);
    EXPECT_FLOAT_EQ(units.combsRight[1][4].damp1, 0.275f);
    // At the highest rate every length fits its buffer, the longest comb exactly.
    plugin->setSampleRate(512000);
    emptyBlock(*plugin);
    EXPECT_EQ(units.combsRight[0][8].length, kReverbCombCapacity);
    EXPECT_EQ(units.allpassesRight[0][0].length, kReverbAllpassCapacity);
    // At 1 Hz no length is 0.
    plugin->setSampleRate(1);
    emptyBlock(*plugin);
    for (int u = 0; u < kReverbUnits; ++u)
        for (int i = 0; i < kReverbAllpasses; ++i)
            EXPECT_GE(units.allpassesLeft[u][i].length, 1);
}
