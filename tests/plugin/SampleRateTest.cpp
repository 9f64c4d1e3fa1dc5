#include "support/PluginSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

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
        EXPECT_EQ(plugin->timing.sampleRateHz, c.kept) << c.given;
        EXPECT_EQ(plugin->timing.inverseSampleRate, 1.0f / c.kept);
        EXPECT_EQ(plugin->timing.rateScale110, 110.0f / c.kept);
        EXPECT_EQ(plugin->reverbUnits.sampleRate, c.kept);
    }
    EXPECT_EQ(plugin->getSampleRate(), 44100); // the SDK's own copy is not updated
}

TEST(SampleRate, ReverbBuffersMadeOncePerRate)
{
    auto plugin = testing_support::makePlugin();
    // Constructed at 44100: the tunings as they stand, the right channel 23 samples longer.
    EXPECT_EQ(plugin->reverbUnits.combsLeft[0][0].length, 1116);
    EXPECT_EQ(plugin->reverbUnits.combsRight[1][9].length, 1046 + 23);
    EXPECT_EQ(plugin->reverbUnits.allpassesLeft[1][3].length, 225);
    EXPECT_NEAR(plugin->reverbUnits.combsLeft[0][0].feedback, std::log10(11.0) * 0.249579 + 0.65, 1e-6);
    EXPECT_FLOAT_EQ(plugin->reverbUnits.combsRight[1][4].damp1, 0.275f);
    EXPECT_FLOAT_EQ(plugin->reverbUnits.combsRight[1][4].damp2, 0.725f);

    plugin->setSampleRate(48000);
    const float* first = plugin->reverbUnits.combsLeft[0][0].buffer.get();
    EXPECT_EQ(plugin->reverbUnits.combsLeft[0][0].length, std::lround(1116 * 48000.0 / 44100.0));
    plugin->setSampleRate(48000);
    EXPECT_EQ(plugin->reverbUnits.combsLeft[0][0].buffer.get(), first); // unchanged rate: not remade
}
