// Ring modulation, hard sync and the two noise generators through the loaded Mirn.so, each by its
// spectral signature.

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

using namespace testing_support;

namespace
{
constexpr int kOscA = 0, kOscB = 1;
constexpr int kNote = 69; // 220 Hz
constexpr double kRate = 44100.0;
constexpr int kAlgorithmAIntoB = 8; // "#9 A-B CDEF"

double semitonesFor(double hz)
{
    return 12.0 * std::log2(hz / notePitchHz(kNote));
}

double lineAt(const std::vector<float>& x, double hz)
{
    return toneAmplitude(x, 0, x.size(), hz, kRate);
}

// A (modulator, unheard in "#9") at 150 Hz into B at 1200 Hz in B's given mode.
std::vector<float> pairNote(int bMode, int algorithm, float globalFm)
{
    SynthRig rig(static_cast<float>(kRate));
    rig.oscillator(kOscA, kSineWave, semitonesFor(150.0), -12.0);
    rig.oscillator(kOscB, kSineWave, semitonesFor(1200.0), -12.0);
    rig.mode(kOscB, bMode);
    rig.algorithm(algorithm);
    rig.set(kGlobalFmParam, globalFm);
    rig.settle(0.25);
    return rig.playSteady(kNote, 0.5);
}
} // namespace

// "Ring": B's output is its own wave times A's output, so the spectrum holds the sum and the
// difference of the two frequencies and neither frequency itself; "Global FM" changes nothing (the
// output is the same to the bit), and with no oscillator routed into B it is silent.
TEST(RingModulation, SumAndDifferenceOnlyAndGlobalFmHasNoEffect)
{
    const std::vector<float> ring = pairNote(kModeRing, kAlgorithmAIntoB, 1.0f);
    const double sum = lineAt(ring, 1350.0), difference = lineAt(ring, 1050.0);
    std::printf("  ring: 1350 Hz %.1f dB, 1050 Hz %.1f dB, 1200 Hz %.1f dB, 150 Hz %.1f dB\n",
                amplitudeDb(sum), amplitudeDb(difference), amplitudeDb(lineAt(ring, 1200.0)),
                amplitudeDb(lineAt(ring, 150.0)));
    ASSERT_GT(sum, 1e-4);
    EXPECT_NEAR(amplitudeDb(sum), amplitudeDb(difference), 0.2);
    EXPECT_LT(lineAt(ring, 1200.0), sum * 1e-3);
    EXPECT_LT(lineAt(ring, 150.0), sum * 1e-3);
    EXPECT_LT(lineAt(ring, 1500.0), sum * 1e-2); // no FM sidebands further out
    EXPECT_LT(lineAt(ring, 900.0), sum * 1e-2);

    EXPECT_EQ(pairNote(kModeRing, kAlgorithmAIntoB, 0.3f), ring);

    const std::vector<float> unrouted = pairNote(kModeRing, 0, 1.0f); // "#1 ABCDEF": A is heard, B gets 0
    EXPECT_LT(lineAt(unrouted, 1350.0), sum * 1e-3);
    EXPECT_LT(lineAt(unrouted, 1200.0), sum * 1e-3);
    EXPECT_GT(lineAt(unrouted, 150.0), sum); // A itself, heard in this algorithm
}

// "Sync<A": B restarts whenever A's phase wraps, so B repeats with A's period, whatever its own
// frequency. A (switched off: its phase still runs) steps 16384 phase units per sub-step at 2x,
// exactly 256 samples a cycle; B runs 2.37 times as fast. In a 16384-sample block all the energy
// lies on multiples of A's frequency (every 64th bin); the same B without sync spreads over its
// own, unrelated frequency.
TEST(HardSync, TheSyncedOscillatorRepeatsWithTheMastersPeriod)
{
    // 16384.5 / (note 69's step at 2x, 8388607 x 220 / 44100 / 2): A's increment truncates to 16384.
    const double masterSemitones = 12.0 * std::log2(16384.5 / (8388607.0 * 220.0 / kRate / 2.0));
    const double masterHz = kRate / 256.0;
    double offHarmonicDb[2];
    for (int synced : {1, 0})
    {
        SynthRig rig(static_cast<float>(kRate));
        rig.oscillator(kOscA, kSineWave, masterSemitones, -12.0);
        // A note with A on gives A its ratio and key tracking (the engine update sets them only
        // for an oscillator that is on); then A is switched off: unheard, its phase still runs.
        rig.noteOn(kNote);
        rig.render(0.05);
        rig.noteOff(kNote);
        rig.set(kOscStatusBase + kOscA, 0.0f);
        rig.oscillator(kOscB, kSawWave, masterSemitones + 12.0 * std::log2(2.37), -12.0);
        rig.mode(kOscB, synced ? kModeSync : kModeFm);
        rig.settle(0.25);
        const std::vector<float> out = rig.playSteady(kNote, 0.4);
        std::vector<std::complex<double>> block(16384);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = out[i];
        fft(block);
        double on = 0, off = 0;
        for (size_t k = 1; k < block.size() / 2; ++k)
            (k % 64 == 0 ? on : off) += std::norm(block[k]);
        offHarmonicDb[synced] = 10.0 * std::log10(off / on + 1e-300);
        std::printf("  %s: energy off the harmonics of %.2f Hz: %.1f dB of the energy on them\n",
                    synced ? "Sync<A" : "FM (free)", masterHz, offHarmonicDb[synced]);
    }
    EXPECT_LT(offHarmonicDb[1], -80.0);
    EXPECT_GT(offHarmonicDb[0], -20.0);
}

