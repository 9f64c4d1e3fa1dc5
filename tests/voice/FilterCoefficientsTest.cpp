// The filter coefficients of every type against their formulas worked out in double precision, the
// bounds of the cutoff, the comb delay and the vowel position, the early return, what a type change
// clears and what it keeps, non-finite arguments, and the recomputation after a sample-rate change.

#include "FilterModel.h"
#include "FilterRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using namespace filtertest;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Relative agreement of a float coefficient with its double-precision value.
void expectClose(float actual, double expected, const std::string& what)
{
    // The tolerance is relative with a small absolute floor. An expected 0.2 allows 2.001e-6,
    // while an expected 0, as the Ring step has at cutoff 0, still allows 1e-9 instead of
    // demanding exact equality.
    EXPECT_NEAR(actual, expected, 1e-5 * std::fabs(expected) + 1e-9) << what;
}

// One point of the test grid. forEachSetting fills it by position, so the order of the fields must
// stay cutoff, resonance, vowel, rate.
struct Setting
{
    float cutoffHz;
    float resonance;
    float vowel;
    float sampleRateHz;
};

std::string label(int type, const Setting& s)
{
    return "type " + std::to_string(type) + ", " + std::to_string(s.cutoffHz) + " Hz, r " +
           std::to_string(s.resonance) + ", vowel " + std::to_string(s.vowel) + ", rate " +
           std::to_string(s.sampleRateHz);
}

// Calls visit(rig, setting) for each setting with the rig reset to the setting's rate.
template <class Visit> void forEachSetting(Visit&& visit)
{
    FilterRig rig;
    // The grid has 3 * 7 * 4 * 4 = 336 settings. It deliberately reaches past the bounds: 0 and 20
    // Hz lie below the 50 Hz floor of the cutoff, 30000 Hz lies above a fifth of 44100, and
    // resonance 1 lies above the 0.99 limit.
    for (float rate : {22050.0f, 44100.0f, 192000.0f})
        for (float cutoff : {0.0f, 20.0f, 440.0f, 1000.0f, 8000.0f, 20000.0f, 30000.0f})
            for (float resonance : {0.0f, 0.3f, 0.99f, 1.0f})
                for (float vowel : {0.0f, 0.2f, 0.5f, 1.0f})
                {
                    // The rig is shared by the whole grid, so the reset keeps one setting from
                    // seeing what the previous one stored. Calls made inside a single visit do see
                    // each other.
                    rig.reset(rate);
                    visit(rig, Setting{cutoff, resonance, vowel, rate});
                }
}

// Every float field of the bank, as bytes.
std::vector<unsigned char> bytesOf(const FilterBank& bank)
{
    // The copy covers the whole object, so integer fields such as combDelay and coefficientsStale
    // take part in the comparison too. Comparing bytes is stricter than comparing floats: it tells
    // 0 from -0, and a NaN matches itself.
    std::vector<unsigned char> bytes(sizeof(FilterBank));
    std::memcpy(bytes.data(), &bank, sizeof(FilterBank));
    return bytes;
}
} // namespace

TEST(FilterCoefficients, StateVariableTypes)
{
    forEachSetting(
        [](FilterRig& rig, const Setting& s)
        {
            // The four types share one pair of coefficients, so the same model values are expected
            // from each. Neither value depends on the vowel, which is varied all the same.
            for (int type : {1, 2, 3, 4})
            {
                rig.set(0, type, s.cutoffHz, s.resonance, s.vowel);
                const StateVariableModel m =
                    stateVariableModel(modelCutoff(s.cutoffHz, s.sampleRateHz), modelResonance(s.resonance));
                expectClose(rig.bank->svfF[0], m.f, label(type, s));
                expectClose(rig.bank->svfQ[0], m.q, label(type, s));
            }
        });
}

