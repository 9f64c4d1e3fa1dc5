#include "voice/FilterCoefficients.h"

#include "dsp/Convert.h"

#include <algorithm>
#include <cmath>

// Single-precision arithmetic throughout, except where noted: pi is taken in double precision and the
// trigonometric functions work in double precision on single-precision arguments, their results
// rounded to float.

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kEps = kFilterEpsilon;
constexpr float kMaxResonance = 0.99f; // keeps the damping above 0 and the comb feedback below 1
constexpr float kMaxCutoff = 0.2f;     // highest normalised cutoff of the state variable, ladder and one-pole
constexpr float kMinCutoffHz = 50.0f;  // lowest cutoff, applied after kMaxCutoff
constexpr float kMaxFormant = 0.4f;    // highest Vox formant as a fraction of the rate
constexpr float kVoxReferenceHz = 440.0f;
constexpr float kVowelSpan = 4.99f;         // vowel 0..1 -> row position 0..4.99 (a e i o u, then back to a)
constexpr float kBiquadDamping = 2.828427f; // 1 / Q of the 24 dB biquads: twice the square root of 2

inline float sinPi(float x)
{
    return static_cast<float>(std::sin(kPi * static_cast<double>(x)));
}

inline float cosPi(float x)
{
    return static_cast<float>(std::cos(kPi * static_cast<double>(x)));
}

// v, with a NaN taken as 0 and +-inf as the bound on its side.
inline float finiteOr(float v, float lowBound, float highBound)
{
    if (std::isnan(v))
        return 0.0f;
    if (std::isinf(v))
        return v > 0.0f ? highBound : lowBound;
    return v;
}

// fc = (C + 0.001) / rate + eps, at most 0.2, then at least 50 Hz: the lower bound wins at rates
// below 250 Hz.
inline float normalisedCutoff(float cutoffHz, float inverseSampleRate)
{
    float fc = (cutoffHz + 0.001f) * inverseSampleRate + kEps;
    fc = std::min(fc, kMaxCutoff);
    return std::max(fc, kMinCutoffHz * inverseSampleRate);
}

void clearState(FilterBank& b, int i)
{
    for (int s = 0; s < kFilterHistory; ++s)
    {
        b.biquadX[s][i] = 0.0f;
        b.biquadY[s][i] = 0.0f;
        for (int k = 0; k < kVoxSections; ++k)
        {
            b.voxX[k][s][i] = 0.0f;
            b.voxY[k][s][i] = 0.0f;
        }
    }
    for (auto& stage : b.ladderStage)
        stage[i] = 0.0f;
    b.onePoleState[i] = 0.0f;
    b.output[i] = 0.0f;
    b.svfLow[i] = 0.0f;
    b.svfHigh[i] = 0.0f;
    b.svfBand[i] = 0.0f;
}

// 12 dB state variable filter: f = 2 sin(pi fc) + eps, q = 1 - r.
void setStateVariable(FilterBank& b, int i, float fc, float r)
{
    b.svfF[i] = 2.0f * sinPi(fc) + kEps;
    b.svfQ[i] = 1.0f - r;
}

// 24 dB low-pass: a bilinear low-pass biquad with 1/Q = 2.828427 ahead of the state variable filter.
// With s = sin(pi fc), c = cos(pi fc) and k = c / (s + 0.0015) (about cot(pi fc)):
//   a0 = 1 / (2.828427 k + 1.001 + k^2),  b = a0 (1, 2, 1),  a1 = 2 (1 - k^2) a0,
//   a2 = (1 - 2.828427 k + k^2) a0,  each + eps.
void setLowPass24(FilterBank& b, int i, float fc, float r)
{
    const float s = sinPi(fc);
    const float c = cosPi(fc);
    const float k = c / (s + 0.0015f) + kEps;
    const float a0 = 1.0f / (kBiquadDamping * k + 1.001f + k * k) + kEps;
    b.biquadB0[i] = a0 + kEps;
    b.biquadB1[i] = 2.0f * a0 + kEps;
    b.biquadB2[i] = a0 + kEps;
    b.biquadA1[i] = 2.0f * (1.0f - k * k) * a0 + kEps;
    b.biquadA2[i] = (1.0f - kBiquadDamping * k + k * k) * a0 + kEps;
    b.svfF[i] = 2.0f * s;
    b.svfQ[i] = 1.0f - r;
}

