// The FM algorithms heard through the loaded Mirn.so: which oscillators are carriers and which
// modulate which, read from the spectrum of a note in which each oscillator plays a sine of its own
// frequency. The expected routing is written out here row by row (the editor's algorithm names, each
// oscillator's FM inputs and the heard oscillators), apart from the instrument's own table.

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
struct AlgorithmRow
{
    const char* name;
    const char* inputs[kOscCount]; // the oscillators summed into each FM input, A first ("" = none)
    const char* heard;
};

// A never takes an FM input. "#30" feeds B, C and D into E and leaves F unmodulated.
const AlgorithmRow kAlgorithms[] = {
    {"#1 ABCDEF", {"", "", "", "", "", ""}, "ABCDEF"},
    {"#2 AB C-F DE", {"", "", "", "", "", "C"}, "ABDEF"},
    {"#3 AB (CD)-F E", {"", "", "", "", "", "CD"}, "ABEF"},
    {"#4 AB (CDE)-F", {"", "", "", "", "", "CDE"}, "ABF"},
    {"#5 AB C-E D-F", {"", "", "", "", "C", "D"}, "ABEF"},
    {"#6 AB (CD)-E-F", {"", "", "", "", "CD", "E"}, "ABF"},
    {"#7 AB C-D-E F", {"", "", "", "C", "D", ""}, "ABEF"},
    {"#8 AB C-D-E-F", {"", "", "", "C", "D", "E"}, "ABF"},
    {"#9 A-B CDEF", {"", "A", "", "", "", ""}, "BCDEF"},
    {"#10 A-B C-F DE", {"", "A", "", "", "", "C"}, "BDEF"},
    {"#11 A-B (CD)-F E", {"", "A", "", "", "", "CD"}, "BEF"},
    {"#12 A-B (CDE)-F", {"", "A", "", "", "", "CDE"}, "BF"},
    {"#13 A-B C-E D-F", {"", "A", "", "", "C", "D"}, "BEF"},
    {"#14 A-B (CD)-E-F", {"", "A", "", "", "CD", "E"}, "BF"},
    {"#15 A-B C-D-E F", {"", "A", "", "C", "D", ""}, "BEF"},
    {"#16 A-B C-D-E-F", {"", "A", "", "C", "D", "E"}, "BF"},
    {"#17 (ABCDE)-F", {"", "", "", "", "", "ABCDE"}, "F"},
    {"#18 (ABCD)-E F", {"", "", "", "", "ABCD", ""}, "EF"},
    {"#19 (ABCD)-E-F", {"", "", "", "", "ABCD", "E"}, "F"},
    {"#20 A-B-C D-E-F", {"", "A", "B", "", "D", "E"}, "CF"},
    {"#21 (AB)-C D-E-F", {"", "", "AB", "", "D", "E"}, "CF"},
    {"#22 (AB)-C (DE)-F", {"", "", "AB", "", "", "DE"}, "CF"},
    {"#23 A-B-C DEF", {"", "A", "B", "", "", ""}, "CDEF"},
    {"#24 (AB)-C D E F", {"", "", "AB", "", "", ""}, "CDEF"},
    {"#25 A-B-C-D-E F", {"", "A", "B", "C", "D", ""}, "EF"},
    {"#26 A-B-C-D-E-F", {"", "A", "B", "C", "D", "E"}, "F"},
    {"#27 A B-C D-E-F", {"", "", "B", "", "D", "E"}, "ACF"},
    {"#28 A (BC)-D E-F", {"", "", "", "BC", "", "E"}, "ADF"},
    {"#29 A (BC)-D-E-F", {"", "", "", "BC", "D", "E"}, "AF"},
    {"#30 A (BCD)-E-F", {"", "", "", "", "BCD", ""}, "AEF"},
    {"#31 A (BCDE)-F", {"", "", "", "", "", "BCDE"}, "AF"},
    {"#32 A B-C-D-E-F", {"", "", "B", "C", "D", "E"}, "AF"},
};

bool has(const char* letters, int osc)
{
    return std::string(letters).find(static_cast<char>('A' + osc)) != std::string::npos;
}

