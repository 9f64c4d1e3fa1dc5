/*
 * Computes the biquad coefficients of a low and a high shelf and stores them already divided by
 * a0, so the per-sample step needs no division. shelfFrom turns one band's two controls into the
 * terms both shelf types share, the update function combines these into the shelf polynomials, and
 * store writes them for one stage. The polynomials are worked out in double and narrowed to float
 * at the end.
 */
#include "effects/EqualizerCoefficients.h"

#include <cmath>
#include <initializer_list>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHighestShelfRatio = 0.49; // f0 / rate: at and above a half the shelves are unstable

struct Shelf
{
    double a; // 10^(dB / 40)
    double cosW, sinW, beta;
};

Shelf shelfFrom(float freqParam, float volParam, float inverseSampleRate)
{
    float f0 = static_cast<float>(20.0 * std::pow(2.0, 10.0 * static_cast<double>(freqParam)));
    const double rate = 1.0 / static_cast<double>(inverseSampleRate);
    // The control reaches 20480 Hz at 1, so the limit matters at rates below about 41.8 kHz: at
    // 32000 Hz f0 stops at 15680 Hz.
    if (f0 > kHighestShelfRatio * rate)
        f0 = static_cast<float>(kHighestShelfRatio * rate);
    const double gainDb = 40.0 * static_cast<double>(volParam) - 20.0;
    Shelf s;
    // A is the square root of the shelf's linear gain, hence the divisor 40: volParam 1 gives 20
    // dB and A of about 3.16, 0.5 gives 0 dB and A = 1.
    s.a = std::pow(10.0, gainDb / 40.0);
    const double w0 = static_cast<double>(f0) * kTwoPi * static_cast<double>(inverseSampleRate);
    s.cosW = std::cos(w0);
    s.sinW = std::sin(w0);
    s.beta = std::sqrt(s.a + s.a);
    return s;
}

void store(EqualizerState& eq, int stage, double a0, double b0, double b1, double b2, double a1, double a2)
{
    const double e = static_cast<double>(kAntiDenormal);
    eq.eqCoefB[stage][0] = static_cast<float>(b0 / a0 + e);
    eq.eqCoefB[stage][1] = static_cast<float>(b1 / a0 + e);
    eq.eqCoefB[stage][2] = static_cast<float>(b2 / a0 + e);
    eq.eqCoefA[stage][0] = static_cast<float>(a1 / a0 + e);
    eq.eqCoefA[stage][1] = static_cast<float>(a2 / a0 + e);
}
} // namespace

void updateEqCoefficients(EqualizerState& eq, float lowFreqParam, float lowVolParam, float highFreqParam,
                          float highVolParam, float inverseSampleRate)
{
    {
        const Shelf s = shelfFrom(lowFreqParam, lowVolParam, inverseSampleRate);
        const double A = s.a, c = s.cosW, bs = s.beta * s.sinW;
        const double a0 = (A + 1.001) + (A - 1) * c + bs;
        const double b0 = A * ((A + 1) - (A - 1) * c + bs);
        const double b1 = 2 * A * ((A - 1) - (A + 1) * c);
        const double b2 = A * ((A + 1) - (A - 1) * c - bs);
        const double a1 = -2 * ((A - 1) + (A + 1) * c);
        const double a2 = (A + 1) + (A - 1) * c - bs;
        // Left and right take the same coefficients, so both channels get the same response.
        for (int stage : {0, 2})
            store(eq, stage, a0, b0, b1, b2, a1, a2);
    }
    {
        const Shelf s = shelfFrom(highFreqParam, highVolParam, inverseSampleRate);
        const double A = s.a, c = s.cosW, bs = s.beta * s.sinW;
        const double a0 = (A + 1.001) - (A - 1) * c + bs;
        const double b0 = A * ((A + 1) + (A - 1) * c + bs);
        const double b1 = -2 * A * ((A - 1) + (A + 1) * c);
        const double b2 = A * ((A + 1) + (A - 1) * c - bs);
        const double a1 = 2 * ((A - 1) - (A + 1) * c);
        const double a2 = (A + 1) - (A - 1) * c - bs;
        for (int stage : {1, 3})
            store(eq, stage, a0, b0, b1, b2, a1, a2);
    }
}
