// The slot frame: the mix and pan laws, None, the common code after every type, the type table and
// the shared delay and coefficient limits.

#include "EffectRig.h"

#include "effects/EffectCommon.h"

#include <gtest/gtest.h>

// With m = mix + offset - 0.5 held to 0..1, dry is 2 (1 - m) and wet is 2 m, each limited to 1.
// Mix 0.5 with offset 0.25 gives m = 0.25: dry 1, wet 0.5.
TEST(EffectSlot, MixLawGivesDryAndWetGains)
{
    struct Case
    {
        float mix, offset, dry, wet;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 1.0f, 1.0f},   // the middle: full dry and full wet
        {0.0f, 0.5f, 1.0f, 0.0f},   // wet falls to 0, dry held
        {0.25f, 0.5f, 1.0f, 0.5f},  //
        {0.75f, 0.5f, 0.5f, 1.0f},  // dry falls, wet held
        {1.0f, 0.5f, 0.0f, 1.0f},   //
        {0.75f, 0.75f, 0.0f, 1.0f}, // m = 1
        {1.0f, 1.0f, 0.0f, 1.0f},   // m = 1.5 clamped to 1
        {0.0f, 0.0f, 1.0f, 0.0f},   // m = -0.5 clamped to 0
        {0.5f, 0.25f, 1.0f, 0.5f},  // the offset shifts the mix
    };
    auto slot = std::make_unique<EffectSlot>();
    for (const Case& c : cases)
    {
        updateSlotGains(*slot, c.mix, c.offset, 0.5f);
        EXPECT_FLOAT_EQ(slot->dryGain, c.dry) << c.mix << " " << c.offset;
        EXPECT_FLOAT_EQ(slot->wetGain, c.wet) << c.mix << " " << c.offset;
    }
}

