// The Wah/Delay type through a slot: the sweep of its low-pass between the two ranges, the echo's
// length at several rates and tempos, its level and feedback, and the feedback's limit.

#include "EffectRig.h"

#include "effects/types/WahDelay.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kWahDelay = 13;

float divisionValue(int i) // reversed sync division entry i, int(30.99 v)
{
    return (static_cast<float>(i) + 0.5f) / 30.99f;
}

float noteValueParameter(int i) // note value entry i, int(14.99 v)
{
    return (static_cast<float>(i) + 0.5f) / 14.99f;
}

// Low Range, High Range, Speed, Resonance, Delay, Feedback, Delay Volume.
std::array<float, 7> wahSettings(float low, float high, float speed, float delay, float feedback,
                                 float volume)
{
    return {low, high, speed, 0.5f, delay, feedback, volume};
}
} // namespace

TEST(WahDelay, TheSweepRunsBetweenTheRangesOncePerSyncedLength)
{
    const struct
    {
        float low, high;
    } ranges[] = {{0.2f, 0.8f}, {0.9f, 0.3f}, {0.5f, 0.5f}};
    for (const auto& range : ranges)
    {
        auto rig = EffectRig::make(kWahDelay);
        rig->set(wahSettings(range.low, range.high, divisionValue(20), 0.0f, 0.0f, 0.0f)); // "1/4"
        const double period = 0.25 * 240.0 * 44100.0 / 120.0;                              // 22050
        std::vector<float> position;
        for (int n = 0; n < static_cast<int>(3 * period); ++n)
        {
            rig->wet(0.1f, 0.1f);
            position.push_back(rig->slot.wahDelay.wahPosition);
        }
        const float lo = *std::min_element(position.begin() + 16, position.end());
        const float hi = *std::max_element(position.begin() + 16, position.end());
        EXPECT_NEAR(lo, std::min(range.low, range.high), 2e-3f);
        EXPECT_NEAR(hi, std::max(range.low, range.high), 2e-3f);
        EXPECT_NEAR(rig->filters.lastCutoff[32], 20.0f * std::pow(2.0f, 10.0f * position.back()), 0.05f);
        EXPECT_FLOAT_EQ(rig->filters.lastResonance[33], 0.5f);
        if (range.low == range.high)
            continue;
        // The sweep crosses its middle upward once per cycle: 2^25 / increment samples, within 0.1 %
        // of the length.
        const float middle = 0.5f * (range.low + range.high);
        std::vector<int> ups;
        for (size_t n = 17; n < position.size(); ++n)
            if (position[n - 1] < middle && position[n] >= middle)
                ups.push_back(static_cast<int>(n));
        ASSERT_GE(ups.size(), 2u);
        const double cycle = 33554432.0 / rig->slot.wahDelay.wahLfoIncrement;
        EXPECT_NEAR(ups[1] - ups[0], cycle, 32.0);
        EXPECT_NEAR(cycle, period, period * 1e-3);
    }
}

TEST(WahDelay, EchoLengthsFollowTheNoteValueAndTheTempo)
{
    const struct
    {
        float rate, tempo;
        int noteValue;
        int length;
    } cases[] = {
        {44100, 120, 10, 22051}, // "1/4": 367.5 x 240 x 0.25 + 1
        {48000, 120, 7, 12001},  // "1/8"
        {44100, 400, 0, 552},    // "1/32T" at the fastest tempo: 110.25 x 240 / 48 + 1
        {44100, 120, 14, 66151}, // "1/2*"
        {192000, 1, 14, 262143}, // 34560001 samples: held at the ring's longest
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kWahDelay, c.rate, c.tempo);
        rig->set(wahSettings(0.5f, 0.5f, 0.0f, noteValueParameter(c.noteValue), 0.0f, 1.0f));
        EXPECT_EQ(rig->slot.wahDelay.wahDelayLength, c.length) << c.rate << " " << c.tempo;
    }
}

TEST(WahDelay, TheEchoIsTheWahSignalDelayedAndFedBack)
{
    // Two runs with the same input and sweep: the one with "Delay Volume" 1 is the wah signal of the
    // other plus that signal delayed by the length (and, with feedback, its repeats).
    const int length = 552;
    for (float feedback : {0.0f, 0.5f})
    {
        auto dry = EffectRig::make(kWahDelay, 44100, 400);
        auto echo = EffectRig::make(kWahDelay, 44100, 400);
        dry->set(wahSettings(0.3f, 0.7f, divisionValue(25), noteValueParameter(0), feedback, 0.0f));
        echo->set(wahSettings(0.3f, 0.7f, divisionValue(25), noteValueParameter(0), feedback, 1.0f));
        ASSERT_EQ(echo->slot.wahDelay.wahDelayLength, length);
        std::vector<float> wah, delayedSum;
        for (int n = 0; n < 4 * length; ++n)
        {
            const float x = n < 300 ? std::sin(0.05f * n) : 0.0f;
            wah.push_back(dry->wet(x, -x).first);
            const float out = echo->wet(x, -x).first;
            float expected = wah[n];
            // d[n] = w[n - L] + fb d[n - L]
            float d = 0, gain = 1;
            for (int m = n - length; m >= 0; m -= length, gain *= feedback)
                d += gain * wah[m];
            expected += d;
            ASSERT_NEAR(out, expected, 1e-5f) << feedback << " " << n;
        }
    }
}

TEST(WahDelay, FedBackValuesAreHeldWithinTen)
{
    auto rig = EffectRig::make(kWahDelay, 44100, 400);
    rig->set(wahSettings(1.0f, 1.0f, 0.0f, noteValueParameter(0), 1.0f, 1.0f));
    for (int n = 0; n < 50000; ++n)
    {
        const auto [l, r] = rig->wet(1e5f, -1e5f);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
        ASSERT_LE(std::fabs(l), 20.0f);
    }
    for (int i = 0; i < kFxDelayRing; ++i)
        ASSERT_LE(std::fabs(rig->slot.delayLeft[i]), 10.0f) << i;
}
