// The Distort type: its drive stage and soft clip curves, and through a slot its coefficients, the
// tone filters with the mod wheel, the rectifier, the limiter and the output's bounds.

#include "EffectRig.h"

#include "effects/DriveStage.h"
#include "effects/OutputStage.h"
#include "effects/types/Distort.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Index of the type in the table that effectKind reads; each rig below is made with it.
constexpr int kDistort = 6;

// Limit, Rect, Distort, Tone, Emp, Post-Boost, M. Whl > Tone.
std::array<float, 7> distortSettings(float limit, float rect, float distort, float postBoost = 0.75f,
                                     float tone = 0.5f, float wheel = 0.5f)
{
    // The arguments do not follow the parameter order: postBoost comes before tone and wheel so
    // that tests can default the last two. Emp is fixed at 0.3, which the resonance check below
    // relies on.
    return {limit, rect, distort, tone, 0.3f, postBoost, wheel};
}
} // namespace

// For drives from 1.01 up, the rows follow in (1 + d) / (1 + d |in|): 255 and 0.01 give 2.56 /
// 3.55 = 0.7211. At 1e5 that alone would give about 1.004, so the last two rows also need the
// result held to +-1.
TEST(Distort, DriveStageCurve)
{
    const struct
    {
        float drive, in, out;
    } cases[] = {
        {1.01f, 0.1f, 0.18256f}, // 0.201 / 1.101
        {1.0099f, 0.1f, 0.1f},   // just below 1.01: off
        {0.0f, 0.3f, 0.3f},      //
        {255.0f, 0.01f, 0.7211f},   {255.0f, 0.1f, 0.9660f},   {255.0f, 0.5f, 0.9961f},
        {255.0f, -0.01f, -0.7211f}, {255.0f, -0.1f, -0.9660f}, {255.0f, -0.5f, -0.9961f},
        {255.0f, 1e5f, 1.0f},       {255.0f, -1e5f, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(driveStage(c.in, c.drive), c.out, 1e-4f) << c.drive << " " << c.in;
}

// Inputs beyond +-1 must stay at +-1. Zero must give 1e-15 and not 0: EXPECT_FLOAT_EQ compares
// within a few float steps, so a plain 0 would fail the last row.
TEST(Distort, SoftClipCurve)
{
    const struct
    {
        float in, out;
    } cases[] = {{0.5f, 0.625f}, {-0.5f, -0.625f}, {1.0f, 1.0f},  {-1.0f, -1.0f},
                 {1.5f, 1.0f},   {-7.0f, -1.0f},   {0.0f, 1e-15f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(softClip(c.in), c.out) << c.in;
}

// The rows fit drive = 2^(8 Distort) - 1 (0.5 gives 15), rectify = 2 Rect - 1 and post gain =
// 10^(2 Post-Boost - 1.5), which is 1 at 0.75.
TEST(Distort, CoefficientsFromTheParameters)
{
    const struct
    {
        float limit, rect, distort, postBoost;
        float drive, rectify, postGain;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0316228f},
        {0.5f, 0.5f, 0.5f, 0.75f, 15.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, 255.0f, 1.0f, 3.1622777f},
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kDistort);
        rig->set(distortSettings(c.limit, c.rect, c.distort, c.postBoost));
        const DistortState& d = rig->slot.distort;
        EXPECT_FLOAT_EQ(d.distortDrive, c.drive);
        EXPECT_FLOAT_EQ(d.distortLimit, c.limit);
        EXPECT_FLOAT_EQ(d.distortRectify, c.rectify);
        EXPECT_NEAR(d.distortPostGain, c.postGain, 1e-6f);
        // The rig's slot uses entries 32 and 33 of the filter bank, both of the same filter type;
        // the resonance is the Emp value from distortSettings.
        EXPECT_EQ(rig->filters.filterType[32], 3);
        EXPECT_EQ(rig->filters.filterType[33], 3);
        EXPECT_FLOAT_EQ(rig->filters.lastResonance[32], 0.3f);
    }
}

// The centre is 20 x 2^(10 t) Hz, with t = tone + (2 wheelAmount - 1) wheel held to 0..1. The last
// row has t = 0.2 + 0.5 x 0.4 = 0.4, so 320 Hz.
TEST(Distort, ToneCentreFollowsTheModWheel)
{
    const struct
    {
        float tone, wheelAmount, wheel, centreHz;
    } cases[] = {
        {0.5f, 0.5f, 1.0f, 640.0f},   // 0.5: no mod wheel
        {0.5f, 1.0f, 1.0f, 20480.0f}, // t = 1.5 clamped to 1
        {0.5f, 0.0f, 1.0f, 20.0f},    // t = -0.5 clamped to 0
        {0.2f, 0.75f, 0.4f, 20.0f * std::pow(2.0f, 10.0f * (0.2f + 0.5f * 0.4f))},
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kDistort);
        // The wheel must be set before set(), which runs the coefficient update that reads it; no
        // sample is processed here.
        rig->context.modWheelSmoothed = c.wheel;
        rig->set(distortSettings(1.0f, 1.0f, 0.0f, 0.75f, c.tone, c.wheelAmount));
        EXPECT_NEAR(rig->filters.lastCutoff[32], c.centreHz, 1e-3f * c.centreHz)
            << c.tone << " " << c.wheelAmount;
        EXPECT_EQ(rig->filters.lastCutoff[33], rig->filters.lastCutoff[32]);
    }
}

// Rect sets the factor for the negative half: 0.5 gives 0 and drops it, 0 gives -1 and folds it
// up, 1 gives 1 and keeps it.
TEST(Distort, RectifierLimiterAndBoundsThroughTheSlot)
{
    const struct
    {
        float limit, rect, distort;
        bool negatives; // negative outputs occur
        float bound;    // |out| stays within it
    } cases[] = {
        {0.0f, 1.0f, 1.0f, false, 1e-15f}, // "Limit" 0 mutes: every output is 1e-15
        {1.0f, 0.5f, 0.5f, false, 1.0f},   // half-wave
        {1.0f, 0.0f, 0.5f, false, 1.0f},   // full-wave
        {1.0f, 1.0f, 0.5f, true, 1.0f},    //
        {0.2f, 1.0f, 1.0f, true, 0.2f * 1.5f},
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kDistort);
        rig->set(distortSettings(c.limit, c.rect, c.distort));
        bool sawNegative = false;
        for (int n = 0; n < 8000; ++n)
        {
            // About 40 cycles at a normal level, then as many at 1e5, so the bounds are also held
            // under extreme input. The run crosses several of the rig's 1024-sample coefficient
            // updates.
            const float x = (n < 4000 ? 0.8f : 1e5f) * std::sin(2 * 3.14159265f * 440.0f / 44100.0f * n);
            const auto [l, r] = rig->wet(x, -x);
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
            ASSERT_LE(std::fabs(l), c.bound) << n;
            ASSERT_LE(std::fabs(r), c.bound) << n;
            if (c.limit == 0.0f)
            {
                ASSERT_EQ(l, 1e-15f) << n;
            }
            // The margin of -1e-9 keeps tiny residues around zero from counting as a negative
            // half-wave.
            sawNegative = sawNegative || l < -1e-9f;
        }
        EXPECT_EQ(sawNegative, c.negatives) << c.limit << " " << c.rect;
    }
}
