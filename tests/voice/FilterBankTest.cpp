// One sample through a filter instance: each type's response against its transfer function worked
// out from the difference equations, the shapes the types promise, the edge cases of the gain gate,
// the drive stage, Ring, Comb and the limits, and the lane form against single instances.

#include "FilterModel.h"
#include "FilterRig.h"
#include "dsp/Lanes.h"
#include "voice/VoiceLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace filtertest;

namespace
{
constexpr int kImpulseLength = 1 << 16;

struct ResponseCase
{
    int type;
    float cutoffHz;
    float resonance;
    float sampleRateHz;
};

std::string caseName(const ResponseCase& c)
{
    return "type " + std::to_string(c.type) + " at " + std::to_string(c.cutoffHz) + " Hz, resonance " +
           std::to_string(c.resonance) + ", " + std::to_string(c.sampleRateHz) + " Hz";
}

// Cutoffs up to about a sixteenth of the rate, so that two octaves above stays within a quarter of
// it, and resonances below the ladder's self-oscillation (which sets in at 0.9 from about 3 kHz at
// 44.1 kHz).
std::vector<ResponseCase> responseCases(std::initializer_list<int> types)
{
    std::vector<ResponseCase> cases;
    for (int type : types)
        for (float rate : {44100.0f, 96000.0f})
            for (float cutoff : {250.0f, 1000.0f, rate < 50000.0f ? 2500.0f : 5000.0f})
                for (float resonance : {0.0f, 0.5f, 0.9f})
                    cases.push_back({type, cutoff, resonance, rate});
    return cases;
}

std::vector<double> impulseOf(const ResponseCase& c, FilterRig& rig, int length = kImpulseLength)
{
    rig.set(0, c.type, c.cutoffHz, c.resonance, 0.0f);
    return rig.impulseResponse(0, length);
}
} // namespace

TEST(FilterResponse, EveryLinearTypeFollowsItsTransferFunction)
{
    for (const ResponseCase& c : responseCases({1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13}))
    {
        FilterRig rig(c.sampleRateHz);
        const std::vector<double> h = impulseOf(c, rig);
        for (double ratio : {0.25, 0.5, 0.7071, 1.0, 1.4142, 2.0, 4.0})
        {
            const double f = c.cutoffHz * ratio;
            if (f > 0.45 * c.sampleRateHz)
                continue;
            const double expected =
                20.0 * std::log10(std::abs(modelResponse(rig.vowels.vowelFormants, c.type, c.cutoffHz,
                                                         c.resonance, 0.0, c.sampleRateHz, f)));
            if (expected < -80.0)
                continue;
            EXPECT_NEAR(responseDb(h, f, c.sampleRateHz), expected, 0.05)
                << caseName(c) << " at " << f << " Hz";
        }
    }
}

TEST(FilterResponse, LowAndHighPassTypesAreFarDownTwoOctavesPastTheCutoff)
{
    // The 12 dB types at least 20 dB, the 24 dB types at least 40 dB below their pass band two octaves
    // inside it.
    struct Slope
    {
        int type;
        bool lowPass;
        double minimumDb;
    };
    for (const Slope& slope :
         {Slope{1, true, 20.0}, Slope{2, false, 20.0}, Slope{5, true, 40.0}, Slope{6, false, 40.0}})
        for (const ResponseCase& c : responseCases({slope.type}))
        {
            FilterRig rig(c.sampleRateHz);
            const std::vector<double> h = impulseOf(c, rig);
            const double below = responseDb(h, c.cutoffHz / 4, c.sampleRateHz);
            const double above = responseDb(h, c.cutoffHz * 4, c.sampleRateHz);
            const double stop = slope.lowPass ? above : below, pass = slope.lowPass ? below : above;
            EXPECT_LE(stop, pass - slope.minimumDb) << caseName(c);
        }
}

TEST(FilterResponse, BandTypesPeakAtTheCutoff)
{
    // The state variable band-pass and its low-minus-high peak at the cutoff (within a quarter of an
    // octave: without resonance the peak is broad); the ladder's band-pass and its complement peak
    // within half an octave of it (the complement once resonance makes a peak).
    for (const ResponseCase& c : responseCases({3, 4, 7, 8}))
    {
        if (c.type == 8 && c.resonance < 0.5f)
            continue;
        FilterRig rig(c.sampleRateHz);
        const std::vector<double> h = impulseOf(c, rig, kImpulseLength / 2);
        const double peak = peakFrequency(
            h, c.cutoffHz / 8, std::min(c.cutoffHz * 8.0, 0.45 * c.sampleRateHz), c.sampleRateHz, 24);
        const double octaves = std::fabs(std::log2(peak / c.cutoffHz));
        EXPECT_LT(octaves, c.type <= 4 ? 0.25 : 0.5) << caseName(c) << ": peak at " << peak << " Hz";
    }
}

TEST(FilterResponse, OnePoleTypesFallAndRiseSteadily)
{
    for (const ResponseCase& c : responseCases({12, 13}))
    {
        FilterRig rig(c.sampleRateHz);
        const std::vector<double> h = impulseOf(c, rig);
        double previous = responseDb(h, 20.0, c.sampleRateHz);
        for (double f = 40.0; f < 0.45 * c.sampleRateHz; f *= 2.0)
        {
            const double db = responseDb(h, f, c.sampleRateHz);
            if (c.type == 12)
                EXPECT_LT(db, previous) << caseName(c) << " at " << f;
            else
                EXPECT_GT(db, previous) << caseName(c) << " at " << f;
            previous = db;
        }
    }
}

