// The Low Fi type through a slot: the amplitude grid at a steady input, the hold points of the
// sample-rate reduction, and the cutoff glide with the mod wheel.

#include "EffectRig.h"

#include "effects/types/LowFi.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kLowFi = 7;
constexpr float kLowpassLevel = 1.4142135f; // the filter core's "12dB LP" level

// Bits, Sample Rate, LP Filter, M.Whl > Filter.
std::array<float, 7> lowFiSettings(float bits, float sampleRate, float lowpass = 1.0f, float wheel = 0.5f)
{
    return {bits, sampleRate, lowpass, wheel, 0.0f, 0.0f, 0.0f};
}
} // namespace

TEST(LowFi, SteadyInputsLandOnTheGrid)
{
    // A steady input settles the low-pass at its level times the grid value.
    const struct
    {
        float bits, in, grid;
    } cases[] = {
        {1.0f, 0.74f, 0.5f},
        {1.0f, -0.74f, -0.5f},
        {1.0f, 0.49f, 0.0f},
        {1.0f, -0.49f, 0.0f},
        {0.0f, 0.3f, 39321.0f / 131072},      // 0.29999542
        {0.5f, 0.3f, 153.0f / 512},           // 2^9 steps
        {0.0f, 1e5f, 2147483647.0f / 131072}, // the product saturates
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kLowFi);
        rig->set(lowFiSettings(c.bits, 0.0f));
        float out = 0;
        for (int n = 0; n < 60000; ++n)
            out = rig->wet(c.in, c.in).first;
        const float expected = std::fmax(-10.0f, std::fmin(10.0f, kLowpassLevel * c.grid));
        EXPECT_NEAR(out, expected, 1e-5f + 1e-5f * std::fabs(expected)) << c.bits << " " << c.in;
    }
}

TEST(LowFi, HoldPointsLieOnMultiplesOfThePeriodOfTheCounter)
{
    const struct
    {
        float sampleRate;
        int period;
    } cases[] = {{0.0f, 1}, {0.19f, 1}, {0.2f, 2}, {0.5f, 5}, {0.8f, 16}, {1.0f, 32}};
    for (float rate : {22050.0f, 96000.0f})
        for (const auto& c : cases)
        {
            auto rig = EffectRig::make(kLowFi, rate);
            rig->set(lowFiSettings(0.0f, c.sampleRate));
            ASSERT_EQ(rig->slot.lowFi.lowFiHoldPeriod, c.period) << c.sampleRate;
            // Start away from a multiple, so the first held pair is the construction's 0.
            rig->context.sampleCounter = 1000 * 32 + 3;
            float held = 0;
            for (int n = 0; n < 200; ++n)
            {
                const float x = 0.001f * static_cast<float>(n + 1);
                rig->wet(x, -x);
                if (rig->context.sampleCounter % static_cast<uint32_t>(c.period) == 0)
                    held = x;
                ASSERT_EQ(rig->slot.lowFi.lowFiHeldLeft, held) << c.sampleRate << " " << n;
                ASSERT_EQ(rig->slot.lowFi.lowFiHeldRight, -held);
            }
        }
}

TEST(LowFi, CutoffGlidesTowardItsTarget)
{
    auto rig = EffectRig::make(kLowFi);
    rig->slot.lowFi.lowFiCutoffPosition = 0;
    const float positions[] = {0.1f, 0.19f, 0.271f, 0.3439f};
    for (float expected : positions)
    {
        rig->set(lowFiSettings(0.0f, 0.0f, 1.0f, 0.5f));
        EXPECT_NEAR(rig->slot.lowFi.lowFiCutoffPosition, expected, 1e-6f);
    }
    EXPECT_EQ(rig->filters.filterType[32], 1);
    EXPECT_FLOAT_EQ(rig->filters.lastResonance[32], 0.1f);
    EXPECT_NEAR(rig->filters.lastCutoff[33], 20.0f * std::pow(2.0f, 3.439f), 0.01f);

    // "M.Whl > Filter" 0 with the wheel up: the target is "LP Filter" - 1, held at 0.
    rig->context.modWheelSmoothed = 1.0f;
    for (int run = 0; run < 200; ++run)
        rig->set(lowFiSettings(0.0f, 0.0f, 0.6f, 0.0f));
    EXPECT_NEAR(rig->slot.lowFi.lowFiCutoffPosition, 0.0f, 1e-6f);
    EXPECT_NEAR(rig->filters.lastCutoff[32], 20.0f, 1e-3f);
}
