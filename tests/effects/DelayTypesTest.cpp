// Mono Delay, Stereo Delay and Chorus/Delay driven alone through a slot: their lengths, feedback,
// cross-feed and the clamps of long lengths and of the modulation.

#include "EffectRig.h"

#include "effects/EffectCommon.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kMonoDelay = 1, kStereoDelay = 2, kChorusDelay = 15;

float note(int entry)
{
    return choice(entry, kNoteValueFactor);
}

// The sample (counted from the impulse) at which each side's wet output is largest in magnitude.
struct Peaks
{
    int left = -1, right = -1;
};
Peaks impulsePeaks(EffectRig& rig, int samples, float leftIn = 1.0f, float rightIn = 1.0f)
{
    Peaks p;
    float bestL = 0, bestR = 0;
    for (int t = 0; t < samples; ++t)
    {
        const auto [l, r] = rig.wet(t == 0 ? leftIn : 0.0f, t == 0 ? rightIn : 0.0f);
        if (std::fabs(l) > bestL)
            bestL = std::fabs(l), p.left = t;
        if (std::fabs(r) > bestR)
            bestR = std::fabs(r), p.right = t;
    }
    return p;
}
} // namespace

TEST(DelayTypes, LengthsFollowTheNoteValueTempoAndRate)
{
    struct Case
    {
        int type;
        float rate, tempo;
        std::array<float, 7> k;
        int left, right;
    };
    // LP Filter 1 and HP Filter 0 leave an impulse's peak where it was written.
    const Case cases[] = {
        // "1/4" at 120 BPM, 44100 Hz: 367.5 x 240 x 0.25 + 1; the right side 4 samples longer ("Widen" 0).
        {kMonoDelay, 44100, 120, {note(10), 0.5f, 1, 0, 0, 0, 0}, 22051, 22055},
        {kMonoDelay, 44100, 120, {note(13), 0.5f, 1, 0, 1, 0, 0}, 44101, 45125}, // "1/2", "Widen" 1024
        {kMonoDelay, 22050, 120, {note(13), 0.5f, 1, 0, 0, 0, 0}, 22051, 22055},
        {kStereoDelay, 44100, 120, {note(13), note(10), 0.5f, 0.5f, 1, 0, 0}, 44101, 22055},
        {kStereoDelay, 96000, 120, {note(7), note(1), 0.5f, 0.5f, 1, 0, 0}, 24001, 6005},
    };
    for (const Case& c : cases)
    {
        auto rig = EffectRig::make(c.type, c.rate, c.tempo);
        rig->set(c.k);
        const Peaks p = impulsePeaks(*rig, c.right > c.left ? c.right + 10 : c.left + 10);
        EXPECT_EQ(p.left, c.left) << c.type << " " << c.rate;
        EXPECT_EQ(p.right, c.right) << c.type << " " << c.rate;
    }
}

TEST(DelayTypes, LengthsBeyondTheRingAreClampedToIt)
{
    struct Case
    {
        float rate, tempo, value;
    };
    // 1 BPM "1/2*": 7938001 samples; 192 kHz "1/2*" at 120 BPM: 288000 samples.
    const Case cases[] = {{44100, 1, note(14)}, {192000, 120, note(14)}, {512000, 1, 1.0f}};
    for (const Case& c : cases)
    {
        for (int type : {kMonoDelay, kStereoDelay, kChorusDelay})
        {
            auto rig = EffectRig::make(type, c.rate, c.tempo);
            rig->set({c.value, c.value, 0.5f, 0.5f, c.value, 0.5f, 0.5f});
            const EffectSlot& s = rig->slot;
            const int32_t length = type == kMonoDelay     ? s.monoDelay.monoDelayLengthLeft
                                   : type == kStereoDelay ? s.stereoDelay.stereoDelayLengthLeft
                                                          : s.chorusDelay.chorusDelayLength;
            EXPECT_EQ(length, 262143) << type << " " << c.rate << " " << c.tempo;
        }
    }
}

TEST(DelayTypes, FeedbackRepeatsDecayByTheFeedbackFactorWithInvertedSign)
{
    // At 20480 Hz the LP Filter's top coefficient (2) is limited to 1: the low-pass passes the
    // signal unchanged, and each repeat is the previous one times -Feedback (less the slight HP).
    struct Case
    {
        int type;
        std::array<float, 7> k;
        float factor; // the ratio of one repeat to the one before
    };
    const Case cases[] = {
        {kMonoDelay, {note(4), 1.0f, 1, 0, 0, 0, 0}, -0.99f},
        {kMonoDelay, {note(4), 0.0f, 1, 0, 0, 0, 0}, 0.99f},
        {kMonoDelay, {note(4), 0.75f, 1, 0, 0, 0, 0}, -0.495f},
        // Stereo Delay: Feedback 1 with CrossFeed 0.5 stays below the normalisation (0.99001 < 1).
        {kStereoDelay, {note(4), note(4), 1.0f, 0.5f, 1, 0, 0}, -0.99f},
    };
    for (const Case& c : cases)
    {
        auto rig = EffectRig::make(c.type, 20480, 120);
        rig->set(c.k);
        const int length = c.type == kMonoDelay ? rig->slot.monoDelay.monoDelayLengthLeft
                                                : rig->slot.stereoDelay.stereoDelayLengthLeft;
        std::vector<float> out;
        for (int t = 0; t < 4 * length + 4; ++t)
            out.push_back(rig->wet(t == 0 ? 1.0f : 0.0f, 0.0f).first);
        for (int r = 1; r < 4; ++r)
            EXPECT_NEAR(out[(r + 1) * length] / out[r * length], c.factor, 0.003f) << c.type << " " << r;
    }
}

