// Stereo Widener, AutoPan, Comb and Gator driven alone through a slot: delays, LFO rates and
// depths, the pan law, the comb network and the gate's clock, patterns and modes.

#include "EffectRig.h"

#include "effects/EffectCommon.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kWidener = 8, kComb = 10, kGator = 11, kAutoPan = 14;

float speed(int entry)
{
    return choice(entry, kSyncDivisionFactor);
}

// The parameter value of a 16-bit gate pattern, as the editor's step row stores it.
float pattern(uint32_t mask)
{
    return (static_cast<float>(mask) + 0.5f) * (1.0f / 65536.0f);
}
} // namespace

TEST(StereoTypes, WidenerDelaysTheRightSideOnly)
{
    // 20480 Hz: "LP Filter" 1 is limited to 1 and passes the signal; "Width" 0 holds the delay at
    // "Widen" (4..1024 samples), of which the interpolation takes one sample off.
    struct Case
    {
        float widen;
        int delay;
    };
    for (const Case& c : {Case{0.0f, 3}, Case{0.5f, 63}, Case{1.0f, 1023}})
    {
        auto rig = EffectRig::make(kWidener, 20480);
        rig->set({c.widen, 0.0f, 0.5f, 1.0f, 0.0f, 0, 0});
        std::vector<float> l, r;
        for (int t = 0; t < 1100; ++t)
        {
            const auto [a, b] = rig->wet(t == 0 ? 1.0f : 0.0f, t == 0 ? 1.0f : 0.0f);
            l.push_back(a);
            r.push_back(b);
        }
        EXPECT_NEAR(l[0], 1.0f, 2e-3f);
        EXPECT_NEAR(r[c.delay], 1.0f, 2e-3f) << c.widen;
        EXPECT_NEAR(r[c.delay - 1], 0.0f, 2e-3f) << c.widen;
    }
    // The triangle's rate: 2^(10 "Speed") x 0.02685546875 Hz.
    auto rig = EffectRig::make(kWidener);
    rig->set({0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0, 0});
    EXPECT_FLOAT_EQ(rig->slot.widener.widenerRate * 44100.0f, 1024 * 0.02685546875f);
}

TEST(StereoTypes, AutoPanSweepsThePanLawOncePerNote)
{
    // "Amount" 1 at "1/4", 120 BPM, 44100 Hz: the position runs the unipolar sine from 0 to 1 with
    // a cycle of 22046 samples (one beat within the rounding), stepped every 16 samples.
    auto rig = EffectRig::make(kAutoPan);
    rig->set({1.0f, speed(20), 0, 0, 0, 0, 0});
    EXPECT_EQ(rig->slot.autoPan.autoPanIncrement, 1522u);
    std::vector<float> l, r;
    for (int t = 0; t < 3 * 22046; ++t)
    {
        const auto [a, b] = rig->wet(1.0f, 1.0f);
        l.push_back(a);
        r.push_back(b);
        // The pan law: one side at full gain, the other at min(1, 2p) or min(1, 2 - 2p).
        ASSERT_TRUE(a == 1.0f || b == 1.0f) << t;
        ASSERT_GE(a, 0.0f);
        ASSERT_GE(b, 0.0f);
    }
    // Where the right gain reaches 0 (the position at 0), once per cycle.
    std::vector<int> zeros;
    for (int t = 1; t < static_cast<int>(r.size()); ++t)
        if (r[t] < 0.01f && r[t - 1] >= 0.01f)
            zeros.push_back(t);
    ASSERT_GE(zeros.size(), 2u);
    for (size_t i = 1; i < zeros.size(); ++i)
        EXPECT_NEAR(zeros[i] - zeros[i - 1], 22046, 16);

    // "Amount" 0: both gains 1, the pair unchanged.
    rig->set({0.0f, speed(20), 0, 0, 0, 0, 0});
    for (int t = 0; t < 40; ++t)
    {
        const auto [a, b] = rig->wet(0.3f, -0.7f);
        if (t >= 16)
        {
            EXPECT_EQ(a, 0.3f);
            EXPECT_EQ(b, -0.7f);
        }
    }
}

TEST(StereoTypes, CombCrossesTheSidesAtTheTunedDelays)
{
    // "Feed" 0.5: no feedback. The left output is the right input D1 samples back, the right output
    // the left input D2 back. At 44100 Hz "Freq" 0 gives 537600 / 256 = 2100 samples, "Freq" 1 551 /
    // 256, read as 3 samples.
    struct Case
    {
        float freq1, freq2;
        int d1, d2;
    };
    for (const Case& c : {Case{0.0f, 1.0f, 2100, 3}, Case{1.0f, 0.0f, 3, 2100}})
    {
        auto rig = EffectRig::make(kComb);
        rig->set({c.freq1, 0.5f, 0.0f, c.freq2, 0.5f, 0.0f, 0.5f});
        std::vector<float> l, r;
        for (int t = 0; t < 2200; ++t)
        {
            const auto [a, b] = rig->wet(t == 0 ? 1.0f : 0.0f, t == 0 ? -1.0f : 0.0f);
            l.push_back(a);
            r.push_back(b);
        }
        EXPECT_NEAR(l[c.d1], -1.0f, 1e-6f);
        EXPECT_NEAR(r[c.d2], 1.0f, 1e-6f);
        EXPECT_NEAR(l[c.d1 - 1] + l[c.d1 + 1] + r[c.d2 - 1] + r[c.d2 + 1], 0.0f, 1e-6f);
    }
}

