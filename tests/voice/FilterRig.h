#pragma once
// A filter bank on the heap with the vowel table, a rate and the per-sample clock, rotated as the
// render loop rotates it (index n -> {1, 2, 0}[n]; current {2, 1, 0}[n], previous {0, 2, 1}[n],
// older {1, 0, 2}[n]; the sample counter counts up), and measurements over an instance's output.

#include "voice/FilterBank.h"
#include "voice/FilterCoefficients.h"
#include "voice/VowelFormants.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace filtertest
{
constexpr double kPi = 3.14159265358979323846;

// A small linear congruential generator for repeatable noise and random settings.
struct Noise
{
    uint32_t state = 12345;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // Uniform in -1..1.
    float bipolar() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }
    // Uniform in 0..1.
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
};
struct FilterRig
{
    std::unique_ptr<FilterBank> bank = std::make_unique<FilterBank>();
    VowelFormants vowels;
    FilterRate rate;
    FilterClock clock;
    int32_t rotation = 0;
    Noise noise;

    explicit FilterRig(float sampleRateHz = 44100.0f)
    {
        buildVowelFormants(vowels);
        setRate(sampleRateHz);
    }

    void setRate(float sampleRateHz) { rate = {sampleRateHz, 1.0f / sampleRateHz}; }

    // Back to a bank as made (all zero) and the first sample, at sampleRateHz; cheaper than a new rig.
    void reset(float sampleRateHz = 44100.0f)
    {
        std::memset(static_cast<void*>(bank.get()), 0, sizeof(FilterBank));
        clock = FilterClock{};
        rotation = 0;
        setRate(sampleRateHz);
    }

    void set(int instance, int type, float cutoffHz, float resonance = 0.0f, float vowel = 0.0f)
    {
        updateFilterCoefficients(*bank, instance, type, cutoffHz, resonance, vowel, rate, vowels);
    }

    // The render loop's step before any filter runs: rotate the history slots, count the sample.
    void tick()
    {
        static constexpr int32_t kNext[3] = {1, 2, 0};
        static constexpr int32_t kCurrent[3] = {2, 1, 0};
        static constexpr int32_t kPrevious[3] = {0, 2, 1};
        static constexpr int32_t kOlder[3] = {1, 0, 2};
        rotation = kNext[rotation];
        clock.historyCurrent = kCurrent[rotation];
        clock.historyPrevious = kPrevious[rotation];
        clock.historyOlder = kOlder[rotation];
        ++clock.sampleCounter;
    }

    // One sample through instance; returns its output.
    float run(int instance, float input, float gain = 1.0f)
    {
        tick();
        processFilterSample(*bank, instance, input, gain, clock);
        return bank->output[instance];
    }

    // samples of white noise (-1..1) through instance.
    void runNoise(int instance, int samples)
    {
        for (int n = 0; n < samples; ++n)
            run(instance, noise.bipolar());
    }

    // The response to an impulse of the given height, divided by that height.
    std::vector<double> impulseResponse(int instance, int length, float height = 1e-3f)
    {
        std::vector<double> h(static_cast<size_t>(length));
        for (int n = 0; n < length; ++n)
            h[static_cast<size_t>(n)] = run(instance, n == 0 ? height : 0.0f) / height;
        return h;
    }
};

// |H(f)| in dB from an impulse response h at sample rate sr.
inline double responseDb(const std::vector<double>& h, double frequencyHz, double sampleRateHz)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi * frequencyHz / sampleRateHz);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (double v : h)
    {
        sum += v * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10(std::abs(sum));
}

// The frequency of the largest response on a grid of stepsPerOctave from lowHz to highHz.
inline double peakFrequency(const std::vector<double>& h, double lowHz, double highHz, double sampleRateHz,
                            int stepsPerOctave = 48)
{
    double best = -1e300, bestHz = lowHz;
    for (double f = lowHz; f <= highHz; f *= std::pow(2.0, 1.0 / stepsPerOctave))
    {
        const double db = responseDb(h, f, sampleRateHz);
        if (db > best)
        {
            best = db;
            bestHz = f;
        }
    }
    return bestHz;
}

// A float that is 0 or normal, neither subnormal nor NaN nor infinite.
inline bool zeroOrNormal(float v)
{
    return v == 0.0f || std::isnormal(v);
}

// Calls visit(value) for every float of instance i's coefficients, state and output, comb rings
// excluded.
inline void forEachInstanceFloat(const FilterBank& b, int i, const std::function<void(float)>& visit)
{
    for (const float* field :
         {b.lastCutoff,   b.lastResonance, b.lastVowel, b.drive,          b.output,   b.svfF,
          b.svfQ,         b.svfLow,        b.svfBand,   b.svfHigh,        b.biquadB0, b.biquadB1,
          b.biquadB2,     b.biquadA1,      b.biquadA2,  b.ladderFeedback, b.ladderK,  b.ladderP,
          b.onePoleState, b.ringIncrement, b.ringDepth, b.combFeedback})
        visit(field[i]);
    for (int s = 0; s < kFilterHistory; ++s)
    {
        visit(b.biquadX[s][i]);
        visit(b.biquadY[s][i]);
    }
    for (const auto& stage : b.ladderStage)
        visit(stage[i]);
    for (int k = 0; k < kVoxSections; ++k)
    {
        for (const float* field : {b.voxB0[k], b.voxB1[k], b.voxB2[k], b.voxA1[k], b.voxA2[k]})
            visit(field[i]);
        for (int s = 0; s < kFilterHistory; ++s)
        {
            visit(b.voxX[k][s][i]);
            visit(b.voxY[k][s][i]);
        }
    }
}

// Every coefficient, state and output value of instance i is 0 or normal.
inline bool stateIsClean(const FilterBank& b, int i)
{
    bool clean = true;
    forEachInstanceFloat(b, i, [&](float v) { clean = clean && zeroOrNormal(v); });
    return clean;
}

// The same, comb rings included.
inline bool instanceIsClean(const FilterBank& b, int i)
{
    bool clean = stateIsClean(b, i);
    for (int n = 0; n < kCombRingSize; ++n)
        clean = clean && zeroOrNormal(b.combInput[i][n]) && zeroOrNormal(b.combOutput[i][n]);
    return clean;
}

// Instance i's state (not its coefficients) as bytes, to compare before and after a call.
inline std::vector<float> stateOf(const FilterBank& b, int i)
{
    std::vector<float> s = {b.output[i], b.svfLow[i], b.svfBand[i], b.svfHigh[i], b.onePoleState[i]};
    for (int h = 0; h < kFilterHistory; ++h)
    {
        s.push_back(b.biquadX[h][i]);
        s.push_back(b.biquadY[h][i]);
        for (int k = 0; k < kVoxSections; ++k)
        {
            s.push_back(b.voxX[k][h][i]);
            s.push_back(b.voxY[k][h][i]);
        }
    }
    for (const auto& stage : b.ladderStage)
        s.push_back(stage[i]);
    s.push_back(static_cast<float>(b.combWritePos[i]));
    return s;
}

// Every field of two banks but the comb rings holds the same bits.
inline bool sameBanksBesideCombs(const FilterBank& a, const FilterBank& b)
{
    return std::memcmp(&a, &b, offsetof(FilterBank, combInput)) == 0;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace filtertest
