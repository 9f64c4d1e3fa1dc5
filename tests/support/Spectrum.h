#pragma once
// Measurements on rendered audio for the sound tests: a radix-2 transform, the amplitude of a tone at
// any frequency, averaged power spectra, levels, and a frequency estimate precise to far below a
// cent. Header-only; double precision throughout.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace testing_support
{
// In-place radix-2 transform, e^(-i 2 pi n k / size); size a power of two.
inline void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        for (size_t b = 0; b < n; b += len)
            for (size_t m = 0; m < len / 2; ++m)
            {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(m));
                const std::complex<double> u = a[b + m], v = a[b + m + len / 2] * w;
                a[b + m] = u + v;
                a[b + m + len / 2] = u - v;
            }
    }
}

inline double hann(size_t i, size_t n)
{
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
}

// The Hann-windowed transform of x[from .. from + length) at frequency hz, scaled so that a sine of
// amplitude a at that frequency gives magnitude a.
inline std::complex<double> toneAt(const std::vector<float>& x, size_t from, size_t length, double hz,
                                   double rate)
{
    const double w = 2.0 * std::numbers::pi * hz / rate;
    std::complex<double> sum = 0.0;
    // The rotation is stepped by a complex multiply and renewed every 256 samples to stay exact.
    std::complex<double> turn = 1.0;
    const std::complex<double> step = std::polar(1.0, -w);
    for (size_t n = 0; n < length; ++n)
    {
        if ((n & 255) == 0)
            turn = std::polar(1.0, -w * static_cast<double>(n));
        sum += static_cast<double>(x[from + n]) * hann(n, length) * turn;
        turn *= step;
    }
    return sum * (4.0 / static_cast<double>(length)); // Hann's coherent gain is 1/2
}

inline double toneAmplitude(const std::vector<float>& x, size_t from, size_t length, double hz, double rate)
{
    return std::abs(toneAt(x, from, length, hz, rate));
}

// The frequency of the strongest component near guess (within about a tenth of guess): the phase
// advance of the Hann-windowed transform between an early and a late window of the signal, first
// over a short distance (wide capture), then over the whole length (fine). The window is 16384
// samples or a quarter of the signal, whichever is shorter.
inline double measureFrequency(const std::vector<float>& x, size_t from, double guess, double rate)
{
    const size_t available = x.size() - from;
    const size_t window = std::min<size_t>(16384, available / 4);
    double f = guess;
    for (size_t distance : {window / 8, window, available - window})
    {
        const std::complex<double> a = toneAt(x, from, window, f, rate);
        const std::complex<double> b = toneAt(x, from + distance, window, f, rate);
        const double seconds = static_cast<double>(distance) / rate;
        // The phase that f itself would advance is taken out; the rest, wrapped, is the error.
        const double expected = 2.0 * std::numbers::pi * f * seconds;
        double error = std::arg(b / a) - std::fmod(expected, 2.0 * std::numbers::pi);
        error = std::remainder(error, 2.0 * std::numbers::pi);
        f += error / (2.0 * std::numbers::pi * seconds);
    }
    return f;
}

// Power spectrum averaged over the Hann-windowed blocks of size n (a power of two) that fit into
// x[from ..); bin k is k rate / n. Each bin is the windowed block's squared magnitude over n.
inline std::vector<double> averagedPower(const std::vector<float>& x, size_t from, size_t n)
{
    std::vector<double> power(n / 2, 0.0);
    const size_t blocks = (x.size() - from) / n;
    std::vector<std::complex<double>> a(n);
    for (size_t b = 0; b < blocks; ++b)
    {
        for (size_t i = 0; i < n; ++i)
            a[i] = static_cast<double>(x[from + b * n + i]) * hann(i, n);
        fft(a);
        for (size_t k = 0; k < n / 2; ++k)
            power[k] += std::norm(a[k]) / static_cast<double>(n * std::max<size_t>(blocks, 1));
    }
    return power;
}

// Mean power per bin over bins [from, to), in dB.
inline double bandDb(const std::vector<double>& power, size_t from, size_t to)
{
    double sum = 0;
    for (size_t k = from; k < to; ++k)
        sum += power[k];
    return 10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-300);
}

inline double amplitudeDb(double amplitude)
{
    return 20.0 * std::log10(amplitude + 1e-300);
}

// RMS level of x[from .. from + length) in dB relative to full scale (1.0).
inline double rmsDb(const std::vector<float>& x, size_t from = 0, size_t length = ~size_t{0})
{
    length = std::min(length, x.size() - from);
    double sum = 0;
    for (size_t i = from; i < from + length; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(std::max<size_t>(length, 1)) + 1e-300);
}

// Cents from expected to measured.
inline double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}
} // namespace testing_support