// 24 dB high-pass: the high-pass biquad with k = s / |c + 0.0015| (about tan(pi fc)):
//   a0 = 1 / (2.828427 k + 1.0001 + k^2),  b = a0 (1, -2, 1),  a1 = 2 (k^2 - 1) a0,
//   a2 = (1 - 2.828427 k + k^2) a0,  each but a0 + eps.
void setHighPass24(FilterBank& b, int i, float fc, float r)
{
    const float s = sinPi(fc);
    const float c = cosPi(fc);
    const float k = s / std::fabs(c + 0.0015f) + kEps;
    const float a0 = 1.0f / (kBiquadDamping * k + 1.0001f + k * k);
    b.biquadB0[i] = a0 + kEps;
    b.biquadB1[i] = -2.0f * a0 + kEps;
    b.biquadB2[i] = a0 + kEps;
    b.biquadA1[i] = 2.0f * (k * k - 1.0f) * a0 + kEps;
    b.biquadA2[i] = (1.0f - kBiquadDamping * k + k * k) * a0 + kEps;
    b.svfF[i] = 2.0f * s + kEps;
    b.svfQ[i] = 1.0f - r;
}

// Ladder: f = 2 fc, q = 1 - f, p = f q + f; each stage is the one-pole p (1 + z^-1) / (1 + k z^-1)
// with k = 2p - 1, and the feedback r (0.5 q (f + 5.6 q^2) + 1) rises towards low cutoffs where the
// loop gain of the four stages is smallest.
void setLadder(FilterBank& b, int i, float fc, float r)
{
    const float f = 2.0f * fc;
    const float q = 1.0f - f;
    const float p = f * q + f;
    b.ladderK[i] = (p - 1.0f) + kEps + p;
    b.ladderFeedback[i] = r * (0.5f * q * (f + 5.6f * (q * q)) + 1.0f) + kEps;
    b.ladderP[i] = p + kEps;
}

// Ring: the sine's step in radians per sample from the cutoff itself (not from fc), and the depth.
void setRing(FilterBank& b, int i, float cutoffHz, float inverseSampleRate, float r)
{
    b.ringIncrement[i] = static_cast<float>(static_cast<double>(cutoffHz) * 2.0 * kPi *
                                                static_cast<double>(inverseSampleRate) +
                                            static_cast<double>(kEps));
    b.ringDepth[i] = r + kEps;
}

// Comb: the delay of one period of the cutoff, D = 256 rate / (|C| + 0.001) in 1/256 sample, limited
// to 2..8190 samples in double precision before it becomes an integer (a cutoff near 0 gives far
// more than an int holds); the feedback is the fourth root of r.
void setComb(FilterBank& b, int i, float cutoffHz, float sampleRateHz, float r)
{
    const double delay =
        256.0 * static_cast<double>(sampleRateHz) / (std::fabs(static_cast<double>(cutoffHz)) + 0.001);
    b.combDelay[i] = dsp::truncateToInt(
        std::clamp(delay, static_cast<double>(kCombMinDelay), static_cast<double>(kCombMaxDelay)));
    b.combFeedback[i] = std::sqrt(std::sqrt(r)) + kEps;
}