TEST(StereoTypes, CombFeedbackDecayAndLimit)
{
    // Comb 1 "Feed" 1 (g1 = 1) and comb 2 "Feed" 0.5 + 1/32 (g2 = (1/16)^(1/4) = 0.5): an impulse
    // circulates with the loop gain 0.5 every D1 + D2 samples.
    auto rig = EffectRig::make(kComb);
    rig->set({1.0f, 1.0f, 0.0f, 1.0f, 0.5f + 1.0f / 32.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(rig->slot.comb.combFeedback[0], 1.0f);
    EXPECT_FLOAT_EQ(rig->slot.comb.combFeedback[1], 0.5f);
    std::vector<float> l;
    for (int t = 0; t < 40; ++t)
        l.push_back(rig->wet(0.0f, t == 0 ? 1.0f : 0.0f).first);
    EXPECT_NEAR(l[3], 1.0f, 1e-6f);
    EXPECT_NEAR(l[9], 0.5f, 1e-6f);
    EXPECT_NEAR(l[15], 0.25f, 1e-6f);

    // g1 g2 = -1 (comb 1 "Feed" 1, comb 2 "Feed" 0): only the limit holds the loop.
    rig->set({0.5f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f});
    for (int t = 0; t < 50000; ++t)
    {
        const auto [a, b] = rig->wet(t % 5 ? 2.0f : -3.0f, 1.0f);
        ASSERT_LE(std::fabs(a), 10.0f + 1e-6f);
        ASSERT_LE(std::fabs(b), 10.0f + 1e-6f);
    }
    // The tempo-synced LFO: "1/4" at 120 BPM steps 1522 per sample, a cycle of 11023 samples.
    rig->set({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, speed(20)});
    EXPECT_EQ(rig->slot.comb.combLfoIncrement, 1522u);
    EXPECT_EQ(static_cast<int>(16777216.0 / 1522), 11023);
}

TEST(StereoTypes, GatorFollowsItsPatternOnTheFreeClock)
{
    // Speed entry 20 (v = 2): the 16 steps last one beat, 22050 samples at 120 BPM and 44100 Hz.
    // "Smoothing" 0 lets each level reach its step's gain within a sample or two.
    const uint32_t left = 0b1010'0110'1100'0101, right = 0xFFFF;
    auto rig = EffectRig::make(kGator);
    rig->set({choice(20, kSyncDivisionFactor), 0.0f, 0.0f, pattern(left), pattern(right), 0, 0.0f});
    std::vector<float> l, r;
    for (int t = 0; t < 22050; ++t)
    {
        const auto [a, b] = rig->wet(1.0f, 1.0f);
        l.push_back(a);
        r.push_back(b);
    }
    for (int step = 0; step < 16; ++step)
    {
        const int middle = static_cast<int>((step + 0.5) * 22050 / 16);
        EXPECT_NEAR(l[middle], (left >> step) & 1 ? 1.0f : 0.0f, 1e-4f) << step;
        EXPECT_NEAR(r[middle], 1.0f, 1e-4f) << step;
    }

    // Mode "Left only": the right output is the right input.
    rig->set({choice(20, kSyncDivisionFactor), 0.0f, 0.5f, pattern(0), pattern(0), 0, 0.0f});
    for (int t = 0; t < 200; ++t)
    {
        const auto [a, b] = rig->wet(0.5f, 0.25f);
        EXPECT_EQ(b, 0.25f + 1e-15f);
        if (t > 10)
        {
            EXPECT_NEAR(a, 0.0f, 1e-6f);
        }
    }
}

TEST(StereoTypes, GatorFollowsTheHostPosition)
{
    struct Case
    {
        bool present;
        int32_t flags;
        double ppq;
        float sync;
        int step;
    };
    constexpr int32_t playing = kHostTransportPlaying, valid = kHostPpqPosValid;
    const Case cases[] = {
        {true, valid, 0.5, 0.5f, 8},             // "On": trunc(2 x 8 x 0.5)
        {true, valid, -0.25, 0.5f, 12},          // pre-roll wraps: -4 is step 12
        {true, 0, 3.0, 0.5f, 0},                 // no valid position: 0
        {false, 0, 3.0, 0.5f, 0},                // no time info
        {true, valid | playing, 1.75, 1.0f, 12}, // "Auto" while playing: 28 mod 16
        {true, valid, 1e12, 0.5f, 0},            // a far position does not overflow
    };
    for (const Case& c : cases)
    {
        auto rig = EffectRig::make(kGator);
        rig->context.host = HostPosition{c.present, c.flags, c.ppq};
        // Only the expected step is open on the left.
        rig->set(
            {choice(20, kSyncDivisionFactor), 0.0f, 0.0f, pattern(1u << c.step), pattern(0xFFFF), 0, c.sync});
        float a = 0;
        for (int t = 0; t < 8; ++t)
            a = rig->wet(1.0f, 1.0f).first;
        EXPECT_NEAR(a, 1.0f, 1e-4f) << c.ppq;
        EXPECT_EQ(static_cast<int>(rig->slot.fxLfoPhase), c.step) << c.ppq;
    }
    // "Auto" with the host stopped runs free from where it is.
    auto rig = EffectRig::make(kGator);
    rig->context.host = HostPosition{
        true,
        kHostPpqPosValid,
        0.5,
    };
    rig->set({choice(20, kSyncDivisionFactor), 0.0f, 0.0f, pattern(0xFFFF), pattern(0xFFFF), 0, 1.0f});
    rig->slot.fxLfoPhase = 5.0f;
    rig->wet(0.0f, 0.0f);
    EXPECT_NEAR(rig->slot.fxLfoPhase, 5.0f + 32.0f / 44100.0f, 1e-5f);
}