// White noise: flat, each octave band from 86 Hz up to 22 kHz within 1 dB of the whole band's level;
// as loud at 1x, 2x and 4x oversampling (within 0.2 dB).
TEST(NoiseSpectrum, WhiteNoiseIsFlatInEveryOctaveAndEquallyLoudAtEveryOversampling)
{
    double loudness[3];
    int slot = 0;
    for (int oversampling : {1, 2, 4})
    {
        SynthRig rig(static_cast<float>(kRate), oversampling);
        rig.seedRandom(1);
        rig.oscillator(kOscA, kWhiteNoiseWave, 0.0, -12.0);
        rig.settle(0.25);
        const std::vector<float> out = rig.playSteady(kNote, 2.0);
        loudness[slot++] = rmsDb(out);
        if (oversampling != 2)
            continue;
        const std::vector<double> power = averagedPower(out, 0, 1024); // 43 Hz bins
        const double whole = bandDb(power, 2, 512);
        std::printf("  white noise octave bands (dB from the whole):");
        for (size_t from = 2; from < 512; from *= 2)
        {
            const double band = bandDb(power, from, from * 2);
            std::printf(" %+.2f", band - whole);
            EXPECT_NEAR(band, whole, 1.0) << "bins " << from << " to " << from * 2;
        }
        std::printf("\n");
    }
    std::printf("  white noise RMS at 1x, 2x, 4x: %.2f %.2f %.2f dBFS\n", loudness[0], loudness[1],
                loudness[2]);
    EXPECT_NEAR(loudness[1], loudness[0], 0.2);
    EXPECT_NEAR(loudness[2], loudness[0], 0.2);
}

// Pink noise: -3 dB per octave within 1 dB, over the octave bands from 172 Hz to 5.5 kHz (bins 16
// to 512 of a 4096-sample block), where its seven rows (refreshed every 2 to 128 samples) overlap.
// Each band's level plus 3 dB per octave is compared with the mean of those values. The top band
// lies about 0.9 dB under the line by the generator's own shape, so the average runs over 40 s of
// a fixed seed: over 12 s the seed's spread of about 0.1 dB took it past 1 dB now and then.
TEST(NoiseSpectrum, PinkNoiseFallsThreeDecibelsPerOctave)
{
    SynthRig rig(static_cast<float>(kRate));
    rig.seedRandom(1);
    rig.oscillator(kOscB, kPinkNoiseWave, 0.0, -12.0);
    rig.settle(0.25);
    const std::vector<float> out = rig.playSteady(kNote, 40.0);
    const std::vector<double> power = averagedPower(out, 0, 4096);
    std::vector<double> deviation;
    double mean = 0;
    int octave = 0;
    for (size_t from = 16; from < 512; from *= 2, ++octave)
    {
        deviation.push_back(bandDb(power, from, from * 2) + 3.0103 * octave);
        mean += deviation.back();
    }
    mean /= static_cast<double>(deviation.size());
    std::printf("  pink noise octave bands from 172 Hz, less -3 dB per octave (dB from their mean):");
    for (double d : deviation)
        std::printf(" %+.2f", d - mean);
    std::printf("\n");
    for (size_t o = 0; o < deviation.size(); ++o)
        EXPECT_NEAR(deviation[o], mean, 1.0) << "octave " << o;
}
