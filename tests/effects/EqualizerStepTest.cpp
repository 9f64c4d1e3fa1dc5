// The output equaliser's per-sample step on tones: its low section's gains measured on the signal,
// with the history slots rotating as the render loop rotates them.

#include "effects/EqualizerCoefficients.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The gain in dB of stage alone (0 the left low shelf, 1 the left high shelf) for a tone of hz, or
// for a steady input at hz 0, after a second of settling.
double measuredGainDb(const EqualizerState& coefficients, int stage, double hz, double rate)
{
    EqualizerState eq = coefficients;
    static constexpr int next[3] = {1, 2, 0}, current[3] = {2, 1, 0}, previous[3] = {0, 2, 1},
                         older[3] = {1, 0, 2};
    int rotation = 0;
    const int settle = static_cast<int>(2 * rate);
    const int measure = static_cast<int>(2 * rate);
    double in = 0, out = 0;
    for (int n = 0; n < settle + measure; ++n)
    {
        rotation = next[rotation];
        const double phase = 2 * M_PI * hz / rate * n;
        const float x = hz > 0 ? static_cast<float>(0.25 * std::sin(phase)) : 0.25f;
        const float y = runEqStage(eq, stage, x, current[rotation], previous[rotation], older[rotation]);
        if (n >= settle)
        {
            in += static_cast<double>(x) * x;
            out += static_cast<double>(y) * y;
        }
    }
    return 10 * std::log10(out / in);
}

float freqParam(double hz)
{
    return static_cast<float>(std::log2(hz / 20.0) / 10.0);
}
} // namespace

TEST(EqualizerStep, LowSectionGainsOnTones)
{
    const struct
    {
        float lowFreq, lowVol;
        double hz, gainDb, tolerance;
    } cases[] = {
        // 20 Hz at 0 dB: not transparent, for the a0 of A + 1.001.
        {0.0f, 0.5f, 10, -35.6, 0.15},
        {0.0f, 0.5f, 100, -3.7, 0.1},
        {0.0f, 0.5f, 1000, 0.2, 0.1},
        // 640 Hz at 0 dB: about half a decibel of cut below 100 Hz.
        {0.5f, 0.5f, 50, -0.5, 0.15},
        // +20 dB with f0 at the top (held at 0.49 of the rate): about x10 at 0 Hz.
        {1.0f, 1.0f, 0, 20.0, 0.05},
        {freqParam(8000), 1.0f, 0, 20.0, 0.05},
    };
    for (const auto& c : cases)
    {
        EqualizerState eq;
        updateEqCoefficients(eq, c.lowFreq, c.lowVol, 0.5f, 0.5f, 1.0f / 44100.0f);
        EXPECT_NEAR(measuredGainDb(eq, 0, c.hz, 44100), c.gainDb, c.tolerance) << c.lowFreq << " " << c.hz;
    }
}

TEST(EqualizerStep, ShelvesAtTheTopOfTheRangeStayBoundedAtEveryRate)
{
    for (float rate : {22050.0f, 32000.0f, 44100.0f, 192000.0f})
        for (float vol : {0.0f, 1.0f})
        {
            EqualizerState eq;
            updateEqCoefficients(eq, 1.0f, vol, 1.0f, vol, 1.0f / rate);
            for (int stage = 0; stage < 2; ++stage)
            {
                const double gain = measuredGainDb(eq, stage, rate * 0.23, rate);
                EXPECT_TRUE(std::isfinite(gain)) << rate << " " << vol << " " << stage;
                EXPECT_LT(gain, 21.0) << rate << " " << vol << " " << stage;
            }
        }
}

TEST(EqualizerStep, TheStepRunsEachChannelThroughItsLowThenHighShelf)
{
    EqualizerState step, stages;
    updateEqCoefficients(step, 0.3f, 0.8f, 0.7f, 0.2f, 1.0f / 48000.0f);
    stages = step;
    static constexpr int next[3] = {1, 2, 0}, current[3] = {2, 1, 0}, previous[3] = {0, 2, 1},
                         older[3] = {1, 0, 2};
    int rotation = 0;
    for (int n = 0; n < 500; ++n)
    {
        rotation = next[rotation];
        const int c = current[rotation], p = previous[rotation], o = older[rotation];
        float left = std::sin(0.01f * n), right = n % 7 == 0 ? 0.5f : -0.1f;
        const float expectedLeft = runEqStage(stages, 1, runEqStage(stages, 0, left, c, p, o), c, p, o);
        const float expectedRight = runEqStage(stages, 3, runEqStage(stages, 2, right, c, p, o), c, p, o);
        runEqualizerStep(step, left, right, c, p, o);
        ASSERT_EQ(left, expectedLeft) << n;
        ASSERT_EQ(right, expectedRight) << n;
    }
}
