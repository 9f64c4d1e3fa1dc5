// One walk over the whole type table: every type at settings that reach the ends of each
// parameter, and at random settings, at five sample rates and three tempos, fed with noise, with
// silence and with very large input. The wet output stays finite and within its bound for noise, the
// slot stays finite for any input, and after a reset silence in gives silence out.

#include "EffectRig.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float kRates[] = {22050, 44100, 96000, 192000, 512000};
constexpr float kTempos[] = {1, 120, 400};
// The wet output's bound for full-scale noise: 10, the limit of every loop that can grow, except
// where a type's own specified output sums or gains reach further: Chorus/Delay and Wah/Delay add
// their limited echo line (+-10) to a chorus or wah signal (the chorus at most the input, the wah
// at most the filter core's +-10); Amp Sim's band gains (up to x13.7 each at "Bass" and "Treble"
// 1), "Volume" (x10) and cabinet taps (a sum of |taps| up to 3.65) give at most about 6900.
float wetBound(int type)
{
    switch (type)
    {
    case 12:
        return 6900.0f;
    case 13:
        return 20.0f;
    case 15:
        return 11.0f;
    default:
        return 10.0f;
    }
}
// Below this rate the top settings of the one-pole tone filters have coefficients between 1 and 2
// (40960 / 22050 at 22050 Hz): stable, but with gains up to c / (2 - c) = 13 per pole near half the
// sample rate, so full-scale noise can leave more than 10 there; the output is checked finite only.
constexpr float kBoundedFromRate = 40960.0f;
constexpr float kSilence = 1e-6f;
constexpr float kHugeInput = 1e5f;
// Per structured setting: 2 s of noise at 44.1 kHz at the middle tempo, the same count at every rate
// (2 s at every rate would make the walk some twenty times longer, almost all of it at 192 and
// 512 kHz); at the extreme tempos, which change only the synced lengths and rates, a shorter run.
constexpr float kMiddleTempo = 120;
constexpr int kNoiseSamples = 88200;
constexpr int kNoiseSamplesOtherTempos = 8192;
constexpr int kRandomSettings = 200;
constexpr int kRandomSamples = 512; // per random setting, carried on from the one before
constexpr int kHugeSamples = 2048;
constexpr int kSilentSamples = 2048;

using Setting = std::array<float, 7>;

struct Noise
{
    uint32_t state = 12345;
    float next() // uniform in -1..1
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// Each parameter at 0, 0.5 and 1 with the others at 0.5, then all at 0 and all at 1.
std::vector<Setting> structuredSettings()
{
    std::vector<Setting> settings;
    for (int j = 0; j < 7; ++j)
        for (float v : {0.0f, 0.5f, 1.0f})
        {
            Setting s;
            s.fill(0.5f);
            s[j] = v;
            settings.push_back(s);
        }
    Setting zeros, ones;
    zeros.fill(0.0f);
    ones.fill(1.0f);
    settings.push_back(zeros);
    settings.push_back(ones);
    return settings;
}

enum class Input
{
    Noise,
    Huge,
    Silence
};

// Runs samples of input through the slot frame; fails at the first sample whose wet output or bus
// is not finite, or whose wet output passes limit.
::testing::AssertionResult run(EffectRig& rig, int samples, float limit, Input input, Noise& noise)
{
    for (int t = 0; t < samples; ++t)
    {
        float inL = 0, inR = 0;
        if (input == Input::Noise)
            inL = noise.next(), inR = noise.next();
        else if (input == Input::Huge)
            inL = inR = (t / 64) % 2 ? -kHugeInput : kHugeInput;
        const auto [busL, busR] = rig.frame(inL, inR);
        const float outL = rig.slot.outLeft, outR = rig.slot.outRight;
        if (!std::isfinite(busL) || !std::isfinite(busR) || !std::isfinite(outL) || !std::isfinite(outR))
            return ::testing::AssertionFailure() << "not finite at sample " << t;
        if (std::fabs(outL) > limit || std::fabs(outR) > limit)
            return ::testing::AssertionFailure()
                   << "wet output " << outL << ", " << outR << " at sample " << t;
    }
    return ::testing::AssertionSuccess();
}

std::string describe(int type, float rate, float tempo, const Setting& s)
{
    std::ostringstream text;
    text << "type " << type << " at " << rate << " Hz, " << tempo << " BPM, k =";
    for (float k : s)
        text << " " << k;
    return text.str();
}

class TypeWalk : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(TypeWalk, EverySettingRateAndTempoStaysFiniteBoundedAndSilentAfterAReset)
{
    const int type = GetParam();
    const std::vector<Setting> settings = structuredSettings();
    for (float rate : kRates)
    {
        auto rig = EffectRig::make(type, rate, 120);
        const float wetLimit = rate >= kBoundedFromRate ? wetBound(type) : INFINITY;
        for (float tempo : kTempos)
        {
            rig->setRate(rate, tempo);
            Noise noise;
            for (const Setting& s : settings)
            {
                SCOPED_TRACE(describe(type, rate, tempo, s));
                rig->reset();
                rig->set(s);
                const int noiseSamples = tempo == kMiddleTempo ? kNoiseSamples : kNoiseSamplesOtherTempos;
                ASSERT_TRUE(run(*rig, noiseSamples, wetLimit, Input::Noise, noise));
                ASSERT_TRUE(run(*rig, kHugeSamples, INFINITY, Input::Huge, noise));
                rig->reset();
                ASSERT_TRUE(run(*rig, kSilentSamples, kSilence, Input::Silence, noise));
            }
            // Random settings, one after the other on the running slot.
            rig->reset();
            for (int r = 0; r < kRandomSettings; ++r)
            {
                Setting s;
                for (float& k : s)
                    k = 0.5f + 0.5f * noise.next();
                SCOPED_TRACE(describe(type, rate, tempo, s));
                rig->set(s);
                ASSERT_TRUE(run(*rig, kRandomSamples, wetLimit, Input::Noise, noise));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, TypeWalk, ::testing::Range(0, kFxTypeCount),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Type" + std::to_string(info.param); });