TEST(FilterCoefficients, TwentyFourDbBiquads)
{
    forEachSetting(
        [](FilterRig& rig, const Setting& s)
        {
            for (int type : {5, 6})
            {
                rig.set(0, type, s.cutoffHz, s.resonance, s.vowel);
                const double fc = modelCutoff(s.cutoffHz, s.sampleRateHz);
                // The biquad models take fc alone, so these five coefficients are expected to be
                // the same for every resonance in the grid.
                const BiquadModel m = type == 5 ? lowPass24Model(fc) : highPass24Model(fc);
                const FilterBank& b = *rig.bank;
                expectClose(b.biquadB0[0], m.b0, label(type, s) + " b0");
                expectClose(b.biquadB1[0], m.b1, label(type, s) + " b1");
                expectClose(b.biquadB2[0], m.b2, label(type, s) + " b2");
                expectClose(b.biquadA1[0], m.a1, label(type, s) + " a1");
                expectClose(b.biquadA2[0], m.a2, label(type, s) + " a2");
                // Types 5 and 6 also write the state-variable pair, and this is where the
                // resonance enters for them. Dropping that write from the 24 dB types would fail
                // here.
                const StateVariableModel svf = stateVariableModel(fc, modelResonance(s.resonance));
                expectClose(b.svfF[0], svf.f, label(type, s) + " f");
                expectClose(b.svfQ[0], svf.q, label(type, s) + " q");
            }
        });
}

TEST(FilterCoefficients, Ladder)
{
    forEachSetting(
        [](FilterRig& rig, const Setting& s)
        {
            for (int type : {7, 8})
            {
                rig.set(0, type, s.cutoffHz, s.resonance, s.vowel);
                const LadderModel m =
                    ladderModel(modelCutoff(s.cutoffHz, s.sampleRateHz), modelResonance(s.resonance));
                expectClose(rig.bank->ladderP[0], m.p, label(type, s) + " p");
                // The bound on k is absolute, so unlike that of expectClose it does not shrink
                // along with the expected value.
                EXPECT_NEAR(rig.bank->ladderK[0], m.k, 2e-6) << label(type, s) + " k";
                expectClose(rig.bank->ladderFeedback[0], m.feedback, label(type, s) + " feedback");
            }
        });
}

TEST(FilterCoefficients, RingCombAndOnePoles)
{
    forEachSetting(
        [](FilterRig& rig, const Setting& s)
        {
            const double r = modelResonance(s.resonance);
            // Ring, Comb and the one-poles each get an instance of their own, 0, 1 and 2, so
            // within one visit they sit side by side in the bank. For example, 30000 Hz at 44100
            // expects a Ring step of about 4.27, where the fc limit of 0.2 would have given 1.26.
            rig.set(0, 9, s.cutoffHz, s.resonance, s.vowel);
            // The Ring step comes from the cutoff itself, without the bounds of fc.
            expectClose(rig.bank->ringIncrement[0], s.cutoffHz * 2.0 * kModelPi / s.sampleRateHz,
                        label(9, s));
            expectClose(rig.bank->ringDepth[0], r, label(9, s));
            rig.set(1, 10, s.cutoffHz, s.resonance, s.vowel);
            // The delay is an integer, so it has to match the model exactly. The feedback is the
            // fourth root of the held resonance: 0.3 gives about 0.74, and the 0.99 limit gives
            // about 0.9975.
            EXPECT_EQ(rig.bank->combDelay[1], modelCombDelay(s.cutoffHz, s.sampleRateHz)) << label(10, s);
            expectClose(rig.bank->combFeedback[1], std::pow(r, 0.25), label(10, s));
            for (int type : {12, 13})
            {
                rig.set(2, type, s.cutoffHz, s.resonance, s.vowel);
                // The one-pole types keep their coefficient in ladderP, the same field the ladder
                // types use, but with the plain value 2 * fc. Going from a ladder to a one-pole
                // type therefore overwrites it.
                expectClose(rig.bank->ladderP[2], 2.0 * modelCutoff(s.cutoffHz, s.sampleRateHz),
                            label(type, s));
            }
        });
}

TEST(FilterCoefficients, VoxSections)
{
    forEachSetting(
        [](FilterRig& rig, const Setting& s)
        {
            rig.set(0, 11, s.cutoffHz, s.resonance, s.vowel);
            const VoxModel m = voxModel(rig.vowels.vowelFormants, s.cutoffHz, s.sampleRateHz,
                                        modelResonance(s.resonance), s.vowel);
            for (int k = 0; k < kVoxSections; ++k)
            {
                const std::string what = label(11, s) + " section " + std::to_string(k);
                // The arrays are indexed by section first and instance second. Each section has b2
                // = -b0, and b1 holds kFilterEpsilon rather than zero, which is checked exactly.
                expectClose(rig.bank->voxB0[k][0], m.b0[k], what + " b0");
                expectClose(rig.bank->voxB2[k][0], -m.b0[k], what + " b2");
                EXPECT_EQ(rig.bank->voxB1[k][0], kFilterEpsilon) << what;
                // a1 and a2 get an absolute tolerance, so the permitted error stays the same when
                // a coefficient comes close to zero.
                EXPECT_NEAR(rig.bank->voxA1[k][0], m.a1[k], 1e-5) << what + " a1";
                EXPECT_NEAR(rig.bank->voxA2[k][0], m.a2[k], 1e-5) << what + " a2";
            }
        });
}

