// The alias energy of a high saw (note 120, about 4.19 kHz) at 1x, 2x and 4x oversampling, through
// the loaded Mirn.so: everything in the output spectrum that is not a harmonic of the note, over the
// energy of the harmonics below the Nyquist frequency. The wave table is read without
// interpolation and the sub-steps are averaged, optionally after the Over-Filter (on at its full
// frequency in the init program).

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

using namespace testing_support;

namespace
{
constexpr int kNote = 120;

double aliasDb(float rate, int oversampling, bool overFilter)
{
    SynthRig rig(rate, oversampling);
    // A low master volume keeps the soft clipper's own harmonics far below the aliases.
    rig.set(kVolumeParam, 0.25f);
    rig.set(kOverFilterParam, overFilter ? 1.0f : 0.0f);
    rig.set(kOverFilterFreqParam, 1.0f);
    rig.oscillator(0, kSawWave, 0.0, -12.0);
    rig.settle(0.25);
    const std::vector<float> out = rig.playSteady(kNote, 0.75);
    const double f0 = measureFrequency(out, 0, notePitchHz(kNote), rate);
    constexpr size_t kBlock = 8192;
    const std::vector<double> power = averagedPower(out, 0, kBlock);
    const double binHz = rate / kBlock;
    double harmonics = 0, rest = 0;
    for (size_t k = 4; k < power.size(); ++k) // from about 20 Hz
    {
        const double hz = k * binHz;
        const double nearest = std::round(hz / f0) * f0;
        (nearest > 0 && std::fabs(hz - nearest) <= 3 * binHz ? harmonics : rest) += power[k];
    }
    return 10.0 * std::log10(rest / harmonics);
}
} // namespace

TEST(Aliasing, EachOversamplingStepLowersTheAliasEnergyOfNote120sSaw)
{
    for (float rate : {44100.0f, 48000.0f})
        for (bool overFilter : {false, true})
        {
            const double x1 = aliasDb(rate, 1, overFilter), x2 = aliasDb(rate, 2, overFilter),
                         x4 = aliasDb(rate, 4, overFilter);
            std::printf(
                "  %5.0f Hz, Over-Filter %s: alias energy %.1f dB at 1x, %.1f dB at 2x, %.1f dB at 4x "
                "(of the harmonics' energy)\n",
                rate, overFilter ? "on " : "off", x1, x2, x4);
            EXPECT_LT(x2, x1) << rate << (overFilter ? " with" : " without") << " the Over-Filter";
            EXPECT_LT(x4, x2) << rate << (overFilter ? " with" : " without") << " the Over-Filter";
        }
}
