// The Waveshaper type through a slot: the fold curve at steady inputs, the rectifier, and the
// tempo-synced sweep of the low-pass cutoff.

#include "EffectRig.h"

#include "effects/types/Waveshaper.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kWaveshaper = 16;
constexpr float kLowpassLevel = 1.4142135f;

// Top Amount, Bottom Amt, Rectifier, Filter, LFO Amount, LFO Speed.
std::array<float, 7> shaperSettings(float top, float bottom, float rectifier, float filter = 1.0f,
                                    float amount = 0.0f, float speed = 0.0f)
{
    return {top, bottom, rectifier, filter, amount, speed, 0.0f};
}

// The value that picks entry i of the reversed sync division list by int(30.99 v).
float divisionValue(int i)
{
    return (static_cast<float>(i) + 0.5f) / 30.99f;
}

double fold(double x, double top, double bottom, double rectifier)
{
    const double f = x > 0 ? std::pow(2.0, 4 * top) - 1 : std::pow(2.0, 4 * bottom) - 1;
    const double g = x > 0 ? 1.0 : 1.0 - 2 * rectifier;
    return g * x * std::cos(6.283180236816406 * f * x);
}
} // namespace

TEST(Waveshaper, SteadyInputsFollowTheFoldCurve)
{
    // A steady input settles the low-pass at its level times the folded value.
    const struct
    {
        float top, bottom, rectifier;
    } settings[] = {
        {0.0f, 0.0f, 0.0f}, // identity
        {0.5f, 0.25f, 0.0f},
        {1.0f, 0.5f, 0.5f},   // half-wave: nothing below zero
        {0.75f, 0.75f, 1.0f}, // full-wave: x and -x alike
    };
    const float inputs[] = {-0.9f, -0.3f, -0.05f, 0.0f, 0.05f, 0.3f, 0.9f};
    for (const auto& s : settings)
        for (float x : inputs)
        {
            auto rig = EffectRig::make(kWaveshaper);
            rig->set(shaperSettings(s.top, s.bottom, s.rectifier));
            float out = 0;
            for (int n = 0; n < 3000; ++n)
                out = rig->wet(x, x).first;
            const double expected = kLowpassLevel * fold(x, s.top, s.bottom, s.rectifier);
            EXPECT_NEAR(out, expected, 2e-5) << s.top << " " << s.bottom << " " << s.rectifier << " x " << x;
        }
}

TEST(Waveshaper, TheSweepRunsOncePerSyncedLengthBetweenItsLimits)
{
    // "Filter" 0.5 and "LFO Amount" 0.3: the cutoff runs 20 x 2^(10 (0.5 +- 0.3)) Hz, one cycle per
    // length at the tempo (240 x rate / tempo samples per whole note).
    const struct
    {
        float rate, tempo;
        int division;      // reversed sync division entry
        double wholeNotes; // its length
    } cases[] = {
        {44100, 120, 20, 0.25}, // "1/4": 22050 samples
        {48000, 90, 23, 0.125}, // "1/8"
        {96000, 140, 17, 0.5},  // "1/2"
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kWaveshaper, c.rate, c.tempo);
        rig->set(shaperSettings(0.0f, 0.0f, 0.0f, 0.5f, 0.3f, divisionValue(c.division)));
        const double period = c.wholeNotes * 240.0 * c.rate / c.tempo;
        std::vector<float> cutoff;
        float low = 1e9f, high = 0;
        for (int n = 0; n < static_cast<int>(3 * period); ++n)
        {
            rig->wet(0.0f, 0.0f);
            cutoff.push_back(rig->filters.lastCutoff[32]);
            if (n >= 16) // from the first LFO step on
            {
                low = std::min(low, cutoff.back());
                high = std::max(high, cutoff.back());
            }
        }
        EXPECT_NEAR(low, 20.0 * std::pow(2.0, 2.0), 0.5) << c.rate;
        EXPECT_NEAR(high, 20.0 * std::pow(2.0, 8.0), 10.0) << c.rate;
        // Upward crossings of the centre, one per cycle.
        const float centre = 20.0f * 32.0f;
        std::vector<int> ups;
        for (size_t n = 1; n < cutoff.size(); ++n)
            if (cutoff[n - 1] < centre && cutoff[n] >= centre)
                ups.push_back(static_cast<int>(n));
        ASSERT_GE(ups.size(), 2u) << c.rate;
        // One cycle is 2^25 / increment samples, within 0.1 % of the length.
        const double cycle = 33554432.0 / rig->slot.waveshaper.waveshaperLfoIncrement;
        EXPECT_NEAR(ups[1] - ups[0], cycle, 32.0) << c.rate;
        EXPECT_NEAR(cycle, period, period * 1e-3) << c.rate;
        EXPECT_EQ(rig->filters.filterType[33], 1);
        EXPECT_FLOAT_EQ(rig->filters.lastResonance[33], 0.1f);
    }
}

TEST(Waveshaper, IncrementsOfTheSpeedEnds)
{
    auto rig = EffectRig::make(kWaveshaper);
    rig->set(shaperSettings(0, 0, 0, 0.5f, 1.0f, 0.0f)); // "Off"
    EXPECT_EQ(rig->slot.waveshaper.waveshaperLfoIncrement, 67108860u);
    rig->set(shaperSettings(0, 0, 0, 0.5f, 1.0f, divisionValue(1))); // "16/1*": 18 whole notes
    EXPECT_EQ(rig->slot.waveshaper.waveshaperLfoIncrement,
              static_cast<uint32_t>(std::floor(67108860.0 / (18.0 * 480.0 * 367.5 + 1.0) + 0.5)));
    // "Off" steps the phase back by 32 every 16 samples.
    rig->set(shaperSettings(0, 0, 0, 0.5f, 1.0f, 0.0f));
    rig->context.sampleCounter = 15;
    rig->slot.waveshaper.waveshaperLfoPhase = 1000;
    rig->wet(0.0f, 0.0f);
    EXPECT_EQ(rig->slot.waveshaper.waveshaperLfoPhase, 1000u - 32u);
}