TEST(FilterCoefficients, CutoffRunsFromFiftyHertzToAFifthOfTheRate)
{
    struct Case
    {
        float cutoffHz;
        float sampleRateHz;
        double fc;
    };
    // Both ends are covered: 0, -500 and 49 Hz all give 50 Hz divided by the rate, and 8820 Hz is
    // exactly a fifth of 44100, where the upper bound begins. The 1000 Hz case lies between the
    // bounds and carries an offset of 0.001 Hz in its expected value.
    for (const Case& c : {Case{0.0f, 44100.0f, 50.0 / 44100.0}, Case{-500.0f, 44100.0f, 50.0 / 44100.0},
                          Case{20000.0f, 44100.0f, 0.2}, Case{8820.0f, 44100.0f, 0.2},
                          Case{1e9f, 48000.0f, 0.2}, Case{0.0f, 192000.0f, 50.0 / 192000.0},
                          Case{49.0f, 22050.0f, 50.0 / 22050.0}, Case{1000.0f, 44100.0f, 1000.001 / 44100.0}})
    {
        FilterRig rig(c.sampleRateHz);
        // The same fc is read back through two different formulas. At the upper bound of 0.2, type
        // 1 must store 2 sin(0.2 pi), about 1.1756, and type 12 must store 0.4.
        rig.set(0, 1, c.cutoffHz);
        expectClose(rig.bank->svfF[0], 2.0 * std::sin(kModelPi * c.fc), std::to_string(c.cutoffHz));
        rig.set(1, 12, c.cutoffHz);
        expectClose(rig.bank->ladderP[1], 2.0 * c.fc, std::to_string(c.cutoffHz));
    }
}

TEST(FilterCoefficients, CombDelayStaysWithinTwoTo8190Samples)
{
    struct Case
    {
        float cutoffHz;
        float sampleRateHz;
        int32_t delay;
    };
    // Delays are counted in 1/256 of a sample, so the bounds are 2 * 256 = 512 and 8190 * 256 =
    // 2096640. At 100 Hz, 44100 / 100.001 * 256 = 112894.87 is cut to 112894, and -100 Hz gives
    // the same because the sign is dropped before the offset is added. 30000 Hz would need 1.47
    // samples and is raised to 2; 5 Hz would need 8820 and is lowered to 8190.
    for (const Case& c :
         {Case{100.0f, 44100.0f, 112894}, Case{30000.0f, 44100.0f, 512}, Case{5.0f, 44100.0f, 2096640},
          Case{0.006f, 44100.0f, 2096640}, Case{0.0f, 192000.0f, 2096640}, Case{1e-30f, 44100.0f, 2096640},
          Case{-100.0f, 44100.0f, 112894}, Case{1e9f, 44100.0f, 512}, Case{440.0f, 48000.0f, 27927}})
    {
        FilterRig rig(c.sampleRateHz);
        rig.set(0, 10, c.cutoffHz, 0.5f);
        EXPECT_EQ(rig.bank->combDelay[0], c.delay) << c.cutoffHz << " Hz at " << c.sampleRateHz;
    }
}

