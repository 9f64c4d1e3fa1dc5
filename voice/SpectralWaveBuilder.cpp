/*
 * Synthesises one wave cycle from harmonic amplitudes and phases. The harmonics become complex
 * bins, which are copied in bit-reversed order into the transform arrays and transformed in place;
 * the real part is then rescaled into the bank. The copy must come first, because the transform
 * expects that order and leaves its result in natural order. All working data sits in the caller's
 * scratch, so concurrent builds need separate ones.
 */
#include "voice/SpectralWaveBuilder.h"

#include <cmath>

namespace
{
constexpr int kBits = 12; // log2 of kWaveLength
static_assert(1 << kBits == kWaveLength);

// 2 pi for the bin angles; the transform's stage angle uses 2 pi cut to ten decimals.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTwoPiStage = 6.2831853072;

// Mirrors the low 12 bits: 1 gives 2048 and 3 gives 3072. Applying it twice returns the input, so
// the copy visits each target once.
int reverseBits(int i)
{
    int j = 0;
    for (int b = 0; b < kBits; ++b)
        j |= ((i >> b) & 1) << (kBits - 1 - b);
    return j;
}

// In-place radix-2 decimation-in-time transform with exponent -2 pi i n k / N. The twiddle factor
// turns by theta per butterfly through the recurrence w' = w - (alpha w - i beta w) with
// alpha = 1 - cos theta = 2 sin^2(theta / 2) and beta = sin theta: two sines per stage, no others.
void forwardTransform(float* re, float* im)
{
    for (int len = 2; len <= kWaveLength; len *= 2)
    {
        const int half = len / 2;
        const double theta = -kTwoPiStage / len;
        const double h = std::sin(theta * 0.5);
        const double alpha = (h + h) * h;
        const double beta = std::sin(theta);
        for (int b = 0; b < kWaveLength; b += len)
        {
            // Restarting at 1 for each block keeps the recurrence's rounding error from carrying
            // over between blocks.
            double wr = 1.0;
            double wi = 0.0;
            for (int m = 0; m < half; ++m)
            {
                const int a = b + m;
                const int c = a + half;
                const double tr = wr * re[c] - wi * im[c];
                const double ti = re[c] * wi + im[c] * wr;
                // Entry c is written first because both results need the old entry a.
                re[c] = static_cast<float>(re[a] - tr);
                im[c] = static_cast<float>(im[a] - ti);
                re[a] = static_cast<float>(re[a] + tr);
                im[a] = static_cast<float>(im[a] + ti);
                const double nextWr = wr - (alpha * wr + beta * wi);
                const double nextWi = (beta * wr + wi) - alpha * wi;
                wr = nextWr;
                wi = nextWi;
            }
        }
    }
}
} // namespace

void buildSpectralWave(WaveTableBank& bank, SpectralScratch& scratch, int spectrum)
{
    if (spectrum < 0 || spectrum >= kHarmonicSpectra)
        return;
    const float* amplitude = bank.harmonicAmplitude[spectrum];
    const float* phase = bank.harmonicPhase[spectrum];

    scratch.spectrumReal[0] = 0;
    scratch.spectrumImag[0] = 0;
    float peak = 0;
    for (int k = 1; k <= kHarmonicsPerSpectrum; ++k)
    {
        const float a = amplitude[k - 1];
        if (a > peak)
            peak = a;
        // Phase 0.5 gives angle 0, a cosine; 0.75 gives a quarter turn, a rising sine.
        const double angle = (static_cast<double>(phase[k - 1]) - 0.5) * kTwoPi;
        scratch.spectrumReal[k] = static_cast<float>(std::cos(angle) * a);
        scratch.spectrumImag[k] = static_cast<float>(std::sin(angle) * a);
    }
    if (peak < 0.0001f)
        peak = 0;
    // No mirrored bins are set, so the transform's result is complex; its real part is the wanted
    // cosine sum.
    for (int k = kHarmonicsPerSpectrum + 1; k < kWaveLength; ++k)
    {
        scratch.spectrumReal[k] = 0;
        scratch.spectrumImag[k] = 0;
    }

    for (int i = 0; i < kWaveLength; ++i)
    {
        const int j = reverseBits(i);
        scratch.fftReal[j] = scratch.spectrumReal[i];
        scratch.fftImag[j] = scratch.spectrumImag[i];
    }
    forwardTransform(scratch.fftReal, scratch.fftImag);

    constexpr float kScale = 1.0f / kWaveLength; // 0.000244140625
    float largest = 0;
    for (int j = 0; j < kWaveLength; ++j)
    {
        scratch.fftReal[j] *= kScale;
        scratch.fftImag[j] *= kScale;
        largest = std::fmax(largest, std::fabs(scratch.fftReal[j]));
    }
    // The 1/4096 scale cancels here; the zero case avoids a division by zero.
    const float inverse = largest > 0 ? 1.0f / largest : 0.0f;

    float* slot = bank.waveTables[kFirstSpectralSlot + spectrum];
    for (int j = 0; j < kWaveLength; ++j)
        slot[j] = scratch.fftReal[j] * peak * inverse;
}
