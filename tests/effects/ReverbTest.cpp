// The Reverb type through a slot: the units' lengths at 44.1 and 48 kHz, where an impulse first
// arrives on each side and with which sign, the pre-delay and spread lengths, the room size and
// damping laws, the tone pair's limit, and the units the two slots use.

#include "EffectRig.h"

#include "effects/types/Reverb.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kReverb = 9;

// k1..k7 of the Reverb: Pre-Delay, Size, Damp, LP Filter, HP Filter, Spread, (not read).
std::array<float, 7> reverbSettings(float preDelay, float spread, float lowpass = 1.0f, float highpass = 0.0f)
{
    return {preDelay, 0.5f, 0.5f, lowpass, highpass, spread, 0.0f};
}

// The wet output of frames samples after a unit impulse on the left or right input at the first.
std::vector<float> impulseResponse(EffectRig& rig, int side, int frames)
{
    std::vector<float> out;
    out.reserve(frames);
    for (int n = 0; n < frames; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        const auto [l, r] = rig.wet(side == 0 ? x : 0.0f, side == 1 ? x : 0.0f);
        out.push_back(side == 0 ? l : r);
    }
    return out;
}

int firstArrival(const std::vector<float>& out)
{
    for (size_t n = 0; n < out.size(); ++n)
        if (std::fabs(out[n]) > 1e-6f)
            return static_cast<int>(n);
    return -1;
}
} // namespace

TEST(Reverb, CombAndAllpassLengthsAt44100And48000)
{
    const struct
    {
        float rate;
        int combsLeft[10], combsRight[10], allpassesLeft[4], allpassesRight[4];
    } cases[] = {
        {44100,
         {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1680, 1046},
         {1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640, 1703, 1069},
         {556, 441, 341, 225},
         {579, 464, 364, 248}},
        {48000,
         {1215, 1293, 1390, 1476, 1548, 1623, 1695, 1760, 1829, 1139},
         {1240, 1318, 1415, 1501, 1573, 1648, 1720, 1785, 1854, 1164},
         {605, 480, 371, 245},
         {630, 505, 396, 270}},
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kReverb, c.rate);
        for (int u = 0; u < kReverbUnits; ++u)
        {
            for (int i = 0; i < kReverbCombs; ++i)
            {
                EXPECT_EQ(rig->reverb.combsLeft[u][i].length, c.combsLeft[i]) << c.rate << " comb " << i;
                EXPECT_EQ(rig->reverb.combsRight[u][i].length, c.combsRight[i]) << c.rate << " comb " << i;
            }
            for (int i = 0; i < kReverbAllpasses; ++i)
            {
                EXPECT_EQ(rig->reverb.allpassesLeft[u][i].length, c.allpassesLeft[i]) << c.rate;
                EXPECT_EQ(rig->reverb.allpassesRight[u][i].length, c.allpassesRight[i]) << c.rate;
            }
        }
    }
}

TEST(Reverb, PreDelayAndSpreadLengths)
{
    const struct
    {
        float rate, preDelayValue, spreadValue;
        int preDelay, spread;
    } cases[] = {
        {44100, 0.0f, 0.0f, 23, 2},
        {48000, 0.0f, 1.0f, 25, 8193},
        {44100, 1.0f, 1.0f, 22580, 8193},
        {96000, 0.0f, 0.0f, 49, 2},
        // Longer than a 65536-sample ring would hold: the 2^19 ring keeps them.
        {192000, 1.0f, 0.0f, 98305, 2},
        {512000, 1.0f, 1.0f, 262145, 8193},
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kReverb, c.rate);
        rig->set(reverbSettings(c.preDelayValue, c.spreadValue));
        EXPECT_EQ(rig->slot.reverb.reverbPreDelay, c.preDelay) << c.rate << " " << c.preDelayValue;
        EXPECT_EQ(rig->slot.reverb.reverbSpread, c.spread) << c.rate << " " << c.spreadValue;
    }
}