TEST(FilterCoefficients, VoxVowelPositions)
{
    // At 440 Hz the sections sit at the formants of the mix of two rows: vowel 0 is "a", 0.2 (x = 0.998)
    // almost entirely "e", 1 (x = 4.99) 99% "a" after "u". The centre F follows from the stored
    // coefficients: Cb = (1 + a2) / (1 - a2), cos(2 pi F) = -a1 (Cb + 1) / (2 Cb).
    struct Case
    {
        float vowel;
        double formantHz[4];
    };
    // The mix position is x = 4.99 * vowel, its whole part choosing the row and its fraction
    // weighting the next one. Vowel 0.5 gives x = 2.495, hence 0.505 of row 2 and 0.495 of row 3:
    // the first formant is 290 * 0.505 + 400 * 0.495 = 344.45 Hz. At x = 4.99 the row after the
    // last is the first again.
    for (const Case& c :
         {Case{0.0f, {650, 1080, 2650, 2900}}, Case{0.2f, {400.5, 1698.756, 2600.1, 3199.4}},
          Case{1.0f, {647.0, 1075.2, 2650.5, 2900.0}},
          Case{0.5f,
               {290 * 0.505 + 400 * 0.495, 1870 * 0.505 + 800 * 0.495, 2800, 3250 * 0.505 + 3000 * 0.495}}})
    {
        FilterRig rig;
        rig.set(0, 11, 440.0f, 0.0f, c.vowel);
        for (int k = 0; k < kVoxSections; ++k)
        {
            const double a1 = rig.bank->voxA1[k][0], a2 = rig.bank->voxA2[k][0];
            const double cb = (1.0 + a2) / (1.0 - a2);
            // The acos gives the centre as an angle per sample. Dividing by 2 pi and multiplying
            // by 44100 turns it into Hz, so the rig has to be running at that rate for the
            // comparison to hold.
            const double centre = std::acos(-a1 * (cb + 1.0) / (2.0 * cb)) / (2.0 * kModelPi) * 44100.0;
            EXPECT_NEAR(centre, c.formantHz[k], 0.5) << "vowel " << c.vowel << " section " << k;
        }
    }
}

TEST(FilterCoefficients, VoxPositionOutsideZeroToOneActsAsItsBound)
{
    for (float cutoff : {440.0f, 2000.0f})
    {
        FilterRig rig;
        // Instances 0 and 2 sit exactly on the bounds, while 1 and 3 lie beyond them. Each outside
        // position must give bit-equal coefficients to its bound, so the comparisons need no
        // tolerance.
        rig.set(0, 11, cutoff, 0.4f, 1.0f);
        rig.set(1, 11, cutoff, 0.4f, 1.7f);
        rig.set(2, 11, cutoff, 0.4f, 0.0f);
        rig.set(3, 11, cutoff, 0.4f, -3.0f);
        for (int k = 0; k < kVoxSections; ++k)
        {
            EXPECT_EQ(rig.bank->voxA1[k][1], rig.bank->voxA1[k][0]);
            EXPECT_EQ(rig.bank->voxB0[k][1], rig.bank->voxB0[k][0]);
            EXPECT_EQ(rig.bank->voxA1[k][3], rig.bank->voxA1[k][2]);
            EXPECT_EQ(rig.bank->voxB0[k][3], rig.bank->voxB0[k][2]);
        }
        // The stored vowel is the argument itself.
        EXPECT_EQ(rig.bank->lastVowel[1], 1.7f);
    }
}

TEST(FilterCoefficients, ResonanceIsHeldWithinZeroTo099)
{
    FilterRig rig;
    rig.set(0, 1, 1000.0f, 1.5f);
    // svfQ is 1 - r, so a resonance of 1.5 must come out as exactly 1 - 0.99 in float arithmetic,
    // and one of -0.5 as 1.
    EXPECT_EQ(rig.bank->svfQ[0], 1.0f - 0.99f);
    rig.set(1, 1, 1000.0f, -0.5f);
    EXPECT_FLOAT_EQ(rig.bank->svfQ[1], 1.0f);
    rig.set(2, 10, 1000.0f, -0.5f);
    // With the resonance held at 0 the stored feedback is kFilterEpsilon, not a plain zero.
    EXPECT_EQ(rig.bank->combFeedback[2], kFilterEpsilon);
    rig.set(3, 11, 440.0f, -5.0f);
    for (int k = 0; k < kVoxSections; ++k)
        EXPECT_TRUE(std::isfinite(rig.bank->voxA1[k][3]) && std::isfinite(rig.bank->voxB0[k][3]));
    // A negative cutoff goes through the vowel computation as well. Only finiteness is required of
    // it here, not particular values.
    rig.set(4, 11, -440.0f, 0.5f);
    for (int k = 0; k < kVoxSections; ++k)
        EXPECT_TRUE(std::isfinite(rig.bank->voxA1[k][4]) && std::isfinite(rig.bank->voxA2[k][4]));
}

