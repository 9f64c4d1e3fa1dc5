// Chorus, Flanger and Phaser driven alone through a slot: their delays, LFO rates and depths, the
// feedback limits and the Phaser's stages and spread.

#include "EffectRig.h"

#include "effects/EffectCommon.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kChorus = 3, kFlanger = 4, kPhaser = 5;

// The speed value of entry i of the reversed sync division list ("1/4" is entry 20).
float speed(int entry)
{
    return choice(entry, kSyncDivisionFactor);
}

// Samples of one LFO cycle for a phase step per sample (2^24 phase units a cycle).
double cycle(double stepPerSample)
{
    return 16777216.0 / stepPerSample;
}
} // namespace

TEST(ModulatedTypes, ChorusDelaysEachSideCrosswise)
{
    // At 20480 Hz the top "LP Filter" coefficient is limited to 1, so the lines hold the plain
    // inputs. "Length" 0 and "Width" 0: the left output is the right input 1 sample back, the right
    // output the left input 1 + "Widen" samples back.
    struct Case
    {
        float widen;
        int right;
    };
    for (const Case& c : {Case{0.0f, 5}, Case{0.5f, 65}, Case{1.0f, 1025}})
    {
        auto rig = EffectRig::make(kChorus, 20480);
        rig->set({0, 0, 0.5f, 0.5f, 1.0f, c.widen, 0});
        std::vector<float> l, r;
        for (int t = 0; t < 1100; ++t)
        {
            const auto [a, b] = rig->wet(t == 0 ? 1.0f : 0.0f, t == 0 ? -1.0f : 0.0f);
            l.push_back(a);
            r.push_back(b);
        }
        EXPECT_NEAR(l[1], -1.0f, 1e-6f);
        EXPECT_NEAR(r[c.right], 1.0f, 1e-6f) << c.widen;
        EXPECT_NEAR(r[c.right - 1] + r[c.right + 1], 0.0f, 1e-6f) << c.widen;
    }
}

TEST(ModulatedTypes, ChorusLfoRatesAndDepth)
{
    struct Case
    {
        float rate, speedValue, spread;
        uint32_t left, right;
    };
    const Case cases[] = {
        {44100, 0.0f, 0.0f, 3, 3},        // int(112640 / 44100 + 0.5): one cycle in about 127 s
        {44100, 1.0f, 1.0f, 2615, 10460}, // int(1024 x 112640 / 44100 + 0.5); Spread 1: 4 x as fast
        {96000, 0.5f, 0.5f, 38, 95},      // int(32 x 112640 / 96000 + 0.5) = 38; x 2.5
    };
    for (const Case& c : cases)
    {
        auto rig = EffectRig::make(kChorus, c.rate);
        rig->set({0.5f, 0.5f, c.speedValue, c.spread, 0.5f, 0.5f, 0});
        EXPECT_EQ(rig->slot.chorus.chorusIncrementLeft, c.left) << c.rate;
        EXPECT_EQ(rig->slot.chorus.chorusIncrementRight, c.right) << c.rate;
    }
    // "Width" 1: the delay sweeps from 0.01 x length to length (length 50 ms + 1 sample at "Length" 1).
    auto rig = EffectRig::make(kChorus);
    rig->set({1.0f, 1.0f, 1.0f, 0, 1, 0, 0});
    EXPECT_FLOAT_EQ(rig->slot.chorus.chorusLength, 2206.0f);
    EXPECT_FLOAT_EQ(rig->slot.chorus.chorusDepth, 0.99f);
}

TEST(ModulatedTypes, ASweepBelowOneSampleReadsTheNewestSample)
{
    // "Length" 0 with "Width" 1 sweeps the delay between 0.01 and 1 sample: it reads the sample
    // written last, never the entry a whole ring old.
    auto rig = EffectRig::make(kChorus, 20480);
    rig->set({0, 1.0f, 1.0f, 0.5f, 1.0f, 0, 0});
    for (int t = 0; t < 5000; ++t)
    {
        const float in = std::sin(0.01f * t);
        const float out = rig->wet(0.0f, in).first;
        ASSERT_NEAR(out, t == 0 ? 0.0f : std::sin(0.01f * (t - 1)), 1e-5f) << t;
    }
}

TEST(ModulatedTypes, LongChorusAndFlangerDelaysFitTheirLinesAt512kHz)
{
    // 512 kHz, "Length" 1 and "Widen" 1: 25601 + 1024 samples, inside the 32768-entry lines. An
    // impulse comes back once, at that delay.
    auto rig = EffectRig::make(kChorus, 512000);
    rig->set({1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0});
    int peak = -1;
    float best = 0;
    for (int t = 0; t < 32768 + 100; ++t)
    {
        const float r = rig->wet(t == 0 ? 1.0f : 0.0f, 0.0f).second;
        if (std::fabs(r) > best)
            best = std::fabs(r), peak = t;
    }
    EXPECT_EQ(peak, 25601 + 1024);
}

TEST(ModulatedTypes, FlangerLfoFollowsTheTempoAndStandsStillWhenOff)
{
    struct Case
    {
        float rate, tempo;
        int entry;
        uint32_t increment;
    };
    const Case cases[] = {
        // "1/4" at 120 BPM, 44100 Hz: int(4194303.75 / (0.25 x 120 x 367.5 + 1) + 0.5) = 380, a cycle
        // of 44150 samples: about two quarter notes.
        {44100, 120, 20, 380},
        {44100, 120, 0, 0},  // "Off"
        {48000, 60, 14, 44}, // "1/1": 4194303.75 / 96001
    };
    for (const Case& c : cases)
    {
        auto rig = EffectRig::make(kFlanger, c.rate, c.tempo);
        rig->set({0.5f, 0.5f, speed(c.entry), 0.5f, 0.5f, 0.5f, 0.5f});
        EXPECT_EQ(rig->slot.flanger.flangerIncrement, c.increment) << c.entry;
        if (c.increment == 380)
        {
            EXPECT_EQ(static_cast<int>(cycle(c.increment)), 44150);
        }
        const uint32_t before = rig->slot.chorus.chorusPhaseLeft;
        for (int t = 0; t < 100; ++t)
            rig->wet(0.0f, 0.0f);
        EXPECT_EQ(rig->slot.chorus.chorusPhaseLeft, (before + 100 * c.increment) & 0xFFFFFF);
    }
}