TEST(FilterResponse, VoxPeaksAtTheVowelAFormantsForA440Cutoff)
{
    FilterRig rig;
    rig.set(0, 11, 440.0f, 0.0f, 0.0f);
    const std::vector<double> h = rig.impulseResponse(0, kImpulseLength);
    // The four bands overlap, so the summed response peaks a little off the sections' centres.
    for (double formant : {650.0, 1080.0, 2650.0, 2900.0})
    {
        const double peak = peakFrequency(h, formant * 0.96, formant * 1.04, 44100.0);
        EXPECT_NEAR(peak, formant, formant * 0.02) << formant;
        // A true peak, not the edge of the window: the response falls away on both sides.
        EXPECT_GT(responseDb(h, peak, 44100.0), responseDb(h, peak * 0.97, 44100.0)) << formant;
        EXPECT_GT(responseDb(h, peak, 44100.0), responseDb(h, peak * 1.03, 44100.0)) << formant;
    }
}

TEST(FilterResponse, VoxFormantsStopAtFourTenthsOfTheRate)
{
    // At 20 x 440 Hz every formant of "a" would lie above 0.4 x 44100 = 17640 Hz: all four sections
    // sit there, and so does the peak.
    FilterRig rig;
    rig.set(0, 11, 8800.0f, 0.0f, 0.0f);
    const std::vector<double> h = rig.impulseResponse(0, kImpulseLength);
    EXPECT_NEAR(peakFrequency(h, 10000.0, 21000.0, 44100.0), 17640.0, 17640.0 * 0.01);
}

TEST(FilterSample, ZeroGainGivesZeroAndLeavesTheStateForTheNextCall)
{
    FilterRig rig, twin;
    rig.set(0, 1, 800.0f, 0.7f);
    twin.set(0, 1, 800.0f, 0.7f);
    Noise noise;
    for (int n = 0; n < 100; ++n)
    {
        const float x = noise.bipolar();
        rig.run(0, x);
        twin.run(0, x);
    }
    // The gate is |gain| < 0.0001: 0.0001 itself runs.
    {
        FilterRig edge;
        edge.set(0, 1, 800.0f);
        EXPECT_NE(edge.run(0, 0.5f, 0.0001f), 0.0f);
        EXPECT_NE(edge.run(0, 0.5f, -0.0001f), 0.0f);
    }
    for (float gain : {0.0f, 0.00009f, -0.00009f})
    {
        const std::vector<float> before = stateOf(*rig.bank, 0);
        EXPECT_EQ(rig.run(0, 0.5f, gain), 0.0f);
        std::vector<float> after = stateOf(*rig.bank, 0);
        after[0] = before[0]; // the output, which the call set to 0
        EXPECT_TRUE(sameBits(before, after)) << gain;
    }
    for (int n = 0; n < 100; ++n)
    {
        const float x = noise.bipolar();
        ASSERT_EQ(rig.run(0, x), twin.run(0, x)) << n;
    }
}