TEST(DelayTypes, StereoDelayNormalisesFeedbackAndCrossFeed)
{
    struct Case
    {
        float feedback, crossFeed, fb, cf;
    };
    const Case cases[] = {
        {1, 1, 0.99f / 1.98001f, -0.99f / 1.98001f}, // just under 0.5 and just above -0.5
        {0.5f, 0.5f, 0, 0},
        {0, 1, -0.99f / 1.98001f, -0.99f / 1.98001f},
        {0.75f, 0.5f, 0.495f, 0}, // below 1 in sum: not scaled
    };
    for (const Case& c : cases)
    {
        auto rig = EffectRig::make(kStereoDelay);
        rig->set({0.5f, 0.5f, c.feedback, c.crossFeed, 0.5f, 0.5f, 0});
        EXPECT_NEAR(rig->slot.stereoDelay.stereoDelayFeedback, c.fb, 1e-6f);
        EXPECT_NEAR(rig->slot.stereoDelay.stereoDelayCrossFeed, c.cf, 1e-6f);
    }
    // Cross-feed only: a left impulse comes back on the right one left length later, inverted.
    auto rig = EffectRig::make(kStereoDelay, 20480, 120);
    rig->set({note(4), note(4), 0.5f, 1.0f, 1, 0, 0});
    const int left = rig->slot.stereoDelay.stereoDelayLengthLeft;
    const int right = rig->slot.stereoDelay.stereoDelayLengthRight;
    std::vector<float> outR;
    for (int t = 0; t <= left + right + 2; ++t)
        outR.push_back(rig->wet(t == 0 ? 1.0f : 0.0f, 0.0f).second);
    EXPECT_NEAR(outR[left + right], -0.99f, 0.01f);
}

TEST(DelayTypes, ModulationNeverReadsPastTheNewestSample)
{
    // A long left and a short right note value with "Mod Amount" 1: the offset (up to an eighth of
    // 66151 samples) exceeds the right delay, which then reads the newest sample, not the ring's
    // oldest contents. After a reset, a right impulse must come back at once.
    auto rig = EffectRig::make(kStereoDelay);
    rig->set({note(14), note(0), 0.5f, 0.5f, 1, 0, 1.0f});
    const Peaks p = impulsePeaks(*rig, 400, 0.0f, 1.0f);
    EXPECT_GE(p.right, 1);
    EXPECT_LE(p.right, 2);

    // Mono Delay: the modulation shortens both delays by at most an eighth of the left length.
    for (float amount : {0.0f, 0.5f, 1.0f})
    {
        auto mono = EffectRig::make(kMonoDelay);
        mono->set({note(10), 0.5f, 1, 0, 0, amount, 0.5f});
        const Peaks q = impulsePeaks(*mono, 22100);
        EXPECT_LE(q.left, 22051) << amount;
        EXPECT_GE(q.left, 22051 - 22051 / 8 - 1) << amount;
        if (amount == 0.0f)
        {
            EXPECT_EQ(q.left, 22051);
        }
    }
}

TEST(DelayTypes, ChorusDelayEchoesTheChorusSignal)
{
    // "Length" 0 and "Width" 0: the chorus delays by exactly 1 sample; the echo comes one note value
    // later, at "Delay Vol".
    auto rig = EffectRig::make(kChorusDelay);
    rig->set({0, 0, 0.5f, 0.5f, note(10), 0.0f, 0.5f});
    std::vector<float> outL;
    for (int t = 0; t < 22060; ++t)
        outL.push_back(rig->wet(t == 0 ? 1.0f : 0.0f, 0.0f).first);
    EXPECT_NEAR(outL[1], 1.0f, 1e-6f);
    EXPECT_NEAR(outL[22052], 0.5f, 1e-6f);
    EXPECT_NEAR(outL[22051] + outL[22053], 0.0f, 1e-6f);

    // "Feedback" 1: the echoes repeat without decay, and noise fed for long cannot push the line
    // past +-10.
    rig->set({0, 0, 0.5f, 0.5f, note(0), 1.0f, 1.0f});
    uint32_t seed = 1;
    float largest = 0;
    for (int t = 0; t < 200000; ++t)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        rig->wet(noise, -noise);
    }
    for (int i = 0; i < kFxDelayRing; ++i)
        largest = std::max(largest, std::fabs(rig->slot.delayLeft[i]));
    EXPECT_LE(largest, 10.0f);
    EXPECT_GT(largest, 5.0f);
}