TEST(ModulatedTypes, FlangerFeedbackCrossesOverAndIsLimited)
{
    // "Feedback" 0.5: no feedback, the lines hold the plain inputs.
    auto rig = EffectRig::make(kFlanger);
    rig->set({0.5f, 0.5f, speed(20), 0.5f, 0.5f, 0.5f, 0.5f});
    for (int t = 0; t < 50; ++t)
    {
        rig->wet(0.1f * t, -0.5f);
        const uint32_t n = rig->context.sampleCounter & kChorusMask;
        EXPECT_NEAR(rig->slot.chorusLines[0][n], 0.1f * t, 1e-6f);
        EXPECT_NEAR(rig->slot.chorusLines[1][n], -0.5f, 1e-6f);
    }
    // "Feedback" 0 and 1 with a loud input: no line entry ever leaves +-10.
    for (float feedback : {0.0f, 1.0f})
    {
        auto loud = EffectRig::make(kFlanger);
        loud->set({0.0f, 0.0f, speed(0), feedback, 0.5f, 0.5f, 0.5f});
        for (int t = 0; t < 20000; ++t)
            loud->wet(t % 2 ? 40.0f : -40.0f, 40.0f);
        for (int i = 0; i < kChorusRing; ++i)
            ASSERT_LE(std::fabs(loud->slot.chorusLines[0][i]), 10.0f + 1e-6f) << i;
    }
}

TEST(ModulatedTypes, PhaserStagesSpreadAndRate)
{
    struct Case
    {
        float stages;
        int expected;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 4}, Case{1.0f, 8}})
    {
        auto rig = EffectRig::make(kPhaser);
        rig->set({c.stages, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        EXPECT_EQ(rig->slot.phaser.phaserStages, c.expected);
    }
    // "1/4" at 120 BPM, 44100 Hz: int(67108860 / 44101 + 0.5) = 1522, 8 x 1522 every 16 samples: a
    // cycle of 22046 samples, one beat (22050) to within the rounding.
    auto rig = EffectRig::make(kPhaser);
    rig->set({0.5f, 0.5f, 0.5f, 0.5f, speed(20), 0.5f, 0.5f});
    EXPECT_EQ(rig->slot.phaser.phaserIncrement, 1522u);
    EXPECT_EQ(static_cast<int>(cycle(1522.0 / 2.0)), 22046);
    // "Off": the phase drifts back by 32 every 16 samples.
    rig->set({0.5f, 0.5f, 0.5f, 0.5f, speed(0), 0.5f, 0.5f});
    const uint32_t before = rig->slot.phaser.phaserPhase;
    for (int t = 0; t < 160; ++t)
        rig->wet(0.0f, 0.0f);
    EXPECT_EQ(rig->slot.phaser.phaserPhase, (before - 320u) & 0xFFFFFF);

    // "Spread" 0 and 1: the left output is the right one 5 or 1025 samples later ("Feedback" 0,
    // "Pan Mod" 0, equal inputs).
    for (const auto& [spread, lag] : {std::pair{0.0f, 5}, std::pair{1.0f, 1025}})
    {
        auto p = EffectRig::make(kPhaser);
        p->set({0.5f, 0.5f, 0.0f, 0.5f, speed(20), spread, 0.0f});
        std::vector<float> l, r;
        for (int t = 0; t < 1200; ++t)
        {
            const float in = std::sin(0.05f * t);
            const auto [a, b] = p->wet(in, in);
            l.push_back(a);
            r.push_back(b);
        }
        for (int t = lag; t < 1200; t += 37)
            EXPECT_NEAR(l[t], r[t - lag], 1e-6f) << spread << " " << t;
    }
}

TEST(ModulatedTypes, PhaserCoefficientSweepsFromThePitchUp)
{
    // "Width" 0: the all-pass frequency stays 15 x 2^(11 x "Pitch") Hz.
    for (float pitch : {0.0f, 0.5f, 1.0f})
    {
        auto rig = EffectRig::make(kPhaser);
        rig->set({0.5f, pitch, 0.5f, 0.0f, speed(20), 0.5f, 0.5f});
        for (int t = 0; t < 64; ++t)
            rig->wet(0.0f, 0.0f);
        const double w = 15.0 * std::pow(2.0, 11.0 * pitch) / 44100.0;
        EXPECT_NEAR(rig->slot.phaser.phaserCoefficient, (1 - w) / (1 + w), 1e-4) << pitch;
    }
    // "Feedback" 1 with a loud input stays finite: the last stage's output is limited to +-10.
    auto rig = EffectRig::make(kPhaser);
    rig->set({1.0f, 0.5f, 1.0f, 0.5f, speed(20), 0.5f, 0.5f});
    for (int t = 0; t < 50000; ++t)
    {
        const auto [a, b] = rig->wet(t % 3 ? 5.0f : -5.0f, 5.0f);
        ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << t;
    }
    EXPECT_LE(std::fabs(rig->slot.phaser.phaserStageOutput[0][8]), 10.0f);
}