// Pan follows the same shape: left is 2 (1 - pan) and right 2 pan, each limited to 1, so the
// centre leaves both sides at the full wet gain.
TEST(EffectSlot, PanLawScalesTheWetGainPerSide)
{
    struct Case
    {
        float pan, left, right;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.5f}, {0.5f, 1.0f, 1.0f}, {0.75f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    auto slot = std::make_unique<EffectSlot>();
    // Mix 0.5 has a wet gain of 1, which would hide a missing factor; mix 0.25 has 0.5, so pan
    // 0.25 must give 0.5 on the left and 0.25 on the right.
    for (const Case& c : cases)
        for (float mix : {0.25f, 0.5f})
        {
            updateSlotGains(*slot, mix, 0.5f, c.pan);
            EXPECT_FLOAT_EQ(slot->panGain[0], c.left * slot->wetGain) << c.pan;
            EXPECT_FLOAT_EQ(slot->panGain[1], c.right * slot->wetGain) << c.pan;
        }
}

TEST(EffectSlot, NoneScalesTheBusByTheDryGainAndRunsNoCommonCode)
{
    auto rig = EffectRig::make(0);
    for (float mix : {0.5f, 0.75f, 1.0f})
    {
        rig->mix = mix;
        // The gains are computed in the setup, and frame() repeats it only every 1024 samples, so
        // a new mix needs this call to take effect at once.
        rig->setup();
        rig->slot.outLeft = 3.0f; // left as it is by None
        const auto [l, r] = rig->frame(0.8f, -0.4f);
        // Here 1e-15 is added to the gain before the multiplication, while the other types add it
        // to the product. The comparison is exact, so the order matters. At mix 1 the dry gain is
        // 0 and only input x 1e-15 remains.
        const float g = rig->slot.dryGain + 1e-15f;
        EXPECT_EQ(l, 0.8f * g);
        EXPECT_EQ(r, -0.4f * g);
        EXPECT_EQ(rig->slot.outLeft, 3.0f);
    }
}

TEST(EffectSlot, EveryOtherTypeIsMixedWithTheFrameLaw)
{
    // AutoPan with "Amount" 0 passes its input as its wet output: bus x dry + 1e-15 + out x pan gain.
    auto rig = EffectRig::make(14);
    // Mix 0.75 gives dry 0.5 and wet 1; pan 0.25 then gives 1 on the left and 0.5 on the right,
    // the constants expected below. Both are set before set(), which computes the gains.
    rig->mix = 0.75f;
    rig->pan = 0.25f;
    rig->set({0.0f, 0.5f, 0, 0, 0, 0, 0});
    for (int n = 0; n < 40; ++n)
    {
        const float in = 0.01f * n - 0.2f;
        // The expected sums read outLeft and outRight after the frame, when they hold this
        // sample's wet output, and add the terms in the frame's own order because the comparison
        // is exact.
        const auto [l, r] = rig->frame(in, -in);
        EXPECT_EQ(l, in * 0.5f + 1e-15f + rig->slot.outLeft * 1.0f) << n;
        EXPECT_EQ(r, -in * 0.5f + 1e-15f + rig->slot.outRight * 0.5f) << n;
    }
}

TEST(EffectSlot, TypeTableHoldsSeventeenKindsAndBoundsTheCode)
{
    for (int t = 0; t < kFxTypeCount; ++t)
    {
        const EffectKind& kind = effectKind(t);
        EXPECT_TRUE(kind.reset && kind.setup && kind.process) << t;
    }
    // A type code outside the table resolves to the nearest end, so a bad code still gives a
    // usable entry. Addresses are compared, which also shows below that neighbouring codes have
    // entries of their own.
    EXPECT_EQ(&effectKind(-1), &effectKind(0));
    EXPECT_EQ(&effectKind(17), &effectKind(16));
    EXPECT_EQ(&effectKind(1000), &effectKind(16));
    for (int t = 1; t < kFxTypeCount; ++t)
        EXPECT_NE(&effectKind(t), &effectKind(t - 1)) << t;
}

// Lengths below 1 become 1, and 262143 is the longest kept: 262144 already comes back one shorter.
TEST(EffectSlot, DelaysStayInsideTheirRing)
{
    struct Case
    {
        int64_t length;
        int32_t expected;
    };
    const Case cases[] = {{-5, 1},           {0, 1},           {1, 1},
                          {22051, 22051},    {262143, 262143}, {262144, 262143},
                          {7938001, 262143}, {288000, 262143}};
    for (const Case& c : cases)
        EXPECT_EQ(clampDelay(c.length, kFxDelayRing), c.expected) << c.length;
    // With a float length the fraction survives, the minimum is again 1, and the chorus ring's
    // limit is 32766.
    EXPECT_EQ(clampDelay(0.25f, kChorusRing), 1.0f);
    EXPECT_EQ(clampDelay(1.5f, kChorusRing), 1.5f);
    EXPECT_EQ(clampDelay(40000.0f, kChorusRing), 32766.0f);
}

// The coefficient is 20 x 2^(11 v) / rate. A one-pole low-pass is stable only below 2, so 2 and
// above become 1. Values between 1 and 2 are kept, as 1.858 at 22050 Hz shows, so this is not a
// plain limit at 1.
TEST(EffectSlot, OnePoleCoefficientsOfTwoOrMoreAreLimitedToOne)
{
    struct Case
    {
        float rate, v, expected;
    };
    // 2^11 x 20 = 40960: 40960 / 44100 is kept, 40960 / 20480 = 2 becomes 1, 40960 / 22050 stays.
    const Case cases[] = {{44100.0f, 1.0f, 40960.0f / 44100.0f},
                          {22050.0f, 1.0f, 40960.0f / 22050.0f},
                          {20480.0f, 1.0f, 1.0f},
                          {8000.0f, 1.0f, 1.0f},
                          {44100.0f, 0.0f, 20.0f / 44100.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(toneCutoff(c.v, 1.0f / c.rate), c.expected) << c.rate;
}

TEST(EffectSlot, ResetClearsTheSharedLinesAndTheFrame)
{
    auto rig = EffectRig::make(1);
    // High feedback and input on both sides leave something in the delay lines, the tone filter
    // and the write index for the reset to clear.
    rig->set({0.0f, 0.9f, 1, 0, 0, 0, 0});
    for (int n = 0; n < 3000; ++n)
        rig->frame(n % 7 == 0 ? 1.0f : 0.0f, 0.5f);
    // The slot's reset is called directly and not through rig->reset(), which would also run the
    // setup again and clear the filter bank.
    resetEffectSlot(rig->slot);
    for (int i = 0; i < kFxDelayLength; ++i)
        ASSERT_EQ(rig->slot.delayLeft[i] + rig->slot.delayRight[i], 0.0f) << i;
    EXPECT_EQ(rig->slot.tone.lowpassState[0], 0.0f);
    EXPECT_EQ(rig->slot.monoDelay.monoDelayWriteIndex, 0u);
    EXPECT_EQ(rig->slot.outLeft, 0.0f);
}
