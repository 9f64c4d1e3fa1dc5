// When the output equaliser's coefficients are computed: at construction, at a program change (by
// the audio thread's reset at its next block) and at a new sample rate (at the next block), always
// from the current "Low Freq", "Low Vol", "High Freq" and "High Vol".

#include "support/PluginSupport.h"

#include "effects/EqualizerCoefficients.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
EqualizerState expectedCoefficients(const SynthPlugin& plugin, float rate)
{
    const float* p = plugin.parameters.params;
    EqualizerState eq;
    updateEqCoefficients(eq, p[kLowFreqParam], p[kLowVolParam], p[kHighFreqParam], p[kHighVolParam],
                         1.0f / rate);
    return eq;
}

bool sameCoefficients(const EqualizerState& a, const EqualizerState& b)
{
    return std::memcmp(a.eqCoefB, b.eqCoefB, sizeof a.eqCoefB) == 0 &&
           std::memcmp(a.eqCoefA, b.eqCoefA, sizeof a.eqCoefA) == 0;
}
} // namespace

TEST(EqualizerWiring, CoefficientsExistFromConstruction)
{
    auto plugin = testing_support::makePlugin();
    EXPECT_TRUE(sameCoefficients(plugin->fx.eq, expectedCoefficients(*plugin, 44100)));
    EXPECT_NE(plugin->fx.eq.eqCoefB[0][0], 0.0f);
}

TEST(EqualizerWiring, AProgramChangeSetsThemAtTheNextBlock)
{
    auto plugin = testing_support::makePlugin();
    float* record = plugin->parameters.programs[3].values;
    record[kLowFreqParam] = 0.2f;
    record[kLowVolParam] = 0.9f;
    record[kHighFreqParam] = 0.7f;
    record[kHighVolParam] = 0.1f;
    const EqualizerState before = plugin->fx.eq;
    plugin->setProgram(3); // not on the audio thread: the reset waits for the next block
    EXPECT_TRUE(sameCoefficients(plugin->fx.eq, before));
    testing_support::render(*plugin, 1);
    EXPECT_TRUE(sameCoefficients(plugin->fx.eq, expectedCoefficients(*plugin, 44100)));
    EXPECT_FALSE(sameCoefficients(plugin->fx.eq, before));
}

TEST(EqualizerWiring, ANewSampleRateSetsThemAtTheNextBlock)
{
    auto plugin = testing_support::makePlugin();
    plugin->setParameter(kLowFreqParam, 0.6f);
    plugin->setParameter(kHighFreqParam, 0.95f);
    for (float rate : {96000.0f, 22050.0f, 512000.0f})
    {
        const EqualizerState before = plugin->fx.eq;
        plugin->setSampleRate(rate);
        EXPECT_TRUE(sameCoefficients(plugin->fx.eq, before)) << rate;
        testing_support::render(*plugin, 1);
        EXPECT_TRUE(sameCoefficients(plugin->fx.eq, expectedCoefficients(*plugin, rate))) << rate;
    }
}