TEST(FilterCoefficients, SameArgumentsChangeNothing)
{
    for (int type = 0; type < 20; ++type)
    {
        FilterRig rig;
        rig.set(0, type, 1234.0f, 0.4f, 0.3f);
        // The noise fills the state first. On a fresh bank a second call that wrongly cleared the
        // state could go unnoticed, because there would be little to clear.
        rig.runNoise(0, 64);
        const auto before = bytesOf(*rig.bank);
        rig.set(0, type, 1234.0f, 0.4f, 0.3f);
        EXPECT_TRUE(bytesOf(*rig.bank) == before) << type;
    }
}

TEST(FilterCoefficients, TypeChangeClearsTheStateAndKeepsCoefficientsAndCombs)
{
    struct Change
    {
        int from;
        int to;
    };
    for (const Change& c : {Change{1, 5}, Change{10, 7}, Change{11, 12}, Change{5, 16}, Change{17, 2}})
    {
        FilterRig rig;
        rig.set(0, 12, 500.0f); // leaves a one-pole coefficient that later types do not write
        // Type 10 leaves a comb delay and feedback behind, which have to survive both the switch
        // to the old type and the later switch to the new one.
        rig.set(0, 10, 300.0f, 0.5f);
        rig.set(0, c.from, 900.0f, 0.7f, 0.4f);
        Noise noise;
        // Every state field holds something: run the old type, then fill what it did not touch.
        for (int n = 0; n < 300; ++n)
            rig.run(0, noise.bipolar());
        FilterBank& b = *rig.bank;
        b.svfLow[0] = b.svfBand[0] = b.svfHigh[0] = b.onePoleState[0] = b.output[0] = 0.5f;
        for (int s = 0; s < kFilterHistory; ++s)
        {
            b.biquadX[s][0] = b.biquadY[s][0] = 0.5f;
            for (int k = 0; k < kVoxSections; ++k)
                b.voxX[k][s][0] = b.voxY[k][s][0] = 0.5f;
        }
        for (auto& stage : b.ladderStage)
            stage[0] = 0.5f;
        b.combInput[0][7] = b.combOutput[0][9] = 0.5f;
        // The write position is on the same 1/256 sample scale as the delay, so this is sample
        // 4660. A nonzero value is needed to tell a kept position from a cleared one.
        b.combWritePos[0] = 0x1234 * 256;
        // These are taken after the old type has run and just before the change, so they hold
        // whatever was last written, by the old type or by one before it.
        const float ladderP = b.ladderP[0], combFeedback = b.combFeedback[0];
        const int32_t combDelay = b.combDelay[0];

        // The cutoff, resonance and vowel repeat those of the previous call. The type alone
        // differs, so the clearing below can have no other cause.
        rig.set(0, c.to, 900.0f, 0.7f, 0.4f);
        const std::vector<float> state = stateOf(b, 0);
        for (size_t n = 0; n + 1 < state.size(); ++n) // the last entry is the comb position
            EXPECT_EQ(state[n], 0.0f) << c.from << " -> " << c.to << " entry " << n;
        EXPECT_EQ(b.combWritePos[0], 0x1234 * 256);
        EXPECT_EQ(b.combInput[0][7], 0.5f);
        EXPECT_EQ(b.combOutput[0][9], 0.5f);
        EXPECT_EQ(b.combDelay[0], combDelay);
        EXPECT_EQ(b.combFeedback[0], combFeedback);
        // Types 7 and 12 write ladderP themselves, so the old value can be expected only for the
        // other targets.
        if (c.to != 7 && c.to != 12)
        {
            EXPECT_EQ(b.ladderP[0], ladderP);
        }
        EXPECT_EQ(b.filterType[0], c.to);
    }
}

TEST(FilterCoefficients, CutoffResonanceOrVowelAloneKeepsEveryStateField)
{
    for (int type = 0; type < 20; ++type)
    {
        FilterRig rig;
        rig.set(0, type, 800.0f, 0.5f, 0.2f);
        rig.runNoise(0, 200);
        const std::vector<float> before = stateOf(*rig.bank, 0);
        // Each of the three calls moves a single argument, so none of them repeats the one before
        // and takes the early return. The stored arguments checked at the end show that the calls
        // got through.
        rig.set(0, type, 2500.0f, 0.5f, 0.2f);
        rig.set(0, type, 2500.0f, 0.9f, 0.2f);
        rig.set(0, type, 2500.0f, 0.9f, 0.8f);
        EXPECT_TRUE(sameBits(before, stateOf(*rig.bank, 0))) << type;
        EXPECT_EQ(rig.bank->lastCutoff[0], 2500.0f);
        EXPECT_EQ(rig.bank->lastResonance[0], 0.9f);
        EXPECT_EQ(rig.bank->lastVowel[0], 0.8f);
    }
}

