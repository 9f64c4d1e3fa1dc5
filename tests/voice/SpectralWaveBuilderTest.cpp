/*
 * Checks buildSpectralWave, which turns 64 harmonic amplitudes and phases into one wave table of
 * the bank. Each test fills a spectrum's harmonics in a fresh Builder, builds it, and reads the
 * slot through the returned pointer. The expected samples come from quarter-period values, from a
 * direct cosine sum, or from the silence rule. The tests also pin the output level: a slot's
 * largest magnitude equals the spectrum's largest harmonic amplitude.
 */
#include "voice/SpectralWaveBuilder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace
{
struct Builder
{
    std::unique_ptr<WaveTableBank> bank = std::make_unique<WaveTableBank>();
    std::unique_ptr<SpectralScratch> scratch = std::make_unique<SpectralScratch>();

    // The pointer refers into the bank, so it lasts only as long as this Builder, and building the
    // same spectrum again changes what it shows.
    const float* build(int spectrum)
    {
        buildSpectralWave(*bank, *scratch, spectrum);
        return bank->waveTables[kFirstSpectralSlot + spectrum];
    }
};

// peak * y[j] / max|y| with y[j] = sum_k a_k cos(2 pi (ph_k - 0.5) - 2 pi k j / 4096).
std::vector<double> closedForm(const float* amplitude, const float* phase)
{
    std::vector<double> y(kWaveLength);
    double largest = 0;
    double peak = 0;
    for (int j = 0; j < kWaveLength; ++j)
    {
        for (int k = 1; k <= 64; ++k)
            y[j] += amplitude[k - 1] * std::cos(2 * std::numbers::pi * (phase[k - 1] - 0.5) -
                                                2 * std::numbers::pi * k * j / 4096.0);
        largest = std::max(largest, std::fabs(y[j]));
    }
    for (int k = 0; k < 64; ++k)
        peak = std::max(peak, static_cast<double>(amplitude[k]));
    for (double& v : y)
        v = v * peak / largest;
    return y;
}
} // namespace

TEST(SpectralWaveBuilder, SingleHarmonicPhases)
{
    // Phase 0 starts a negative cosine, 0.5 a cosine, 0.75 a sine, 0.25 a negative sine.
    struct Case
    {
        float phase;
        float at0, at1024, at2048, at3072;
    };
    // With phase 0.75 the sum is cos(pi/2 - x) = sin x, so samples 0, 1024, 2048 and 3072, a
    // quarter period apart, read 0, 1, 0, -1. Phase 1 must match phase 0, a whole turn away.
    const Case cases[] = {{0.0f, -1, 0, 1, 0},
                          {0.5f, 1, 0, -1, 0},
                          {0.75f, 0, 1, 0, -1},
                          {0.25f, 0, -1, 0, 1},
                          {1.0f, -1, 0, 1, 0}};
    Builder b;
    for (const auto& c : cases)
    {
        // Only the first harmonic is set, so the peak is its own amplitude. Each case rebuilds the
        // same slot, so leftovers from the previous phase would show.
        b.bank->harmonicAmplitude[3][0] = 0.995455384254456f;
        b.bank->harmonicPhase[3][0] = c.phase;
        const float* slot = b.build(3);
        const float a = 0.995455384254456f;
        EXPECT_NEAR(slot[0], c.at0 * a, 2e-6) << c.phase;
        EXPECT_NEAR(slot[1024], c.at1024 * a, 2e-6) << c.phase;
        EXPECT_NEAR(slot[2048], c.at2048 * a, 2e-6) << c.phase;
        EXPECT_NEAR(slot[3072], c.at3072 * a, 2e-6) << c.phase;
    }
}

TEST(SpectralWaveBuilder, MatchesTheClosedFormForRichSpectra)
{
    Builder b;
    // A saw with rising phases, and a sparse spectrum with scattered phases and a low peak.
    for (int k = 1; k <= 64; ++k)
    {
        b.bank->harmonicAmplitude[0][k - 1] = 1.0f / k;
        b.bank->harmonicPhase[0][k - 1] = 0.75f + 0.031f * (k - 1) / 63.0f;
        b.bank->harmonicAmplitude[70][k - 1] = k % 7 == 3 ? 0.35f * std::fmod(k * 0.618f, 1.0f) : 0.0f;
        b.bank->harmonicPhase[70][k - 1] = std::fmod(k * 0.377f, 1.0f);
    }
    for (int s : {0, 70})
    {
        const float* slot = b.build(s);
        const auto expected = closedForm(b.bank->harmonicAmplitude[s], b.bank->harmonicPhase[s]);
        float largest = 0;
        for (int j = 0; j < kWaveLength; ++j)
        {
            ASSERT_NEAR(slot[j], expected[j], 2e-5) << s << " sample " << j;
            largest = std::max(largest, std::fabs(slot[j]));
        }
        const float* amplitude = b.bank->harmonicAmplitude[s];
        // The sample check allows 2e-5, while this holds the peak to float rounding.
        EXPECT_FLOAT_EQ(largest, *std::max_element(amplitude, amplitude + 64));
    }
}

TEST(SpectralWaveBuilder, SilentSpectraGiveSilentSlotsAndOnlyTheirSlotIsWritten)
{
    Builder b;
    // A nonzero fill tells a slot written with zeros from one left alone.
    for (auto& slot : b.bank->waveTables)
        for (float& v : slot)
            v = 7.0f;
    // All zero, and all below the 0.0001 floor.
    for (int k = 0; k < 64; ++k)
        b.bank->harmonicAmplitude[2][k] = 0.00009f;
    for (int s : {1, 2})
    {
        const float* slot = b.build(s);
        for (int j = 0; j < kWaveLength; ++j)
            ASSERT_EQ(slot[j], 0.0f) << s;
    }
    for (int i = 0; i < kWaveSlots; ++i)
    {
        if (i == kFirstSpectralSlot + 1 || i == kFirstSpectralSlot + 2)
            continue;
        ASSERT_EQ(b.bank->waveTables[i][100], 7.0f) << i;
    }
}
