// The Amp Sim type through a slot: each model's impulse response against its cabinet table, the
// drive stage, the band gains and the volume, the tone filters' instances and their following a new
// sample rate.

#include "EffectRig.h"

#include "effects/CabinetResponses.h"
#include "effects/types/AmpSim.h"
#include "voice/FilterCoefficients.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kAmpSim = 12;

// The "Model" value that selects model m (0..5) by int(5.99 v).
float modelValue(int m)
{
    return (static_cast<float>(m) + 0.5f) / 5.99f;
}

// Model, Distortion, Bass, Treble, Volume; the drive off and the tone flat by default.
std::array<float, 7> ampSettings(int model, float distortion = 0.0f, float bass = 0.5f, float treble = 0.5f,
                                 float volume = 0.5f)
{
    return {modelValue(model), distortion, bass, treble, volume, 0.0f, 0.0f};
}

// The wet left output after frames samples of a constant input x.
float settled(EffectRig& rig, float x, int frames)
{
    float out = 0;
    for (int n = 0; n < frames; ++n)
        out = rig.wet(x, x).first;
    return out;
}
} // namespace

TEST(AmpSim, EachModelsImpulseResponseIsItsCabinetTable)
{
    for (int m = 1; m <= kCabinetModels; ++m)
    {
        auto rig = EffectRig::make(kAmpSim);
        rig->set(ampSettings(m));
        ASSERT_EQ(rig->slot.ampSim.ampModel, m);
        for (int n = 0; n < 2 * kCabinetTaps; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            const auto [l, r] = rig->wet(x, -x);
            const float tap = n < kCabinetTaps ? cabinetResponseGrid[m - 1][n] / 32768.0f : 0.0f;
            EXPECT_NEAR(l, tap, 2e-6f) << "model " << m << " tap " << n;
            EXPECT_NEAR(r, -tap, 2e-6f) << "model " << m << " tap " << n;
        }
    }
}

TEST(AmpSim, ModelNoneWithTheDriveOffAndFlatGainsPassesTheInput)
{
    for (float distortion : {0.0f, 0.1f, 0.125f})
    {
        auto rig = EffectRig::make(kAmpSim);
        rig->set(ampSettings(0, distortion));
        for (int n = 0; n < 3000; ++n)
        {
            const float x = 0.7f * std::sin(0.05f * n) + 0.2f * std::sin(0.9f * n);
            const auto [l, r] = rig->wet(x, 0.5f * x);
            ASSERT_NEAR(l, x, 2e-6f) << distortion << " " << n;
            ASSERT_NEAR(r, 0.5f * x, 2e-6f) << distortion << " " << n;
        }
    }
}

TEST(AmpSim, DriveStageCurve)
{
    const struct
    {
        float distortion, drive, in, out;
    } cases[] = {
        {0.125f, 1.0f, 0.001f, 0.001f},       // d = 1: off
        {0.13f, 1.0562f, 0.001f, 0.0020540f}, // on: small signals about 2.06 times
        {1.0f, 255.0f, 0.01f, 0.7211f},       //
        {1.0f, 255.0f, -0.5f, -0.9961f},      //
        {1.0f, 255.0f, 1e5f, 1.0f},           // never beyond +-1
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kAmpSim);
        rig->set(ampSettings(0, c.distortion));
        EXPECT_NEAR(rig->slot.ampSim.ampDrive, c.drive, 1e-4f * c.drive) << c.distortion;
        // The flat tone stage passes the drive's output through.
        const float out = rig->wet(c.in, c.in).first;
        EXPECT_NEAR(out, c.out, 2e-4f * std::fabs(c.out) + 1e-6f) << c.distortion << " " << c.in;
    }
}

TEST(AmpSim, BandGainsAndVolume)
{
    // A steady input: the low band is the whole signal, times the filters' level 1.4142135, so the
    // bass step multiplies it by 1 + 1.4142135 (gain - 1); the treble step passes it.
    const struct
    {
        float bass, volume, factor;
    } cases[] = {
        {0.5f, 0.5f, 1.0f},
        {0.0f, 0.5f, 1.0f + 1.4142135f * (0.1f - 1.0f)},  // about -0.27: turned over
        {1.0f, 0.5f, 1.0f + 1.4142135f * (10.0f - 1.0f)}, // about 13.7
        {0.5f, 0.0f, 0.1f},
        {0.5f, 1.0f, 10.0f},
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kAmpSim);
        rig->set(ampSettings(0, 0.0f, c.bass, 0.5f, c.volume));
        EXPECT_NEAR(settled(*rig, 0.05f, 20000), 0.05f * c.factor, 1e-4f * std::fabs(c.factor) + 1e-6f)
            << c.bass << " " << c.volume;
    }
    // Treble lifts a high tone and leaves a low one (the high band carries the filters' level and
    // phase too, so a low "Treble" reshapes a high tone rather than cutting it).
    auto level = [](float treble, float hz)
    {
        auto rig = EffectRig::make(kAmpSim);
        rig->set(ampSettings(0, 0.0f, 0.5f, treble));
        double sum = 0;
        for (int n = 0; n < 8820; ++n)
        {
            const float x = 0.1f * std::sin(static_cast<float>(2 * M_PI * hz / 44100.0 * n));
            const float y = rig->wet(x, x).first;
            if (n >= 4410)
                sum += static_cast<double>(y) * y;
        }
        return std::sqrt(sum / 4410);
    };
    EXPECT_GT(level(1.0f, 12000) / level(0.5f, 12000), 5.0);
    EXPECT_NEAR(level(1.0f, 50) / level(0.5f, 50), 1.0, 0.05);
    EXPECT_NEAR(level(0.0f, 50) / level(0.5f, 50), 1.0, 0.05);
}

TEST(AmpSim, EachSlotHasItsFourToneInstancesAndTheyFollowANewRate)
{
    const int types[4] = {1, 1, 2, 2};
    const float cutoffs[4] = {200, 200, 4000, 4000};
    for (int slot = 0; slot < 2; ++slot)
    {
        auto rig = EffectRig::make(kAmpSim); // set up as slot 0
        rig->slot.index = slot;
        rig->set(ampSettings(1));
        const int first = 36 + 4 * slot;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(rig->filters.filterType[first + i], types[i]) << slot << " " << i;
            EXPECT_EQ(rig->filters.lastCutoff[first + i], cutoffs[i]) << slot << " " << i;
            EXPECT_EQ(rig->filters.lastResonance[first + i], 0.0f);
        }
        for (int n = 0; n < 100; ++n)
            rig->wet(0.3f, -0.3f);
        for (int instance = 36; instance < 44; ++instance)
        {
            const bool own = instance >= first && instance < first + 4;
            EXPECT_EQ(rig->filters.svfLow[instance] != 0.0f, own)
                << "slot " << slot << " instance " << instance;
        }

        const float at44k = rig->filters.svfF[first];
        rig->setRate(96000, 120);
        invalidateFilterCoefficients(rig->filters);
        rig->setup();
        EXPECT_LT(rig->filters.svfF[first], at44k);
        EXPECT_NEAR(rig->filters.svfF[first], 2 * std::sin(M_PI * 200.001 / 96000), 1e-6);
    }
}