TEST(FilterCoefficients, TypeCodesWithoutAFilterStoreTheirArgumentsAndComputeNothing)
{
    for (int type : {14, 15, 19, -3, 255})
    {
        FilterRig rig;
        // Type 7 first leaves nonzero ladder coefficients, so that the checks below can tell
        // untouched values from recomputed ones. svfF has not been written by either type and must
        // still be at its initial 0.
        rig.set(0, 7, 1000.0f, 0.5f, 0.5f);
        const float ladderP = rig.bank->ladderP[0], ladderFeedback = rig.bank->ladderFeedback[0];
        rig.set(0, type, 3000.0f, 0.9f, 0.1f);
        EXPECT_EQ(rig.bank->filterType[0], type);
        EXPECT_EQ(rig.bank->lastCutoff[0], 3000.0f);
        EXPECT_EQ(rig.bank->lastResonance[0], 0.9f);
        EXPECT_EQ(rig.bank->lastVowel[0], 0.1f);
        EXPECT_EQ(rig.bank->ladderP[0], ladderP);
        EXPECT_EQ(rig.bank->ladderFeedback[0], ladderFeedback);
        EXPECT_EQ(rig.bank->svfF[0], 0.0f);
    }
}

TEST(FilterCoefficients, NonFiniteArgumentsAreReplacedBeforeTheyAreStored)
{
    struct Case
    {
        float cutoff, resonance, vowel;
        float storedCutoff, storedResonance, storedVowel;
    };
    // NaN becomes 0 and an infinity becomes the bound on its side. The replacement has to come
    // before the store: NaN is unequal even to itself, so a stored one would defeat the early
    // return on every later call. The last case mixes kinds, to show that a finite resonance of
    // 0.5 is kept beside replaced neighbours.
    for (int type = 0; type < kFilterTypes; ++type)
        for (const Case& c :
             {Case{kNaN, kNaN, kNaN, 0.0f, 0.0f, 0.0f},
              Case{kInf, kInf, kInf, kMaxFilterCutoffHz, 1.0f, 1.0f},
              Case{-kInf, -kInf, -kInf, 0.0f, 0.0f, 0.0f}, Case{kNaN, 0.5f, kInf, 0.0f, 0.5f, 1.0f}})
        {
            FilterRig rig;
            rig.set(0, type, c.cutoff, c.resonance, c.vowel);
            const FilterBank& b = *rig.bank;
            EXPECT_EQ(b.lastCutoff[0], c.storedCutoff) << type;
            EXPECT_EQ(b.lastResonance[0], c.storedResonance) << type;
            EXPECT_EQ(b.lastVowel[0], c.storedVowel) << type;
            EXPECT_TRUE(stateIsClean(b, 0)) << type;
            // The replaced value compares equal to itself the next time: no work, nothing changes.
            const auto before = bytesOf(b);
            rig.set(0, type, c.cutoff, c.resonance, c.vowel);
            EXPECT_TRUE(bytesOf(b) == before) << type;
            // And the instance runs finite.
            Noise noise;
            for (int n = 0; n < 500; ++n)
                ASSERT_TRUE(std::isfinite(rig.run(0, noise.bipolar()))) << type;
            EXPECT_TRUE(stateIsClean(b, 0)) << type;
        }
}

