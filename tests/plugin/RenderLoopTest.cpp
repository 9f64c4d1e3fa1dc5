// The render loop's own arithmetic: the block tempo, the history slot rotation, the sample counter
// across blocks, the equaliser stage and the soft clipper.

#include "support/PluginSupport.h"

#include "effects/OutputStage.h"
#include "engine/BlockTempo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::render;

TEST(RenderLoop, BlockTempoFollowsModeRatioAndLimits)
{
    struct Case
    {
        float tempoParam, tempoMode, hostTempo, expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 120.0f, 20.0f}, // internal: p78 x 200 + 20
        {1.0f, 1.0f, 120.0f, 220.0f},
        {0.5f, 0.5f, 0.0f, 120.0f},   // at 0.5 the host tempo is used, but there is none
        {0.0f, 0.0f, 120.0f, 30.0f},  // ratio 1/4
        {0.5f, 0.0f, 120.0f, 120.0f}, // int(0.5 x 8.99) = 4: ratio 1
        {1.0f, 0.0f, 300.0f, 400.0f}, // ratio 4 gives 1200, limited to 400
        {0.0f, 0.0f, 2.0f, 1.0f},     // ratio 1/4 gives 0.5, limited to 1
        {0.3f, 0.0f, 90.0f, 45.0f},   // int(0.3 x 8.99) = 2: ratio 1/2
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(blockTempo(c.tempoParam, c.tempoMode, c.hostTempo), c.expected)
            << c.tempoParam << " " << c.tempoMode << " " << c.hostTempo;
}

TEST(RenderLoop, SoftClipperValues)
{
    struct Case
    {
        float in, expected;
    };
    const Case cases[] = {
        {0.0f, 1e-15f}, {0.5f, 0.625f + 1e-15f}, {-0.5f, -0.625f - 1e-15f}, {1.0f, 1.0f + 1e-15f},
        {1.5f, 1.0f},   {-2.0f, -1.0f},          {-1.0f, -1.0f - 1e-15f},   {0.25f, 0.34375f + 1e-15f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(softClip(c.in), c.expected) << c.in;
    // Slope 1.5 at 0 and continuity at +-1.
    EXPECT_NEAR(softClip(1e-4f) / 1e-4f, 1.5f, 1e-3f);
    EXPECT_NEAR(softClip(0.9999f), 1.0f, 1e-4f);
}

TEST(RenderLoop, EqualiserStageIsTheDirectFormBiquadOnTheSharedSlots)
{
    EqualizerState eq;
    const float b[3] = {0.5f, 0.25f, 0.125f}, a[2] = {-0.5f, 0.25f};
    for (int k = 0; k < 3; ++k)
        eq.eqCoefB[1][k] = b[k];
    eq.eqCoefA[1][0] = a[0];
    eq.eqCoefA[1][1] = a[1];
    // The reference keeps its own last two inputs and outputs; the stage reads them from the slots
    // the render loop rotates: current 1, 0, 2, 1, ..., previous and older one and two samples back.
    const int rotation[3] = {1, 0, 2};
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int s = 0; s < 40; ++s)
    {
        const float input = std::sin(0.3f * s);
        const float x0 = input + 1e-15f;
        const float y0 = b[0] * x0 + 1e-15f + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        const int current = rotation[s % 3], previous = rotation[(s + 2) % 3], older = rotation[(s + 1) % 3];
        ASSERT_EQ(runEqStage(eq, 1, input, current, previous, older), y0) << s;
        x2 = x1, x1 = x0, y2 = y1, y1 = y0;
    }
    // The other stages were not touched.
    EXPECT_EQ(eq.eqHistoryY[0][0], 0.0f);
    EXPECT_EQ(eq.eqHistoryX[2][1], 0.0f);
}

TEST(RenderLoop, HistorySlotsRotateOncePerSample)
{
    auto plugin = testing_support::makePlugin();
    int previousCurrent = -1, olderCurrent = -1;
    const int expectedCurrent[6] = {1, 0, 2, 1, 0, 2};
    for (int s = 0; s < 6; ++s)
    {
        render(*plugin, 1);
        EXPECT_EQ(plugin->voices.historyCurrent, expectedCurrent[s]) << s;
        if (previousCurrent >= 0)
        {
            EXPECT_EQ(plugin->voices.historyPrevious, previousCurrent) << s;
        }
        if (olderCurrent >= 0)
        {
            EXPECT_EQ(plugin->voices.historyOlder, olderCurrent) << s;
        }
        olderCurrent = previousCurrent;
        previousCurrent = plugin->voices.historyCurrent;
    }
}

TEST(RenderLoop, AnEmptyBlockCountsNothingButDecidesTheTempo)
{
    auto plugin = testing_support::makePlugin();
    render(*plugin, 100);
    EXPECT_EQ(plugin->timing.sampleCounter, 100u);
    const uint32_t voiceCounter = plugin->timing.voiceCounter[0];

    plugin->setParameter(1397, 1.0f); // internal tempo
    plugin->setParameter(78, 1.0f);
    render(*plugin, 0);
    EXPECT_EQ(plugin->timing.sampleCounter, 100u);
    EXPECT_EQ(plugin->timing.voiceCounter[0], voiceCounter);
    EXPECT_FLOAT_EQ(plugin->timing.tempo, 220.0f);
    EXPECT_FLOAT_EQ(plugin->timing.rateOverTempo, 44100.0f / 220.0f);
}

TEST(RenderLoop, SampleCounterWrapsWithoutLosingTheTickGrid)
{
    auto plugin = testing_support::makePlugin();
    plugin->timing.sampleCounter = 0xFFFFFFF0u;
    render(*plugin, 32);
    EXPECT_EQ(plugin->timing.sampleCounter, 16u);
}

TEST(RenderLoop, OnlyVoicesBelowTheVoiceCountAreCounted)
{
    auto plugin = testing_support::makePlugin();
    const int count = plugin->notes.voiceCount;
    ASSERT_GT(count, 0);
    ASSERT_LT(count, 16);
    render(*plugin, 10);
    EXPECT_EQ(plugin->timing.voiceCounter[count - 1], 10u);
    EXPECT_EQ(plugin->timing.voiceCounter[count], 0u);
}