// Each oscillator's own frequency over note 69 (220 Hz). Chosen so that every sum and difference
// of up to three of them lies at least 13 Hz from every other, and from each frequency itself.
constexpr double kFrequencies[kOscCount] = {274, 1015, 1378, 1406, 1453, 1665};
constexpr int kNote = 69;
constexpr double kAnalysisSeconds = 0.75;

// One note of algorithm index with all six oscillators on, each a sine at its frequency and
// -24 dB, under "Global FM" at fm (0 takes every FM input out of the phase; 1, the default, makes
// an oscillator at -24 dB deviate its carrier's phase by about 0.8 radians).
std::vector<float> algorithmNote(int index, float fm)
{
    SynthRig rig(44100.0f);
    rig.set(kVolumeParam, 0.5f); // keeps the sum of six well inside the soft clipper's straight part
    for (int n = 0; n < kOscCount; ++n)
        rig.oscillator(n, kSineWave, 12.0 * std::log2(kFrequencies[n] / notePitchHz(kNote)), -24.0);
    rig.algorithm(index);
    rig.set(kGlobalFmParam, fm);
    rig.settle(0.25);
    return rig.playSteady(kNote, kAnalysisSeconds);
}

double lineAt(const std::vector<float>& x, double hz)
{
    return toneAmplitude(x, 0, x.size(), hz, 44100.0);
}

class FmAlgorithmSpectrum : public ::testing::TestWithParam<int>
{
};
} // namespace

// With "Global FM" at 0 nothing modulates: exactly the heard oscillators' own lines are in the
// output. With it at 1 each heard oscillator carries first sidebands at its frequency plus and
// minus that of each oscillator that feeds it directly, and none for the others; an oscillator
// that modulates an unheard one which feeds a heard one shows as sidebands of that carrier at
// fc +- (ft +- fm).
TEST_P(FmAlgorithmSpectrum, CarriersAndModulatorsShowInTheSpectrum)
{
    const int index = GetParam();
    const AlgorithmRow& row = kAlgorithms[index];
    const std::vector<float> plain = algorithmNote(index, 0.0f);
    double reference = 0;
    for (int n = 0; n < kOscCount; ++n)
        reference = std::max(reference, lineAt(plain, kFrequencies[n]));
    ASSERT_GT(reference, 1e-4) << row.name;
    std::string heard;
    for (int n = 0; n < kOscCount; ++n)
    {
        const double level = lineAt(plain, kFrequencies[n]) / reference;
        if (level > 0.5)
            heard += static_cast<char>('A' + n);
        if (has(row.heard, n))
        {
            EXPECT_GT(level, 0.9) << row.name << ": osc " << static_cast<char>('A' + n) << " is heard";
        }
        else
            EXPECT_LT(level, 0.01) << row.name << ": osc " << static_cast<char>('A' + n) << " is not heard";
    }

    const std::vector<float> fm = algorithmNote(index, 1.0f);
    int direct = 0, chained = 0;
    for (int c = 0; c < kOscCount; ++c)
    {
        if (!has(row.heard, c))
            continue;
        const double fc = kFrequencies[c];
        for (int m = 0; m < kOscCount; ++m)
        {
            if (m == c)
                continue;
            const double fmHz = kFrequencies[m];
            const bool feeds = has(row.inputs[c], m);
            for (double side : {fc + fmHz, std::fabs(fc - fmHz)})
            {
                const double level = lineAt(fm, side) / reference;
                if (feeds)
                {
                    EXPECT_GT(level, 0.08) << row.name << ": " << static_cast<char>('A' + m) << " modulates "
                                           << static_cast<char>('A' + c) << ", sideband at " << side;
                }
                else
                    EXPECT_LT(level, 0.03)
                        << row.name << ": " << static_cast<char>('A' + m) << " does not modulate "
                        << static_cast<char>('A' + c) << ", no sideband at " << side;
            }
            direct += feeds ? 1 : 0;
            // Second order through an unheard oscillator t that feeds c directly, while m does not.
            if (feeds)
                continue;
            for (int t = 0; t < kOscCount; ++t)
            {
                if (t == c || t == m || has(row.heard, t) || !has(row.inputs[c], t))
                    continue;
                const bool mFeedsT = has(row.inputs[t], m);
                const double ft = kFrequencies[t];
                double strongest = 0;
                for (double side :
                     {fc + ft + fmHz, fc + ft - fmHz, std::fabs(fc - ft + fmHz), std::fabs(fc - ft - fmHz)})
                    strongest = std::max(strongest, lineAt(fm, side) / reference);
                if (mFeedsT)
                {
                    ++chained;
                    EXPECT_GT(strongest, 0.05)
                        << row.name << ": " << static_cast<char>('A' + m) << " modulates "
                        << static_cast<char>('A' + t) << ", which modulates " << static_cast<char>('A' + c);
                }
                else if (!has(row.inputs[m], t))
                {
                    EXPECT_LT(strongest, 0.04) << row.name << ": " << static_cast<char>('A' + m)
                                               << " does not modulate " << static_cast<char>('A' + t);
                }
            }
        }
    }
    std::printf("  %-18s heard %-6s (carriers' direct modulators %d, second-order links %d)\n", row.name,
                heard.c_str(), direct, chained);
}

INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, FmAlgorithmSpectrum, ::testing::Range(0, 32));

// A two-oscillator pair, A into B in "#9 A-B CDEF": B's spectrum is its carrier line and sidebands
// at fc +- k fm with the magnitudes of the Bessel functions J_k(beta), symmetric about fc; halving
// "Global FM" halves beta. Beta is taken from the first sideband over the carrier line.
TEST(FmPair, SidebandsAtCarrierPlusMinusMultiplesOfTheModulator)
{
    constexpr double fmHz = 150.0, fcHz = 1200.0;
    double betaAtFull = 0;
    for (float global : {1.0f, 0.5f})
    {
        SynthRig rig(44100.0f);
        rig.set(kVolumeParam, 0.5f);
        rig.oscillator(0, kSineWave, 12.0 * std::log2(fmHz / notePitchHz(kNote)), -18.0);
        rig.oscillator(1, kSineWave, 12.0 * std::log2(fcHz / notePitchHz(kNote)), -18.0);
        rig.algorithm(8);
        rig.set(kGlobalFmParam, global);
        rig.settle(0.25);
        const std::vector<float> out = rig.playSteady(kNote, kAnalysisSeconds);
        double side[5][2];
        for (int k = 0; k <= 4; ++k)
        {
            side[k][0] = lineAt(out, fcHz + k * fmHz);
            side[k][1] = lineAt(out, fcHz - k * fmHz);
        }
        const double total = side[0][0];
        // Find beta from J1 / J0 (monotonic below the first zero of J0).
        const double ratio = side[1][0] / side[0][0];
        double lo = 0, hi = 2.3;
        for (int i = 0; i < 60; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (std::cyl_bessel_j(1.0, mid) / std::cyl_bessel_j(0.0, mid) < ratio ? lo : hi) = mid;
        }
        const double beta = 0.5 * (lo + hi);
        const double scale = total / std::fabs(std::cyl_bessel_j(0.0, beta));
        std::printf("  Global FM %.1f: beta %.3f; sidebands k = 0..4 (upper, lower) / J_k:", global, beta);
        for (int k = 0; k <= 4; ++k)
        {
            const double expected = std::fabs(std::cyl_bessel_j(static_cast<double>(k), beta)) * scale;
            std::printf(" %.3f %.3f", side[k][0] / expected, side[k][1] / expected);
            EXPECT_NEAR(side[k][0], expected, 0.03 * scale) << "upper " << k << " at Global FM " << global;
            EXPECT_NEAR(side[k][1], expected, 0.03 * scale) << "lower " << k << " at Global FM " << global;
        }
        std::printf("\n");
        // Nothing between the sidebands, and nothing at the modulator's own frequency.
        EXPECT_LT(lineAt(out, fcHz + 0.5 * fmHz), 0.01 * scale);
        EXPECT_LT(lineAt(out, fmHz), 0.01 * scale);
        if (global == 1.0f)
            betaAtFull = beta;
        else
            EXPECT_NEAR(beta, 0.5 * betaAtFull, 0.02 * betaAtFull);
    }
    EXPECT_GT(betaAtFull, 1.0); // -18 dB of modulator at the default "Global FM": about 1.6 radians
}