TEST(FilterCoefficients, RateChangeRecomputesAtTheNextCallAndKeepsTheState)
{
    for (int type : {1, 5, 7, 9, 10, 11, 12})
    {
        // The second rig starts at 96000 Hz and serves as the reference: after the rate change,
        // the first must hold exactly the coefficients of one that never ran at another rate.
        FilterRig rig(44100.0f), fresh(96000.0f);
        for (int i = 0; i < kFilterInstances; ++i)
            rig.set(i, type, 1500.0f, 0.6f, 0.3f);
        fresh.set(0, type, 1500.0f, 0.6f, 0.3f);
        rig.runNoise(0, 100);

        // The rate alone is not an argument: without the invalidation nothing is recomputed.
        rig.setRate(96000.0f);
        const auto unchanged = bytesOf(*rig.bank);
        rig.set(0, type, 1500.0f, 0.6f, 0.3f);
        EXPECT_TRUE(bytesOf(*rig.bank) == unchanged) << type;

        // Invalidation marks instances as stale but computes nothing itself. The next set call
        // with unchanged arguments then passes the early return and recomputes, without the
        // clearing that a type change brings.
        invalidateFilterCoefficients(*rig.bank);
        const std::vector<float> state = stateOf(*rig.bank, 0);
        rig.set(0, type, 1500.0f, 0.6f, 0.3f);
        EXPECT_TRUE(sameBits(state, stateOf(*rig.bank, 0))) << type;
        const FilterBank& a = *rig.bank;
        const FilterBank& b = *fresh.bank;
        // One representative of each coefficient group is compared. Groups that the current type
        // does not write hold the same untouched value in both banks.
        EXPECT_EQ(a.svfF[0], b.svfF[0]) << type;
        EXPECT_EQ(a.biquadA1[0], b.biquadA1[0]) << type;
        EXPECT_EQ(a.ladderP[0], b.ladderP[0]) << type;
        EXPECT_EQ(a.ringIncrement[0], b.ringIncrement[0]) << type;
        EXPECT_EQ(a.combDelay[0], b.combDelay[0]) << type;
        EXPECT_EQ(a.voxA1[0][0], b.voxA1[0][0]) << type;
        // Every other instance recomputes at its own next call, once.
        for (int i = 1; i < kFilterInstances; ++i)
            EXPECT_EQ(a.coefficientsStale[i], 1) << i;
        // Any instance other than 0 would serve. Its flag drops to 0 with its own call, and its
        // results must equal those of instance 0 in the reference bank, as the coefficients do not
        // depend on the index.
        rig.set(33, type, 1500.0f, 0.6f, 0.3f);
        EXPECT_EQ(a.coefficientsStale[33], 0);
        EXPECT_EQ(a.svfF[33], b.svfF[0]) << type;
        EXPECT_EQ(a.combDelay[33], b.combDelay[0]) << type;
    }
}

TEST(FilterCoefficients, RandomUpdatesKeepEveryTypeFiniteAndNormal)
{
    // 10^5 updates of one instance with state kept between them: mostly cutoff, resonance and vowel
    // moves of one type, now and then a new type (codes 0..19), a new drive or a new rate, with a few
    // samples of noise after each update.
    FilterRig rig;
    Noise noise;
    int type = 1;
    for (int update = 0; update < 100000; ++update)
    {
        const uint32_t roll = noise.next() % 100;
        if (roll < 3)
            type = static_cast<int>(noise.next() % 20);
        // Rolls 50, 51 and 60 each come up in about 1% of the updates, so of 100000 some 1000
        // change the drive, 1000 the rate and 1000 use a cutoff of exactly 0. About 3000 draw a
        // type, which may be the current one again.
        if (roll == 50)
            rig.bank->drive[0] = 63.0f * noise.unit();
        if (roll == 51)
        {
            const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
            // The rate is not among the arguments of set, so a rate change has to be paired with
            // an invalidation.
            rig.setRate(rates[noise.next() % 5]);
            invalidateFilterCoefficients(*rig.bank);
        }
        // The exponent spreads the cutoff evenly over its decades, from 0.006 Hz to 0.006 *
        // 10^7.5, about 190 kHz, well past both bounds. Resonance and vowel run from -0.1 to 1.1
        // for the same reason.
        const float cutoff = roll == 60 ? 0.0f : 0.006f * std::pow(10.0f, 7.5f * noise.unit());
        rig.set(0, type, cutoff, 1.2f * noise.unit() - 0.1f, 1.2f * noise.unit() - 0.1f);
        for (int n = 0; n < 4; ++n)
        {
            const float out = rig.run(0, 1.5f * noise.bipolar(), 0.5f + noise.unit());
            // The test stops at the first failure, because the state carries over and one
            // non-finite value could spoil all later updates. The first update number reported is
            // the one to look into.
            ASSERT_TRUE(std::isfinite(out)) << "update " << update;
        }
        ASSERT_TRUE(stateIsClean(*rig.bank, 0)) << "update " << update << " type " << type;
    }
    EXPECT_TRUE(instanceIsClean(*rig.bank, 0));
}
