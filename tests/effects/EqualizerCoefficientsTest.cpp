// The output equaliser's shelves: their gains at chosen frequencies, from the coefficients, against
// the values the shelving formulas give (with their a0 of A + 1.001).

#include "effects/EqualizerCoefficients.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace
{
// |H(e^jw)| in dB of one stage, a0 = 1.
double gainDb(const EqualizerState& eq, int stage, double hz, double rate)
{
    const double w = 2 * M_PI * hz / rate;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    const float* b = eq.eqCoefB[stage];
    const float* a = eq.eqCoefA[stage];
    const std::complex<double> h = (double(b[0]) + double(b[1]) * z1 + double(b[2]) * z2) /
                                   (1.0 + double(a[0]) * z1 + double(a[1]) * z2);
    return 20 * std::log10(std::abs(h));
}

float freqParam(double hz)
{
    return static_cast<float>(std::log2(hz / 20.0) / 10.0);
}
} // namespace

TEST(EqualizerCoefficients, LowShelfAt20HzIsNotTransparentAtZeroDecibels)
{
    EqualizerState eq;
    updateEqCoefficients(eq, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f / 44100.0f);
    EXPECT_NEAR(gainDb(eq, 0, 10, 44100), -35.6, 0.1);
    EXPECT_NEAR(gainDb(eq, 0, 100, 44100), -3.7, 0.1);
    EXPECT_NEAR(gainDb(eq, 0, 1000, 44100), 0.2, 0.1);
    // Both channels get the same coefficients.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(eq.eqCoefB[0][k], eq.eqCoefB[2][k]);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(eq.eqCoefA[1][k], eq.eqCoefA[3][k]);
}

TEST(EqualizerCoefficients, ShelfGainsFollowTheirKnobs)
{
    EqualizerState eq;
    // Low shelf at 640 Hz, 0 dB: below 100 Hz it cuts by about half a decibel.
    updateEqCoefficients(eq, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f / 44100.0f);
    EXPECT_NEAR(gainDb(eq, 0, 50, 44100), -0.5, 0.15);
    // +20 dB with a high f0: the low section's gain approaches A^2 = 10 (+20 dB) at low frequencies.
    updateEqCoefficients(eq, freqParam(8000), 1.0f, 0.5f, 0.5f, 1.0f / 44100.0f);
    EXPECT_NEAR(gainDb(eq, 0, 100, 44100), 20.0, 0.2);
    // High shelf +20 dB at 1 kHz: well above it the gain is +20 dB, well below it about 0.
    updateEqCoefficients(eq, 0.5f, 0.5f, freqParam(1000), 1.0f, 1.0f / 44100.0f);
    EXPECT_NEAR(gainDb(eq, 1, 15000, 44100), 20.0, 0.3);
    EXPECT_NEAR(gainDb(eq, 1, 30, 44100), 0.0, 0.3);
    // -20 dB cuts as much.
    updateEqCoefficients(eq, 0.5f, 0.5f, freqParam(1000), 0.0f, 1.0f / 44100.0f);
    EXPECT_NEAR(gainDb(eq, 1, 15000, 44100), -20.0, 0.3);
}

TEST(EqualizerCoefficients, ShelvesAtTheTopOfTheRangeStayStableAtLowRates)
{
    // 20480 Hz at a 22050 Hz rate lies above half the rate: the shelf is held below it, and its
    // poles stay inside the unit circle (|a2| < 1 and |a1| < 1 + a2).
    for (float rate : {22050.0f, 32000.0f, 44100.0f})
        for (float vol : {0.0f, 0.5f, 1.0f})
        {
            EqualizerState eq;
            updateEqCoefficients(eq, 1.0f, vol, 1.0f, vol, 1.0f / rate);
            for (int stage = 0; stage < kEqStages; ++stage)
            {
                const float a1 = eq.eqCoefA[stage][0], a2 = eq.eqCoefA[stage][1];
                EXPECT_LT(std::fabs(a2), 1.0f) << rate << " " << vol << " " << stage;
                EXPECT_LT(std::fabs(a1), 1.0f + a2) << rate << " " << vol << " " << stage;
            }
        }
}