TEST(FilterSample, GainDividesTheInputAndScalesTheLimitedResult)
{
    // Bypass: output = limit(in / g) x g + eps.
    FilterRig rig;
    rig.set(0, 0, 1000.0f);
    EXPECT_FLOAT_EQ(rig.run(0, 3.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(rig.run(0, 30.0f, 2.0f), 20.0f); // 15 limited to 10, times 2
    EXPECT_FLOAT_EQ(rig.run(0, -30.0f, 2.0f), -20.0f);
    EXPECT_EQ(rig.run(0, 0.0f, 1.0f), kFilterEpsilon);
}

TEST(FilterSample, DriveStageStartsAtOnePointZeroOne)
{
    for (int type : {0, 1, 5, 7, 12})
    {
        FilterRig plain, one, driven;
        for (FilterRig* r : {&plain, &one, &driven})
            r->set(0, type, 1500.0f, 0.3f);
        one.bank->drive[0] = 1.0f;
        driven.bank->drive[0] = 1.01f;
        Noise noise;
        bool differs = false;
        for (int n = 0; n < 500; ++n)
        {
            const float x = 4.0f * noise.bipolar();
            const float a = plain.run(0, x);
            ASSERT_EQ(one.run(0, x), a) << type << " sample " << n;
            differs = differs || driven.run(0, x) != a;
        }
        EXPECT_TRUE(differs) << type;
    }
    // Bypass shows the stage itself: x = (x + t) / (|t| + 1) with t = d x + eps, limited to 1, + eps.
    FilterRig rig;
    rig.set(0, 0, 1000.0f);
    rig.bank->drive[0] = 1.01f;
    EXPECT_FLOAT_EQ(rig.run(0, 100.0f), 1.0f);
    const double t = 1.01 * 0.25;
    EXPECT_NEAR(rig.run(0, 0.25f), (0.25 + t) / (t + 1.0), 1e-6);
    rig.bank->drive[0] = 63.0f;
    EXPECT_NEAR(rig.run(0, -0.5f), (-0.5 - 31.5) / 32.5, 1e-6);
}

TEST(FilterSample, RingVoxAndCombIgnoreDrive)
{
    for (int type : {9, 10, 11})
    {
        FilterRig plain, driven;
        plain.set(0, type, 700.0f, 0.8f, 0.4f);
        driven.set(0, type, 700.0f, 0.8f, 0.4f);
        driven.bank->drive[0] = 63.0f;
        Noise noise;
        for (int n = 0; n < 3000; ++n)
        {
            const float x = 2.0f * noise.bipolar();
            ASSERT_EQ(plain.run(0, x), driven.run(0, x)) << type << " sample " << n;
        }
    }
}

TEST(FilterSample, RingModulatesBySineOfTheSampleCounter)
{
    // y = ((1 - d) + d sin(n w)) x + eps with the stored step w, n w in double precision: at resonance
    // 0 (d = eps) x passes unchanged, at 0.99 it is x (0.01 + 0.99 sin(n w)).
    struct Case
    {
        float cutoffHz;
        float resonance;
        uint32_t firstSample;
    };
    for (const Case& c : {Case{10.0f, 0.99f, 0}, Case{440.0f, 0.5f, 1000000},
                          Case{30000.0f, 0.99f, 4000000000u}, Case{1000.0f, 0.0f, 77}})
    {
        FilterRig rig;
        rig.clock.sampleCounter = c.firstSample;
        rig.set(0, 9, c.cutoffHz, c.resonance);
        const double w = rig.bank->ringIncrement[0];
        const double d = std::min(c.resonance, 0.99f);
        for (int k = 0; k < 2000; ++k)
        {
            const float x = 0.6f;
            const float out = rig.run(0, x);
            const double n = rig.clock.sampleCounter;
            const double expected = ((1.0 - d) + d * std::sin(n * w)) * x;
            ASSERT_NEAR(out, expected, 1e-6) << c.cutoffHz << " Hz, n " << n;
        }
    }
}

TEST(FilterSample, CombDelaysByTheDelayRoundedUpToWholeSamples)
{
    struct Case
    {
        float cutoffHz;
        int32_t delay; // 1/256 sample
        int samples;   // the delay in whole samples
    };
    // 256 x 44100 / (C + 0.001): 100 Hz 112894, 17626 Hz 640 (0x280), 30000 Hz and 5 Hz at the bounds.
    for (const Case& c : {Case{100.0f, 112894, 441}, Case{30000.0f, 0x200, 2}, Case{17626.0f, 0x280, 3},
                          Case{5.0f, 0x1FFE00, 8190}})
    {
        for (float resonance : {0.0f, 0.6f})
        {
            FilterRig rig;
            rig.set(0, 10, c.cutoffHz, resonance);
            ASSERT_EQ(rig.bank->combDelay[0], c.delay) << c.cutoffHz;
            const double feedback = std::sqrt(std::sqrt(static_cast<double>(resonance)));
            const std::vector<double> h = rig.impulseResponse(0, 3 * c.samples + 2, 0.5f);
            for (int n = 0; n < static_cast<int>(h.size()); ++n)
            {
                const double expected = n == c.samples       ? 1.0
                                        : n == 2 * c.samples ? feedback
                                        : n == 3 * c.samples ? feedback * feedback
                                                             : 0.0;
                ASSERT_NEAR(h[static_cast<size_t>(n)], expected, 1e-6)
                    << c.cutoffHz << " Hz, resonance " << resonance << ", sample " << n;
            }
        }
    }
}

TEST(FilterSample, CombLimitsWhatItStores)
{
    FilterRig rig;
    rig.set(0, 10, 30000.0f, 1.0f); // two samples, feedback 0.99^(1/4)
    for (int n = 0; n < 200; ++n)
    {
        const float out = rig.run(0, 8.0f);
        ASSERT_LE(std::fabs(out), 10.0f);
    }
    for (int n = 0; n < kCombRingSize; ++n)
        ASSERT_LE(std::fabs(rig.bank->combOutput[0][n]), 10.0f + 1e-6f);
}

TEST(FilterSample, TwentyFourDbLowPassFeedsTheLimitedBiquadToTheStateVariableStage)
{
    // A constant 50 settles the biquad near 50 (its gain at DC is about 1) while the state variable
    // stage sees 10 and settles there.
    FilterRig rig;
    rig.set(0, 5, 1000.0f, 0.0f);
    for (int n = 0; n < 20000; ++n)
        rig.run(0, 50.0f);
    EXPECT_GT(rig.bank->biquadY[rig.clock.historyCurrent][0], 45.0f);
    EXPECT_NEAR(rig.bank->svfLow[0], 10.0f, 0.01f);
    EXPECT_FLOAT_EQ(rig.bank->output[0], 10.0f);
}

TEST(FilterSample, LadderLastStageStaysWithinTenHoweverLargeTheFeedback)
{
    for (int type : {7, 8})
    {
        FilterRig rig;
        rig.set(0, type, 2000.0f, 1.0f);
        for (float feedback : {3.8f, 100.0f, 1e6f})
        {
            rig.bank->ladderFeedback[0] = feedback;
            Noise noise;
            for (int n = 0; n < 2000; ++n)
            {
                const float out = rig.run(0, 5.0f * noise.bipolar());
                ASSERT_LE(std::fabs(rig.bank->ladderStage[4][0]), 10.0f) << type << " " << feedback;
                ASSERT_LE(std::fabs(out), 10.0f + 1e-6f);
                for (const auto& stage : rig.bank->ladderStage)
                    ASSERT_LE(std::fabs(stage[0]), 10.0f + 1e-6f);
            }
        }
    }
}

TEST(FilterSample, TypeCodesWithoutAFilterChangeNothing)
{
    for (int type : {14, 17, 19, -1, 1000})
    {
        FilterRig rig;
        rig.set(0, 1, 1000.0f, 0.5f);
        rig.runNoise(0, 50);
        rig.set(0, type, 1000.0f, 0.5f);
        rig.bank->output[0] = 0.25f; // a value an effect left there
        const std::vector<float> before = stateOf(*rig.bank, 0);
        for (float gain : {1.0f, 0.0f})
        {
            rig.run(0, 0.7f, gain);
            EXPECT_TRUE(sameBits(before, stateOf(*rig.bank, 0))) << type << " gain " << gain;
        }
    }
}

TEST(FilterSample, InstancesOutsideTheBankAreIgnored)
{
    FilterRig rig;
    for (int i : {-1, kFilterInstances, 1 << 30})
        processFilterSample(*rig.bank, i, 1.0f, 1.0f, rig.clock);
    const float input[4] = {1, 1, 1, 1}, gain[4] = {1, 1, 1, 1};
    processFilterLanes(*rig.bank, -8, 4, input, gain, rig.clock);
    processFilterLanes(*rig.bank, kFilterInstances, 4, input, gain, rig.clock);
    for (int i = 0; i < kFilterInstances; ++i)
        EXPECT_EQ(rig.bank->output[i], 0.0f) << i;
}

TEST(FilterSample, NonFiniteInputsEnterAsZero)
{
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (int type = 0; type < kFilterTypes; ++type)
    {
        FilterRig rig, twin;
        rig.set(0, type, 900.0f, 0.6f, 0.3f);
        twin.set(0, type, 900.0f, 0.6f, 0.3f);
        Noise noise;
        for (int n = 0; n < 3000; ++n)
        {
            float x = noise.bipolar();
            float xTwin = x;
            if (n % 97 == 5)
            {
                x = kBad[(n / 97) % 3];
                xTwin = 0.0f;
            }
            const float out = rig.run(0, x, 0.7f);
            ASSERT_EQ(out, twin.run(0, xTwin, 0.7f)) << type << " sample " << n;
            ASSERT_TRUE(std::isfinite(out));
        }
        EXPECT_TRUE(instanceIsClean(*rig.bank, 0)) << type;
    }
}

TEST(FilterSample, NonFiniteGainGivesZeroAndKeepsTheState)
{
    for (float gain : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()})
    {
        FilterRig rig;
        rig.set(0, 5, 700.0f, 0.5f);
        rig.runNoise(0, 100);
        const std::vector<float> before = stateOf(*rig.bank, 0);
        EXPECT_EQ(rig.run(0, 0.3f, gain), 0.0f);
        std::vector<float> after = stateOf(*rig.bank, 0);
        after[0] = before[0];
        EXPECT_TRUE(sameBits(before, after)) << gain;
    }
}

TEST(FilterSample, InputsFarBeyondOneLeaveNoNonFiniteState)
{
    // A gain that nearly cancels (an input of 1 against carriers summing to 1e-4) makes x = 1e4, and a
    // huge input overflows the unlimited biquad and Vox states and the state variable filter's cubic
    // term. The state stays finite and normal; without resonance the filter comes back to its usual
    // range once the input does.
    for (int type = 0; type < kFilterTypes; ++type)
    {
        for (float resonance : {0.0f, 0.99f})
        {
            FilterRig rig;
            rig.set(0, type, 3000.0f, resonance, 0.5f);
            Noise noise;
            for (int n = 0; n < 4000; ++n)
            {
                const bool loud = n >= 1000 && n < 1500;
                const float out =
                    loud ? rig.run(0, (n % 2 ? 3e38f : 1.0f) * noise.bipolar(), n % 3 ? 1e-4f : 1.0f)
                         : rig.run(0, noise.bipolar());
                ASSERT_TRUE(std::isfinite(out)) << type << " sample " << n;
                ASSERT_TRUE(stateIsClean(*rig.bank, 0)) << type << " r " << resonance << " sample " << n;
            }
            ASSERT_TRUE(instanceIsClean(*rig.bank, 0)) << type << " r " << resonance;
            if (resonance > 0.0f)
                continue;
            // The stable linear types ring down from the huge values within 20000 samples.
            for (int n = 0; n < 20000; ++n)
                rig.run(0, noise.bipolar());
            double level = 0.0;
            for (int n = 0; n < 1000; ++n)
                level = std::max(level, static_cast<double>(std::fabs(rig.run(0, 0.1f * noise.bipolar()))));
            EXPECT_LT(level, 2.0) << type;
        }
    }
}

TEST(FilterSample, EveryTypeStaysFiniteAndNormalAtTheExtremes)
{
    FilterRig rig;
    for (int type = 0; type < kFilterTypes; ++type)
        for (float rate : {22050.0f, 44100.0f, 96000.0f, 192000.0f})
            for (float cutoff : {0.0f, 20.0f, 1000.0f, 20000.0f, 1e6f})
                for (float resonance : {0.0f, 0.5f, 1.0f})
                    for (float drive : {0.0f, 1.0f, 1.01f, 63.0f})
                    {
                        rig.reset(rate);
                        rig.set(0, type, cutoff, resonance, resonance);
                        rig.bank->drive[0] = drive;
                        Noise noise;
                        for (int n = 0; n < 2048; ++n)
                        {
                            const float x = n < 1024 ? noise.bipolar() : (n < 1536 ? 1.0f : 0.0f);
                            const float out = rig.run(0, x, 0.8f);
                            ASSERT_TRUE(std::isfinite(out) && std::fabs(out) <= 8.0f + 1e-6f)
                                << type << " rate " << rate << " cutoff " << cutoff << " r " << resonance
                                << " drive " << drive << " sample " << n << ": " << out;
                        }
                        ASSERT_TRUE(instanceIsClean(*rig.bank, 0))
                            << type << " rate " << rate << " cutoff " << cutoff << " r " << resonance
                            << " drive " << drive;
                    }
}

TEST(FilterSample, SilenceDecaysWithoutSubnormals)
{
    // Long silence after a burst: every stored value stays 0 or normal (the 1e-15 terms keep the
    // decaying states far above the subnormal range).
    for (int type = 0; type < kFilterTypes; ++type)
    {
        FilterRig rig;
        rig.set(0, type, 1200.0f, 0.9f, 0.6f);
        rig.runNoise(0, 200);
        for (int n = 0; n < 200000; ++n)
            ASSERT_TRUE(zeroOrNormal(rig.run(0, 0.0f))) << type << " sample " << n;
        EXPECT_TRUE(instanceIsClean(*rig.bank, 0)) << type;
    }
}

TEST(FilterSample, SilenceSettlesWhereTheAntiDenormalTermsPutIt)
{
    // With x = 0 for good the 1e-15 terms alone drive the recurrences, to fixed points that show where
    // each term sits. State variable filter (B' = B - eps, or B + eps for the notch; H = x + eps - L - q B';
    // B = f H + B' + eps; L = f B + L + eps): B = -eps / f, H = 0 (notch: -2 eps / f) and
    // L = eps - q B' - H. One-pole: S = (1 - c) S + eps, so S = eps / c.
    const double eps = kFilterEpsilon;
    for (int type : {1, 2, 3, 4, 12, 13})
        for (float cutoff : {300.0f, 3000.0f})
            for (float resonance : {0.0f, 0.8f})
            {
                FilterRig rig;
                rig.set(0, type, cutoff, resonance);
                rig.runNoise(0, 500);
                for (int n = 0; n < 300000; ++n)
                    rig.run(0, 0.0f);
                const FilterBank& b = *rig.bank;
                const std::string what = std::to_string(type) + " at " + std::to_string(cutoff) + " r " +
                                         std::to_string(resonance);
                if (type >= 12)
                {
                    EXPECT_NEAR(b.onePoleState[0], eps / b.ladderP[0], 1e-3 * eps / b.ladderP[0]) << what;
                    continue;
                }
                const double f = b.svfF[0], q = b.svfQ[0];
                const double band = -eps / f;
                const double high = type == 4 ? -2.0 * eps / f : 0.0;
                const double low = eps - q * (band + (type == 4 ? eps : -eps)) - high;
                EXPECT_NEAR(b.svfBand[0], band, 1e-3 * std::fabs(band)) << what;
                EXPECT_NEAR(b.svfHigh[0], high, 1e-3 * std::fabs(band)) << what;
                EXPECT_NEAR(b.svfLow[0], low, 1e-3 * std::fabs(low)) << what;
            }
    // Bypass adds eps after the gain.
    FilterRig rig;
    EXPECT_EQ(rig.run(0, 0.0f, 3.0f), kFilterEpsilon);
}

namespace
{
// Sets instances first..first+count-1 to type with cutoffs, resonances, vowels and drives that differ
// per instance.
void setLanes(FilterRig& rig, int first, int count, int type)
{
    for (int l = 0; l < count; ++l)
    {
        rig.set(first + l, type, 150.0f + 430.0f * static_cast<float>(l), 0.06f * static_cast<float>(l),
                0.07f * static_cast<float>(l));
        rig.bank->drive[first + l] = l % 3 == 0 ? 0.0f : 0.5f * static_cast<float>(l * l);
    }
}

using LaneStep = void (*)(FilterBank&, int, int, const float*, const float*, const FilterClock&);
using LaneRun = void (*)(FilterBank&, int, int, int, const float*, int, const float*, const FilterClock*,
                         float*);

// A wide form stepping the instances one sample, as the voices' render does on a lone sample.
template <LaneRun Run>
void wideFormOneSample(FilterBank& bank, int first, int count, const float* input, const float* gain,
                       const FilterClock& clock)
{
    float output[kFilterInstances];
    Run(bank, first, count, 1, input, count, gain, &clock, output);
}

void expectLanesMatchInstances(int first, int count, const std::vector<int>& types, const std::string& label,
                               LaneStep laneStep = &processFilterLanes)
{
    FilterRig lanes, single;
    for (int l = 0; l < count; ++l)
    {
        const int type = types[static_cast<size_t>(l) % types.size()];
        setLanes(lanes, first + l, 1, type);
        setLanes(single, first + l, 1, type);
    }
    Noise noise;
    std::vector<float> input(static_cast<size_t>(count)), gain(static_cast<size_t>(count));
    for (int n = 0; n < 3000; ++n)
    {
        for (int l = 0; l < count; ++l)
        {
            input[static_cast<size_t>(l)] = 1.5f * noise.bipolar();
            // Some lanes are silent now and then, one gain nearly cancels.
            gain[static_cast<size_t>(l)] = (n + l) % 11 == 0 ? 0.0f : (l == 2 ? 0.001f : 0.3f + 0.1f * l);
        }
        lanes.tick();
        single.tick();
        laneStep(*lanes.bank, first, count, input.data(), gain.data(), lanes.clock);
        for (int l = 0; l < count; ++l)
            processFilterSample(*single.bank, first + l, input[static_cast<size_t>(l)],
                                gain[static_cast<size_t>(l)], single.clock);
        ASSERT_TRUE(sameBanksBesideCombs(*lanes.bank, *single.bank)) << label << " sample " << n;
    }
    for (int l = 0; l < count; ++l)
        for (int k = 0; k < kCombRingSize; ++k)
            ASSERT_EQ(lanes.bank->combOutput[first + l][k], single.bank->combOutput[first + l][k]) << label;
}
} // namespace

TEST(FilterLanes, SixteenLanesOfEachTypeMatchSingleInstancesBitForBit)
{
    for (int type = 0; type < kFilterTypes; ++type)
    {
        expectLanesMatchInstances(kFilterAFirst, 16, {type}, "filter A, type " + std::to_string(type));
        expectLanesMatchInstances(kFilterBFirst, 16, {type}, "filter B, type " + std::to_string(type));
    }
}

TEST(FilterLanes, TheWideFormsMatchSingleInstancesBitForBit)
{
    const struct
    {
        dsp::LaneIsa isa;
        LaneStep step;
    } kForms[] = {{dsp::LaneIsa::Avx2, &wideFormOneSample<processFilterLaneRunAvx2>},
                  {dsp::LaneIsa::Avx512, &wideFormOneSample<processFilterLaneRunAvx512>}};
    for (const auto& form : kForms)
    {
        if (!dsp::laneIsaSupported(form.isa))
            continue; // this processor does not run the form
        const std::string name = dsp::laneIsaName(form.isa);
        for (int type = 0; type < kFilterTypes; ++type)
            expectLanesMatchInstances(kFilterAFirst, 16, {type}, name + ", type " + std::to_string(type),
                                      form.step);
        expectLanesMatchInstances(3, 7, {5}, name + ", 7 lanes from 3", form.step);
        expectLanesMatchInstances(0, 16, {1, 2, 7, 9, 10, 11, 12, 15}, name + ", mixed types", form.step);
    }
}

namespace
{
// How the clocks of a run move the history slots.
enum class Clocks
{
    Rotating, // one step per sample, as the render loop rotates them
    Repeated, // the same clock for every sample of a run
    Scrambled // slots that jump about, some of them out of range
};

struct RunCase
{
    std::string name;
    int first;
    int count;
    std::vector<int> types; // lane l takes types[l % size]
    Clocks clocks;
    bool driven; // the lanes' drives as setLanes sets them, else all 0
};

// A wide form through runs of every length 1..kMaxLaneRun, again and again, against single instances
// stepped sample by sample with the same clocks: the rows of outputs and the whole bank after every
// run. Each run has its own gains, some lanes gated off, every fourth run all gains 1, and now and then
// inputs far beyond 1 or not finite.
void expectRunsMatchInstances(LaneRun run, const RunCase& c, const std::string& isa)
{
    FilterRig lanes, single;
    for (int l = 0; l < c.count; ++l)
    {
        const int type = c.types[static_cast<size_t>(l) % c.types.size()];
        setLanes(lanes, c.first + l, 1, type);
        setLanes(single, c.first + l, 1, type);
        if (!c.driven)
            lanes.bank->drive[c.first + l] = single.bank->drive[c.first + l] = 0.0f;
    }
    Noise noise;
    const auto count = static_cast<size_t>(c.count);
    std::vector<float> gain(count), input(count * kMaxLaneRun), output(count * kMaxLaneRun);
    FilterClock clocks[kMaxLaneRun];
    int runs = 0;
    for (int round = 0; round < 3; ++round)
        for (int samples = 1; samples <= kMaxLaneRun; ++samples, ++runs)
        {
            const std::string what = isa + ", " + c.name + ", run " + std::to_string(runs) + " of " +
                                     std::to_string(samples) + " samples";
            for (size_t l = 0; l < count; ++l)
                gain[l] = runs % 4 == 3         ? 1.0f
                          : (runs + l) % 7 == 0 ? 0.0f
                                                : 0.3f + 0.1f * static_cast<float>(l % 9);
            for (int s = 0; s < samples; ++s)
            {
                lanes.tick();
                clocks[s] = lanes.clock;
                if (c.clocks == Clocks::Repeated)
                    clocks[s] = clocks[0];
                else if (c.clocks == Clocks::Scrambled)
                    clocks[s] = {static_cast<int32_t>(noise.next() % 4),
                                 static_cast<int32_t>(noise.next() % 3),
                                 static_cast<int32_t>(noise.next() % 3), lanes.clock.sampleCounter};
                for (size_t l = 0; l < count; ++l)
                {
                    float& x = input[static_cast<size_t>(s) * count + l];
                    x = 1.5f * noise.bipolar();
                    if (noise.next() % 97 == 0)
                        x = noise.next() % 2 ? 3e30f : std::numeric_limits<float>::quiet_NaN();
                }
            }
            std::fill(output.begin(), output.end(), -7.0f);
            run(*lanes.bank, c.first, c.count, samples, input.data(), c.count, gain.data(), clocks,
                output.data());
            for (int s = 0; s < samples; ++s)
            {
                for (size_t l = 0; l < count; ++l)
                    processFilterSample(*single.bank, c.first + static_cast<int>(l),
                                        input[static_cast<size_t>(s) * count + l], gain[l], clocks[s]);
                const std::vector<float> want(single.bank->output + c.first,
                                              single.bank->output + c.first + c.count);
                const std::vector<float> got(output.begin() + static_cast<ptrdiff_t>(s * count),
                                             output.begin() + static_cast<ptrdiff_t>((s + 1) * count));
                ASSERT_TRUE(sameBits(got, want)) << what << ", sample " << s;
            }
            ASSERT_TRUE(sameBanksBesideCombs(*lanes.bank, *single.bank)) << what;
        }
    for (int l = c.first; l < c.first + c.count; ++l)
        for (int k = 0; k < kCombRingSize; ++k)
            ASSERT_EQ(lanes.bank->combOutput[l][k], single.bank->combOutput[l][k]) << isa << ", " << c.name;
}
} // namespace

// The wide forms keep each type's state in registers through a run of samples; every type, every run
// length, whole and partial blocks, gated lanes and clocks that do not rotate give the single
// instances' bits.
TEST(FilterLanes, TheWideFormsMatchSingleInstancesThroughRunsOfSamples)
{
    std::vector<RunCase> cases;
    for (int type = 0; type <= kFilterTypes; ++type) // kFilterTypes: a code that holds no filter
    {
        const std::string t = "type " + std::to_string(type);
        cases.push_back({"16 lanes of filter A, " + t, kFilterAFirst, 16, {type}, Clocks::Rotating, true});
        cases.push_back(
            {"16 lanes of filter B undriven, " + t, kFilterBFirst, 16, {type}, Clocks::Rotating, false});
        cases.push_back({"13 lanes from 3, " + t, 3, 13, {type}, Clocks::Rotating, true});
        cases.push_back({"40 lanes from 2, " + t, 2, 40, {type}, Clocks::Rotating, true});
    }
    for (int type : {5, 6, 11})
        for (Clocks clocks : {Clocks::Repeated, Clocks::Scrambled})
            cases.push_back({std::string(clocks == Clocks::Repeated ? "repeated" : "scrambled") +
                                 " clocks, type " + std::to_string(type),
                             kFilterAFirst,
                             16,
                             {type},
                             clocks,
                             true});
    cases.push_back({"mixed types", kFilterAFirst, 16, {1, 2, 7, 9, 10, 11, 12, 15}, Clocks::Rotating, true});
    cases.push_back(
        {"9 lanes, one of another type", 7, 9, {5, 5, 5, 5, 5, 5, 5, 5, 6}, Clocks::Rotating, true});
    const struct
    {
        dsp::LaneIsa isa;
        LaneRun run;
    } kForms[] = {{dsp::LaneIsa::Avx2, &processFilterLaneRunAvx2},
                  {dsp::LaneIsa::Avx512, &processFilterLaneRunAvx512}};
    for (const auto& form : kForms)
    {
        if (!dsp::laneIsaSupported(form.isa))
            continue; // this processor does not run the form
        for (const RunCase& c : cases)
            expectRunsMatchInstances(form.run, c, dsp::laneIsaName(form.isa));
    }
}

namespace
{
using SerialRun = bool (*)(FilterBank&, int, const SerialFilterRun&);

struct SerialCase
{
    std::string name;
    int typeA;
    int typeB;
    Clocks clocks;
    bool driven;
    bool oneLaneOtherType = false; // filter B's last lane of type 1 (not one type across the lanes)
};

// True when the clocks of a run move three different history slots one step per sample, as the
// render loop does (a slot outside 0..2 reads as 0).
bool rotating(const FilterClock* clocks, int samples)
{
    const auto slot = [](int32_t v) { return v >= 0 && v < kFilterHistory ? v : 0; };
    const FilterClock& c = clocks[0];
    if (slot(c.historyCurrent) == slot(c.historyPrevious) || slot(c.historyCurrent) == slot(c.historyOlder) ||
        slot(c.historyPrevious) == slot(c.historyOlder))
        return false;
    for (int s = 1; s < samples; ++s)
        if (slot(clocks[s].historyCurrent) != slot(clocks[s - 1].historyOlder) ||
            slot(clocks[s].historyPrevious) != slot(clocks[s - 1].historyCurrent) ||
            slot(clocks[s].historyOlder) != slot(clocks[s - 1].historyPrevious))
            return false;
    return true;
}

// Where the serial form covers a run: each filter one type from 1 to 8, and rotating clocks where a
// biquad type takes part.
bool serialFormCovers(const SerialCase& c, const FilterClock* clocks, int samples)
{
    const auto covered = [](int t) { return t >= 1 && t <= 8; };
    const auto biquad = [](int t) { return t == 5 || t == 6; };
    return covered(c.typeA) && covered(c.typeB) && !c.oneLaneOtherType &&
           (!(biquad(c.typeA) || biquad(c.typeB)) || rotating(clocks, samples));
}

// The serial form through runs of every length 1..kMaxLaneRun against the 32 instances stepped one
// sample at a time: per sample filter A, then B on A's output times its level plus eps and the two
// added rows. Each run has its own gains for each filter (some lanes gated, every fourth run all 1);
// inputs and added rows are now and then far beyond 1 or not finite. Where the form does not cover
// the case, it must say so and leave the bank and the output rows as they were.
void expectSerialRunsMatchInstances(SerialRun serial, const SerialCase& c, const std::string& isa)
{
    FilterRig fused, single;
    for (FilterRig* rig : {&fused, &single})
    {
        setLanes(*rig, kFilterAFirst, kLanes, c.typeA);
        setLanes(*rig, kFilterBFirst, kLanes, c.typeB);
        if (c.oneLaneOtherType)
            setLanes(*rig, kFilterBFirst + kLanes - 1, 1, 1);
        if (!c.driven)
            std::fill(rig->bank->drive, rig->bank->drive + kFilterInstances, 0.0f);
    }
    Noise noise;
    constexpr size_t kRow = kLanes;
    // The added rows of a sample side by side: B's own, then the one shared with A.
    std::vector<float> gainA(kRow), gainB(kRow), level(kRow), inputA(kRow * kMaxLaneRun),
        added(2 * kRow * kMaxLaneRun), output(kRow * kMaxLaneRun);
    for (size_t l = 0; l < kRow; ++l)
        level[l] = 0.4f + 0.05f * static_cast<float>(l);
    const auto wild = [&](float x)
    {
        if (noise.next() % 89 == 0)
            return noise.next() % 2 ? -4e30f : std::numeric_limits<float>::quiet_NaN();
        return x;
    };
    FilterClock clocks[kMaxLaneRun];
    int runs = 0;
    for (int round = 0; round < 2; ++round)
        for (int samples = 1; samples <= kMaxLaneRun; ++samples, ++runs)
        {
            const std::string what = isa + ", " + c.name + ", run " + std::to_string(runs) + " of " +
                                     std::to_string(samples) + " samples";
            for (size_t l = 0; l < kRow; ++l)
            {
                gainA[l] = runs % 4 == 3 ? 1.0f : (runs + l) % 7 == 0 ? 0.0f : 0.3f + 0.1f * (l % 9);
                gainB[l] = runs % 4 == 3 ? 1.0f : (runs + l) % 5 == 1 ? 0.0f : 1.4f - 0.1f * (l % 7);
            }
            for (int s = 0; s < samples; ++s)
            {
                fused.tick();
                clocks[s] = fused.clock;
                if (c.clocks == Clocks::Scrambled)
                    clocks[s] = {static_cast<int32_t>(noise.next() % 4),
                                 static_cast<int32_t>(noise.next() % 3),
                                 static_cast<int32_t>(noise.next() % 3), fused.clock.sampleCounter};
                for (size_t l = 0; l < kRow; ++l)
                {
                    const size_t at = static_cast<size_t>(s) * kRow + l;
                    inputA[at] = wild(1.5f * noise.bipolar());
                    added[2 * kRow * static_cast<size_t>(s) + l] = wild(0.5f * noise.bipolar());
                    added[2 * kRow * static_cast<size_t>(s) + kRow + l] = 0.25f * noise.bipolar();
                }
            }
            const SerialFilterRun run{
                inputA.data(), static_cast<int>(kRow), gainA.data(),        gainB.data(),
                level.data(),  added.data(),           added.data() + kRow, static_cast<int>(2 * kRow),
                clocks,        output.data()};
            std::fill(output.begin(), output.end(), -7.0f);
            const bool ran = serial(*fused.bank, samples, run);
            ASSERT_EQ(ran, serialFormCovers(c, clocks, samples)) << what;
            if (!ran)
            {
                ASSERT_TRUE(sameBanksBesideCombs(*fused.bank, *single.bank)) << what;
                ASSERT_TRUE(std::all_of(output.begin(), output.end(), [](float v) { return v == -7.0f; }))
                    << what;
                continue;
            }
            for (int s = 0; s < samples; ++s)
            {
                for (size_t l = 0; l < kRow; ++l)
                    processFilterSample(*single.bank, kFilterAFirst + static_cast<int>(l),
                                        inputA[static_cast<size_t>(s) * kRow + l], gainA[l], clocks[s]);
                for (size_t l = 0; l < kRow; ++l)
                {
                    const size_t row = 2 * kRow * static_cast<size_t>(s);
                    const float in = single.bank->output[kFilterAFirst + l] * level[l] + kFilterEpsilon +
                                     added[row + l] + added[row + kRow + l];
                    processFilterSample(*single.bank, kFilterBFirst + static_cast<int>(l), in, gainB[l],
                                        clocks[s]);
                }
                const std::vector<float> want(single.bank->output + kFilterBFirst,
                                              single.bank->output + kFilterBFirst + kLanes);
                const std::vector<float> got(output.begin() + static_cast<ptrdiff_t>(s * kLanes),
                                             output.begin() + static_cast<ptrdiff_t>((s + 1) * kLanes));
                ASSERT_TRUE(sameBits(got, want)) << what << ", sample " << s;
            }
            ASSERT_TRUE(sameBanksBesideCombs(*fused.bank, *single.bank)) << what;
        }
}
} // namespace

// Filter A and B in series in one loop give the bits of the two filters stepped one after the other,
// for every pair of types the form covers; every other pair, a filter of mixed types and biquad
// types on clocks that do not rotate are left to the caller, untouched.
TEST(FilterLanes, TheSerialFormMatchesBothFiltersSteppedInTurn)
{
    std::vector<SerialCase> cases;
    for (int typeA = 0; typeA <= kFilterTypes; ++typeA) // kFilterTypes: a code that holds no filter
        for (int typeB = 0; typeB <= kFilterTypes; ++typeB)
            cases.push_back({"types " + std::to_string(typeA) + " into " + std::to_string(typeB), typeA,
                             typeB, Clocks::Rotating, (typeA + typeB) % 2 == 0});
    for (int typeA : {1, 5, 7})
        for (int typeB : {2, 6, 8})
            cases.push_back(
                {"scrambled clocks, types " + std::to_string(typeA) + " into " + std::to_string(typeB), typeA,
                 typeB, Clocks::Scrambled, true});
    cases.push_back({"filter B of two types", 5, 7, Clocks::Rotating, true, true});
    if (!dsp::laneIsaSupported(dsp::LaneIsa::Avx512))
        GTEST_SKIP() << "this processor does not run the serial form";
    for (const SerialCase& c : cases)
        expectSerialRunsMatchInstances(&processSerialFilterLaneRunAvx512, c, "avx512");
}

TEST(FilterLanes, ShortRunsAndMixedTypesMatchSingleInstances)
{
    for (int type : {1, 5, 8, 10, 11})
    {
        expectLanesMatchInstances(3, 7, {type}, "7 lanes from 3, type " + std::to_string(type));
        expectLanesMatchInstances(kFxFilterFirst, 1, {type}, "one lane, type " + std::to_string(type));
        expectLanesMatchInstances(kAmpSimFilterFirst, 6, {type}, "6 lanes, type " + std::to_string(type));
    }
    expectLanesMatchInstances(0, 16, {1, 2, 7, 9, 10, 11, 12, 15}, "mixed types");
}

TEST(FilterLanes, LanesPastTheLastInstanceAreSkipped)
{
    FilterRig rig, single;
    setLanes(rig, 56, 4, 3);
    setLanes(single, 56, 4, 3);
    const float input[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const float gain[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (int n = 0; n < 10; ++n)
    {
        rig.tick();
        single.tick();
        processFilterLanes(*rig.bank, 56, 8, input, gain, rig.clock);
        for (int l = 0; l < 4; ++l)
            processFilterSample(*single.bank, 56 + l, input[l], gain[l], single.clock);
    }
    for (int i = 56; i < kFilterInstances; ++i)
        EXPECT_TRUE(sameBits(stateOf(*rig.bank, i), stateOf(*single.bank, i))) << i;
}
