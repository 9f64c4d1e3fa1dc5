#pragma once
// The filter types worked out in double precision from their written formulas: the coefficients that
// a coefficient update should store, and the small-signal transfer function H(z) of each linear type
// (the 1e-15 terms, the limits and the soft saturations left out, as they do not act on small
// signals). The tests hold the bank against these.

#include <algorithm>
#include <cmath>
#include <complex>

namespace filtertest
{
using Complex = std::complex<double>;

constexpr double kModelPi = 3.14159265358979323846;
const double kModelSqrt2 = 1.4142135;

// (C + 0.001) / rate, at most 0.2, then at least 50 / rate.
inline double modelCutoff(double cutoffHz, double sampleRateHz)
{
    return std::max(std::min((cutoffHz + 0.001) / sampleRateHz, 0.2), 50.0 / sampleRateHz);
}

inline double modelResonance(double resonance)
{
    return std::clamp(resonance, 0.0, 0.99);
}

struct StateVariableModel
{
    double f;
    double q;
};

inline StateVariableModel stateVariableModel(double fc, double r)
{
    return {2.0 * std::sin(kModelPi * fc), 1.0 - r};
}

struct BiquadModel
{
    double b0, b1, b2, a1, a2;
};

inline BiquadModel lowPass24Model(double fc)
{
    const double s = std::sin(kModelPi * fc), c = std::cos(kModelPi * fc);
    const double k = c / (s + 0.0015);
    const double a0 = 1.0 / (2.828427 * k + 1.001 + k * k);
    return {a0, 2.0 * a0, a0, 2.0 * (1.0 - k * k) * a0, (1.0 - 2.828427 * k + k * k) * a0};
}

inline BiquadModel highPass24Model(double fc)
{
    const double s = std::sin(kModelPi * fc), c = std::cos(kModelPi * fc);
    const double k = s / std::fabs(c + 0.0015);
    const double a0 = 1.0 / (2.828427 * k + 1.0001 + k * k);
    return {a0, -2.0 * a0, a0, 2.0 * (k * k - 1.0) * a0, (1.0 - 2.828427 * k + k * k) * a0};
}

struct LadderModel
{
    double p;
    double k;
    double feedback;
};

inline LadderModel ladderModel(double fc, double r)
{
    const double f = 2.0 * fc, q = 1.0 - f, p = f * q + f;
    return {p, 2.0 * p - 1.0, r * (0.5 * q * (f + 5.6 * q * q) + 1.0)};
}

struct VoxModel
{
    double formant[4]; // fraction of the rate
    double b0[4], a1[4], a2[4];
};

inline VoxModel voxModel(const float (&rows)[5][6], double cutoffHz, double sampleRateHz, double r,
                         double vowel)
{
    VoxModel m{};
    const double x = std::clamp(vowel, 0.0, 1.0) * 4.99;
    const int a = static_cast<int>(x);
    const int b = a + 1 > 4 ? 0 : a + 1;
    const double t = x - a;
    for (int k = 0; k < 4; ++k)
    {
        const double f =
            std::clamp((rows[a][k] * (1.0 - t) + rows[b][k] * t) * cutoffHz / 440.0 / sampleRateHz, 0.0, 0.4);
        const double cb = 1.0 / (std::tan((r * 0.39 + 0.1) * kModelPi * f) + 0.001);
        const double a0 = 1.0 / (cb + 1.0);
        m.formant[k] = f;
        m.b0[k] = a0;
        m.a1[k] = -2.0 * cb * std::cos(2.0 * kModelPi * f) * a0;
        m.a2[k] = (cb - 1.0) * a0;
    }
    return m;
}

// Comb delay in 1/256 sample.
inline long modelCombDelay(double cutoffHz, double sampleRateHz)
{
    const double d = std::floor(256.0 * sampleRateHz / (std::fabs(cutoffHz) + 0.001));
    return static_cast<long>(std::clamp(d, 512.0, 2096640.0));
}

// H(e^jw) of the linear types 1..8 and 11..13 at frequencyHz.
inline Complex modelResponse(const float (&vowelRows)[5][6], int type, double cutoffHz, double resonance,
                             double vowel, double sampleRateHz, double frequencyHz)
{
    const Complex zi = std::polar(1.0, -2.0 * kModelPi * frequencyHz / sampleRateHz); // z^-1
    const double fc = modelCutoff(cutoffHz, sampleRateHz);
    const double r = modelResonance(resonance);
    // State variable filter: H = x - z^-1 L - q z^-1 B, B = f H / (1 - z^-1), L = f B / (1 - z^-1).
    auto stateVariable = [&](int tap)
    {
        const StateVariableModel m = stateVariableModel(fc, r);
        const Complex d = (1.0 - zi) * (1.0 - zi) + m.q * m.f * zi * (1.0 - zi) + m.f * m.f * zi;
        const Complex low = m.f * m.f / d, band = m.f * (1.0 - zi) / d, high = (1.0 - zi) * (1.0 - zi) / d;
        return tap == 0 ? low : tap == 1 ? band : high;
    };
    auto biquad = [&](const BiquadModel& m)
    { return (m.b0 + m.b1 * zi + m.b2 * zi * zi) / (1.0 + m.a1 * zi + m.a2 * zi * zi); };
    switch (type)
    {
    case 1:
        return kModelSqrt2 * stateVariable(0);
    case 2:
        return kModelSqrt2 * stateVariable(2);
    case 3:
        return 2.0 * stateVariable(1);
    case 4:
        return kModelSqrt2 * (stateVariable(0) - stateVariable(2));
    case 5:
        return biquad(lowPass24Model(fc)) * kModelSqrt2 * stateVariable(0);
    case 6:
        return biquad(highPass24Model(fc)) * kModelSqrt2 * stateVariable(2);
    case 7:
    case 8:
    {
        // Four stages p (1 + z^-1) / (1 + k z^-1), u = x - feedback z^-1 s4.
        const LadderModel m = ladderModel(fc, r);
        const Complex stage = m.p * (1.0 + zi) / (1.0 + m.k * zi);
        const Complex s3 = stage * stage * stage, s4 = s3 * stage;
        const Complex u = 1.0 / (1.0 + m.feedback * zi * s4);
        const Complex band = 6.0 * (s3 - s4) * u;
        return type == 7 ? band : u - m.feedback * s4 * u - band;
    }
    case 11:
    {
        const VoxModel m = voxModel(vowelRows, cutoffHz, sampleRateHz, r, vowel);
        Complex sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += m.b0[k] * (1.0 - zi * zi) / (1.0 + m.a1[k] * zi + m.a2[k] * zi * zi);
        return sum;
    }
    case 12:
    case 13:
    {
        const double c = 2.0 * fc;
        const Complex low = c / (1.0 - (1.0 - c) * zi);
        return type == 12 ? low : 1.0 - low;
    }
    default:
        return 1.0;
    }
}
} // namespace filtertest
