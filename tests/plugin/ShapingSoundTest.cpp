// Phase distortion, wave shaping and the Over-Filter through the loaded Mirn.so: notes of oscillator
// A compared with the same note unshaped, bit for bit where the arithmetic is neutral and by
// spectrum or level where it is not.

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace testing_support;

namespace
{
constexpr int kOscA = 0;
constexpr int kNote = 57; // 110 Hz
constexpr double kRate = 44100.0;
constexpr int kShaperA = kOscShaperBase; // oscillator A's 65 curve points

enum class Shaping
{
    Off,
    PhaseDistortion,
    WaveShaping
};

// A note of oscillator A with the given wave, shaping and amount; curve(j) gives point j of A's
// shaper curve (0..64). The engine picks the shaping kind at a note start from the amount that the
// latest modulation tick left, so a first, short note brings the amount in and the second one,
// rendered here, plays with it.
std::vector<float> shapedNote(int wave, Shaping shaping, float amount,
                              const std::function<double(int)>& curve = nullptr,
                              const std::function<void(SynthRig&)>& more = nullptr)
{
    SynthRig rig(static_cast<float>(kRate));
    rig.oscillator(kOscA, wave, 0.0, -12.0);
    rig.set(kOscShapingBase + kOscA, shaping == Shaping::Off ? 0.0f : amount);
    rig.set(kOscShapingModeBase + kOscA, shaping == Shaping::WaveShaping ? 1.0f : 0.0f);
    if (curve)
        for (int j = 0; j < kShaperPointCount; ++j)
            rig.set(kShaperA + j, static_cast<float>(curve(j)));
    if (more)
        more(rig);
    rig.noteOn(kNote);
    rig.render(0.05);
    rig.noteOff(kNote);
    rig.settle(0.25);
    return rig.playSteady(kNote, 0.3);
}

double harmonic(const std::vector<float>& x, int k)
{
    return toneAmplitude(x, 0, x.size(), k * notePitchHz(kNote) * (10461.0 / 10461.982), kRate);
}

double residualDb(const std::vector<float>& a, const std::vector<float>& b, double scaleB)
{
    std::vector<float> d(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - static_cast<float>(scaleB * b[i]);
    return rmsDb(d) - rmsDb(b);
}
} // namespace

// The default shaper curve, the straight line from 0 to 1, maps every table entry onto itself, so
// phase distortion at any amount leaves the note unchanged to the bit; one point moved changes it.
TEST(PhaseDistortion, TheIdentityCurveIsBitNeutral)
{
    const std::vector<float> plain = shapedNote(kSawWave, Shaping::Off, 0.0f);
    for (float amount : {0.3f, 0.7f, 1.0f})
        EXPECT_EQ(shapedNote(kSawWave, Shaping::PhaseDistortion, amount), plain) << amount;
    const std::vector<float> bent =
        shapedNote(kSawWave, Shaping::PhaseDistortion, 0.7f, [](int j) { return j == 20 ? 0.5 : j / 64.0; });
    EXPECT_NE(bent, plain);
}

// A curve that runs twice from 0 to 1 reads the wave twice per cycle: at the full amount a sine
// becomes its octave; at half the amount it lies between.
TEST(PhaseDistortion, ACurveRunningTwiceMakesTheOctaveAtTheFullAmount)
{
    const auto twice = [](int j) { return j == 64 ? 1.0 : (2 * j % 64) / 64.0; };
    const std::vector<float> plain = shapedNote(kSineWave, Shaping::Off, 0.0f);
    const std::vector<float> full = shapedNote(kSineWave, Shaping::PhaseDistortion, 1.0f, twice);
    const std::vector<float> half = shapedNote(kSineWave, Shaping::PhaseDistortion, 0.5f, twice);
    std::printf("  first and second harmonic, dB: plain %.1f %.1f, full %.1f %.1f, half %.1f %.1f\n",
                amplitudeDb(harmonic(plain, 1)), amplitudeDb(harmonic(plain, 2)),
                amplitudeDb(harmonic(full, 1)), amplitudeDb(harmonic(full, 2)),
                amplitudeDb(harmonic(half, 1)), amplitudeDb(harmonic(half, 2)));
    EXPECT_GT(harmonic(plain, 1), 100.0 * harmonic(plain, 2));
    EXPECT_GT(harmonic(full, 2), 10.0 * harmonic(full, 1));
    EXPECT_GT(harmonic(full, 2), 0.8 * harmonic(plain, 1));
    EXPECT_GT(harmonic(half, 1), 0.1 * harmonic(plain, 1));
    EXPECT_GT(harmonic(half, 2), 0.1 * harmonic(plain, 1));
}

// Wave shaping reads the curve as a transfer function, entry / 2048 - 1, at round(x 2047 + 2048):
// the identity curve is then not neutral but a quantiser to steps of 1/2048 with a gain of
// 2047/2048, within -60 dB of the plain note.
TEST(WaveShaping, TheIdentityCurveQuantisesTheWave)
{
    const std::vector<float> plain = shapedNote(kSineWave, Shaping::Off, 0.0f);
    const std::vector<float> shaped = shapedNote(kSineWave, Shaping::WaveShaping, 1.0f);
    const double residual = residualDb(shaped, plain, 2047.0 / 2048.0);
    std::printf("  identity curve at the full amount: residual %.1f dB from the plain note\n", residual);
    EXPECT_NE(shaped, plain);
    EXPECT_LT(residual, -60.0);
}

// The amount cross-fades from the raw sample to the shaped one. With the falling line (from 1 to 0)
// a square wave's +-1 maps onto -+1: half the amount cancels the wave to silence, whatever the
// phase distortion step (which the same curve drives) does to the square's edges.
TEST(WaveShaping, HalfTheAmountOfAnInvertingCurveCancelsASquare)
{
    const auto falling = [](int j) { return 1.0 - j / 64.0; };
    const std::vector<float> plain = shapedNote(kSquareWave, Shaping::Off, 0.0f);
    const std::vector<float> half = shapedNote(kSquareWave, Shaping::WaveShaping, 0.5f, falling);
    const std::vector<float> full = shapedNote(kSquareWave, Shaping::WaveShaping, 1.0f, falling);
    std::printf(
        "  square %.1f dBFS; falling curve at half the amount %.1f dBFS, at the full amount %.1f dBFS\n",
        rmsDb(plain), rmsDb(half), rmsDb(full));
    EXPECT_LT(rmsDb(half), rmsDb(plain) - 50.0);
    EXPECT_NEAR(rmsDb(full), rmsDb(plain), 0.5);
}

// "Over-Filter" on with "Over-Filter Frq" at 0 holds each oscillator at its last filtered value:
// silence; at exactly 0.5 the switch is off, as at 0; at its full frequency it is a gentle low-pass.
TEST(OverFilter, ZeroFrequencyHoldsTheLastValueAndHalfIsOff)
{
    const auto overFilter = [](float on, float frequency)
    {
        return [on, frequency](SynthRig& rig)
        {
            rig.set(kOverFilterParam, on);
            rig.set(kOverFilterFreqParam, frequency);
        };
    };
    const std::vector<float> off = shapedNote(kSawWave, Shaping::Off, 0, nullptr, overFilter(0.0f, 1.0f));
    const std::vector<float> held = shapedNote(kSawWave, Shaping::Off, 0, nullptr, overFilter(1.0f, 0.0f));
    const std::vector<float> half = shapedNote(kSawWave, Shaping::Off, 0, nullptr, overFilter(0.5f, 0.0f));
    const std::vector<float> full = shapedNote(kSawWave, Shaping::Off, 0, nullptr, overFilter(1.0f, 1.0f));
    EXPECT_LT(rmsDb(held), -200.0);
    EXPECT_EQ(half, off);
    const double low = harmonic(full, 1) / harmonic(off, 1), high = harmonic(full, 40) / harmonic(off, 40);
    std::printf("  Over-Filter at full frequency, 2x: harmonic 1 %.2f dB, harmonic 40 (4.4 kHz) %.2f dB\n",
                amplitudeDb(low), amplitudeDb(high));
    EXPECT_NEAR(low, 1.0, 0.01);
    EXPECT_LT(high, 0.95);
}