TEST(Reverb, AnImpulseFirstArrivesAfterThePreDelayTheShortestCombAndTheSpread)
{
    // The first arrival passes the shortest comb of its side and all four allpasses on their direct
    // path (-1 each), so it comes with the input's sign.
    const struct
    {
        float rate, preDelayValue, spreadValue;
        int side, arrival;
    } cases[] = {
        {44100, 0.0f, 0.0f, 0, 23 + 1046},        // 1069
        {44100, 0.0f, 0.0f, 1, 23 + 1069 + 2},    // the right combs are 23 longer; spread 2
        {44100, 0.0f, 1.0f, 1, 23 + 1069 + 8193}, //
        {44100, 1.0f, 0.0f, 0, 22580 + 1046},     //
        {48000, 0.0f, 0.0f, 0, 25 + 1139},        //
        {192000, 1.0f, 0.0f, 0, 98305 + 4554},    // the pre-delay does not wrap
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kReverb, c.rate);
        rig->set(reverbSettings(c.preDelayValue, c.spreadValue));
        const auto out = impulseResponse(*rig, c.side, c.arrival + 200);
        const int first = firstArrival(out);
        EXPECT_EQ(first, c.arrival) << c.rate << " side " << c.side;
        if (first >= 0)
        {
            EXPECT_GT(out[first], 0.0f) << c.rate << " side " << c.side;
        }
    }
    EXPECT_EQ(reverbScaledLength(1046, 192000.0f), 4554);
}

TEST(Reverb, RoomSizeAndDampingLaws)
{
    const struct
    {
        float size, damp, feedback, damp1;
    } cases[] = {
        {0.0f, 0.0f, 0.65f, 0.0f},
        {0.5f, 0.5f, 0.9099f, 0.275f},
        {1.0f, 1.0f, 0.98f, 0.55f},
    };
    auto rig = EffectRig::make(kReverb);
    for (const auto& c : cases)
    {
        rig->set({0.0f, c.size, c.damp, 1.0f, 0.0f, 0.0f, 0.0f});
        for (const ReverbComb* combs : {rig->reverb.combsLeft[0], rig->reverb.combsRight[0]})
            for (int i = 0; i < kReverbCombs; ++i)
            {
                EXPECT_NEAR(combs[i].feedback, c.feedback, 1e-4) << c.size;
                EXPECT_FLOAT_EQ(combs[i].damp1, c.damp1) << c.damp;
                EXPECT_FLOAT_EQ(combs[i].damp2, 1.0f - c.damp1) << c.damp;
            }
    }
}

TEST(Reverb, ToneCoefficientsAreLimitedWhereTheyWouldBeUnstable)
{
    const struct
    {
        float rate, value, coefficient;
    } cases[] = {
        {44100, 1.0f, 20480.0f / 44100.0f},
        {44100, 0.0f, 20.0f / 44100.0f},
        {16000, 1.0f, 1.28f}, // below 2: kept
        {8000, 1.0f, 1.0f},   // 2.56: limited
        {10240, 1.0f, 1.0f},  // exactly 2: limited
    };
    for (const auto& c : cases)
    {
        auto rig = EffectRig::make(kReverb, c.rate);
        rig->set(reverbSettings(0.0f, 0.0f, c.value, c.value));
        EXPECT_FLOAT_EQ(rig->slot.tone.lowpassCoef, c.coefficient) << c.rate;
        EXPECT_FLOAT_EQ(rig->slot.tone.highpassCoef, c.coefficient) << c.rate;
    }
    // At 8 kHz with both filters at the top, loud noise stays finite.
    auto rig = EffectRig::make(kReverb, 8000);
    rig->set({0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f});
    uint32_t seed = 7;
    for (int n = 0; n < 40000; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        const float x = (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f) * 1000.0f;
        const auto [l, r] = rig->wet(x, -x);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << n;
    }
}

TEST(Reverb, TheTailDecaysAndEachSlotHasItsOwnUnit)
{
    auto rig = EffectRig::make(kReverb);
    rig->slot.index = 1;
    rig->set({0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f});
    double early = 0, late = 0;
    for (int n = 0; n < 4 * 44100; ++n)
    {
        const auto [l, r] = rig->wet(n < 4410 ? 0.5f : 0.0f, 0.0f);
        if (n >= 4410 && n < 2 * 4410)
            early += static_cast<double>(l) * l;
        if (n >= 3 * 44100)
            late += static_cast<double>(l) * l;
    }
    EXPECT_GT(early, 1e-4);
    EXPECT_LT(late, early * 1e-3);
    // Slot 1 ran unit 1 alone: unit 0's combs saw nothing.
    for (int i = 0; i < kReverbCombs; ++i)
    {
        const ReverbComb& comb = rig->reverb.combsLeft[0][i];
        for (int j = 0; j < comb.length; ++j)
            ASSERT_EQ(comb.buffer[j], 0.0f) << i;
    }
}