// Vox: the vowel position x = V x 4.99 mixes row a = trunc(x) with the next row (after u comes a
// again) by t = x - a; each formant is scaled by C / 440 as a fraction of the rate, at most 0.4. Each
// section is the band-pass b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2) centred on its formant F with
// bandwidth (0.1 + 0.39 r) F:
//   Cb = 1 / (tan((0.39 r + 0.1) pi F) + 0.001),  a0 = 1 / (Cb + 1),
//   b0 = a0,  a1 = -2 Cb cos(2 pi F) a0,  a2 = (Cb - 1) a0,  each + eps.
void setVox(FilterBank& b, int i, float cutoffHz, float inverseSampleRate, float r, float vowel,
            const VowelFormants& vowels)
{
    const float position = std::clamp(vowel, 0.0f, 1.0f) * kVowelSpan;
    const int32_t row = dsp::boundedIndex(position, kVowels);
    const int32_t next = row + 1 > kVowels - 1 ? 0 : row + 1;
    const float t = position - static_cast<float>(row);
    const float scale = cutoffHz / kVoxReferenceHz;
    const float width = r * 0.39f + 0.1f;
    for (int k = 0; k < kVoxSections; ++k)
    {
        float formant = (vowels.vowelFormants[row][k] * (1.0f - t) + vowels.vowelFormants[next][k] * t) *
                        scale * inverseSampleRate;
        // A negative cutoff would put the section below 0 Hz, where the tangent can meet -0.001.
        formant = std::clamp(formant, 0.0f, kMaxFormant);
        const float cb =
            1.0f /
            (static_cast<float>(std::tan(static_cast<double>(width) * kPi * static_cast<double>(formant))) +
             0.001f);
        const float a0 = 1.0f / (cb + 1.0f);
        const float cosine = static_cast<float>(std::cos(2.0 * kPi * static_cast<double>(formant)));
        b.voxB0[k][i] = a0 + kEps;
        b.voxB1[k][i] = kEps;
        b.voxB2[k][i] = -a0 + kEps;
        b.voxA1[k][i] = -cb * 2.0f * cosine * a0 + kEps;
        b.voxA2[k][i] = (cb - 1.0f) * a0 + kEps;
    }
}
} // namespace

void updateFilterCoefficients(FilterBank& bank, int instance, int type, float cutoffHz, float resonance,
                              float distortion, const FilterRate& rate, const VowelFormants& vowels)
{
    if (instance < 0 || instance >= kFilterInstances)
        return;
    const int i = instance;
    // The usual call repeats the latest arguments, all finite: they equal what was stored of them
    // (a value that is not finite never equals the stored one, and goes the long way below).
    if (type == bank.filterType[i] && cutoffHz == bank.lastCutoff[i] && resonance == bank.lastResonance[i] &&
        distortion == bank.lastVowel[i] && !bank.coefficientsStale[i])
        return;
    const float cutoff = finiteOr(cutoffHz, 0.0f, kMaxFilterCutoffHz);
    const float res = finiteOr(resonance, 0.0f, 1.0f);
    const float vowel = finiteOr(distortion, 0.0f, 1.0f);
    if (type == bank.filterType[i] && cutoff == bank.lastCutoff[i] && res == bank.lastResonance[i] &&
        vowel == bank.lastVowel[i] && !bank.coefficientsStale[i])
        return;
    if (type != bank.filterType[i])
        clearState(bank, i);
    bank.filterType[i] = type;
    bank.lastCutoff[i] = cutoff;
    bank.lastResonance[i] = res;
    bank.lastVowel[i] = vowel;
    bank.coefficientsStale[i] = 0;

    // Below 0 the comb's fourth root and the Vox bandwidth would leave their ranges.
    const float r = std::clamp(res, 0.0f, kMaxResonance);
    const float fc = normalisedCutoff(cutoff, rate.inverseSampleRate);
    switch (type)
    {
    case static_cast<int>(FilterType::LowPass12):
    case static_cast<int>(FilterType::HighPass12):
    case static_cast<int>(FilterType::BandPass12):
    case static_cast<int>(FilterType::Notch12):
        setStateVariable(bank, i, fc, r);
        break;
    case static_cast<int>(FilterType::LowPass24):
        setLowPass24(bank, i, fc, r);
        break;
    case static_cast<int>(FilterType::HighPass24):
        setHighPass24(bank, i, fc, r);
        break;
    case static_cast<int>(FilterType::BandPass24):
    case static_cast<int>(FilterType::Notch24):
        setLadder(bank, i, fc, r);
        break;
    case static_cast<int>(FilterType::Ring):
        setRing(bank, i, cutoff, rate.inverseSampleRate, r);
        break;
    case static_cast<int>(FilterType::Comb):
        setComb(bank, i, cutoff, rate.sampleRateHz, r);
        break;
    case static_cast<int>(FilterType::Vox):
        setVox(bank, i, cutoff, rate.inverseSampleRate, r, vowel, vowels);
        break;
    case static_cast<int>(FilterType::LowPass6):
    case static_cast<int>(FilterType::HighPass6):
        bank.ladderP[i] = 2.0f * fc;
        break;
    default: // Bypass and the codes without a filter
        break;
    }
}

void invalidateFilterCoefficients(FilterBank& bank)
{
    for (uint8_t& stale : bank.coefficientsStale)
        stale = 1;
}
