/*
 * Checks how normalized parameters become envelope timings, LFO fades and multi-envelope tables,
 * against numbers worked out here from the formulas. For the nine-slot envelopes, a table of
 * parameter set-ups goes through settledRig, which patches a neutral rig and computes its
 * settings, and fieldOf then reads back the one field a row names. The other envelope tests change
 * the patch afterwards and compute again, so they see what a second computation refreshes, keeps
 * or saturates. The LFO fades are computed straight from a patch, while MenvRig holds a patch and
 * its tables together so that one multi-envelope can be built and rebuilt. In both rigs a patch
 * change has no effect on the results until the next compute or build call.
 */
#include "engine/Envelopes.h"
#include "tests/engine/EnvelopeRig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace envtest;

namespace
{
// Milliseconds for a normalized time, doubling every 1/14 of the range: 0 gives 1 ms, 0.5 gives
// 2^7 = 128 ms and 1 gives 2^14 = 16384 ms. Multiplied by 44.1 this is a length in samples at
// 44100 Hz, so 128 ms is 5644.8 samples.
double msOf(double v)
{
    return std::pow(2.0, 14.0 * v);
}

// Names a settings member so that a table row can choose it as data. A new entry needs its own
// case in fieldOf, or the lookup falls through to -1.
enum class Field
{
    RetriggerPeriod,
    PreDelayEnd,
    HoldEnd,
    AttackRate,
    DecayRate,
    ReleaseRate,
    SustainLevel,
    FadeRate,
    AttackCurve,
    DecayCurve,
    ReleaseCurve,
    Amount,
    Enabled,
    GlobalEnvSpeed,
};

// Reads the chosen member for slot e. A double holds any float or 32-bit integer exactly, so
// widening here does not blur the exact comparisons. GlobalEnvSpeed is shared by the slots and
// ignores e.
double fieldOf(const EnvelopeSettings& s, Field field, int e)
{
    switch (field)
    {
    case Field::RetriggerPeriod:
        return s.retriggerPeriod[e];
    case Field::PreDelayEnd:
        return s.preDelayEnd[e];
    case Field::HoldEnd:
        return s.holdEnd[e];
    case Field::AttackRate:
        return s.attackRate[e];
    case Field::DecayRate:
        return s.decayRate[e];
    case Field::ReleaseRate:
        return s.releaseRate[e];
    case Field::SustainLevel:
        return s.sustainLevel[e];
    case Field::FadeRate:
        return s.fadeRate[e];
    case Field::AttackCurve:
        return s.attackCurve[e];
    case Field::DecayCurve:
        return s.decayCurve[e];
    case Field::ReleaseCurve:
        return s.releaseCurve[e];
    case Field::Amount:
        return s.amount[e];
    case Field::Enabled:
        return s.enabled[e];
    case Field::GlobalEnvSpeed:
        return s.globalEnvSpeed;
    }
    // Reached when no case matches; the function still has to return a value there.
    return -1;
}

// One envelope parameter set-up and the settings field it should give for slot e, worked out from
// the formulas at 44100 Hz and 120 BPM.
struct SettingCase
{
    const char* name;
    // Selects the element fieldOf reads; it does not shift the parameter indices, so a row for
    // slot 3 must add 3 to its indices itself.
    int slot;
    std::vector<std::pair<int, float>> params; // index, value (slot offsets included)
    Field field;
    double expected;
    double relativeTolerance; // 0: the float nearest to expected, exactly
};

// These must match EnvelopeRig's default rate and tempo, since the rows' expected values are
// formed from them. The quotient is 367.5, and times 240 that makes a whole note 88200 samples.
constexpr double kRate = 44100.0;
constexpr double kRateOverTempo = kRate / 120.0;

// Synced lengths are whole notes x 88200 + 1, truncated: a quarter gives 22051, and a 32nd triplet
// (1/48) gives 1838.5, so 1838. The retrigger list runs opposite to the pre-delay list: 18 whole
// notes are entry 1 in the former and entry 30 in the latter. The hold end rounds in two steps: 1
// + 5644.8 + 0.5 truncates to 5646, then 5646 + 5644.8 + 0.5 truncates to 11291. A release above
// 0.999 has rate 0 even with the global release at 0, so the limit applies to the slot's own
// value.
const SettingCase kSettingCases[] = {
    {"RetriggerOffNeverComes", 0, {{kEnvRetriggerTimeBase, 0.0f}}, Field::RetriggerPeriod, 1e9, 0},
    {"Retrigger32ndTriplet", 0, {{kEnvRetriggerTimeBase, syncPick(30)}}, Field::RetriggerPeriod, 1838, 0},
    {"RetriggerWholeNoteIsReversedEntry14",
     3,
     {{kEnvRetriggerTimeBase + 3, syncPick(14)}},
     Field::RetriggerPeriod,
     88201,
     0},
    {"RetriggerLongestIs18WholeNotes",
     0,
     {{kEnvRetriggerTimeBase, syncPick(1)}},
     Field::RetriggerPeriod,
     std::trunc(kRateOverTempo * 240 * 18 + 1),
     0},
    {"PreDelayOffIsOneSample", 0, {{kPreDelayTimeBase, 0.0f}}, Field::PreDelayEnd, 1, 0},
    {"PreDelayQuarter", 2, {{kPreDelayTimeBase + 2, syncPick(11)}}, Field::PreDelayEnd, 22051, 0},
    {"PreDelayLongestIs18WholeNotesNot24",
     0,
     {{kPreDelayTimeBase, syncPick(30)}},
     Field::PreDelayEnd,
     std::trunc(kRateOverTempo * 240 * 18 + 1),
     0},
    {"AttackHalfIs128Ms", 0, {{kAttackTimeBase, 0.5f}}, Field::AttackRate, 1.0 / 5644.8, 1e-6},
    {"AttackZeroCountsAsZeroPointOne",
     0,
     {{kAttackTimeBase, 0.0f}},
     Field::AttackRate,
     1.0 / (msOf(0.1) * 44.1),
     1e-6},
    {"GlobalAttackZeroMakesEveryAttack1Ms",
     0,
     {{kAttackTimeBase, 1.0f}, {kGlobalEnvAttackParam, 0.0f}},
     Field::AttackRate,
     1.0 / 44.1,
     1e-6},
    {"GlobalAttackOneMakesEveryAttack16384Ms",
     0,
     {{kAttackTimeBase, 0.0f}, {kGlobalEnvAttackParam, 1.0f}},
     Field::AttackRate,
     1.0 / (16384 * 44.1),
     1e-6},
    {"HoldEndAddsAttackAndHoldToThePreDelay",
     0,
     {{kAttackTimeBase, 0.5f}, {kHoldTimeBase, 0.5f}},
     Field::HoldEnd,
     std::trunc(std::trunc(1 + 5644.8 + 0.5) + 5644.8 + 0.5),
     0},
    {"DecayZeroTakes1MsPerFullScale", 0, {{kDecayTimeBase, 0.0f}}, Field::DecayRate, 1.0 / 44.1, 1e-6},
    {"DecayOneTakes16384Ms", 5, {{kDecayTimeBase + 5, 1.0f}}, Field::DecayRate, 1.0 / (16384 * 44.1), 1e-6},
    {"ReleaseHalfAtGlobalCentreIs128Ms",
     0,
     {{kReleaseTimeBase, 0.5f}},
     Field::ReleaseRate,
     1.0 / 5644.8,
     1e-6},
    {"GlobalReleaseOffsetsTheRelease",
     0,
     {{kReleaseTimeBase, 0.25f}, {kGlobalEnvReleaseParam, 0.75f}},
     Field::ReleaseRate,
     1.0 / (msOf(0.75) * 44.1),
     1e-6},
    {"ReleaseAt0Point999IsComputed",
     0,
     {{kReleaseTimeBase, 0.999f}, {kGlobalEnvReleaseParam, 0.5f}},
     Field::ReleaseRate,
     1.0 / (msOf(0.999) * 44.1),
     1e-5},
    {"ReleaseAbove0Point999NeverFalls",
     0,
     {{kReleaseTimeBase, 0.9991f}, {kGlobalEnvReleaseParam, 0.0f}},
     Field::ReleaseRate,
     0,
     0},
    {"SustainOneIs0Point99", 0, {{kSustainLevelBase, 1.0f}}, Field::SustainLevel, 0.99, 1e-7},
    {"SustainZeroKeepsTheDenormalGuard", 0, {{kSustainLevelBase, 0.0f}}, Field::SustainLevel, 1e-15, 1e-6},
    {"FadeOneRisesFullScaleIn64Ms", 0, {{kFadeLevelBase, 1.0f}}, Field::FadeRate, 1.0 / (64 * 44.1), 1e-6},
    {"FadeZeroFallsFullScaleIn64Ms", 0, {{kFadeLevelBase, 0.0f}}, Field::FadeRate, -1.0 / (64 * 44.1), 1e-6},
    {"FadeWithin0Point002OfTheCentreIsNone", 0, {{kFadeLevelBase, 0.5019f}}, Field::FadeRate, 0, 0},
    {"FadeJustOutsideTheCentreFallsVerySlowly",
     0,
     {{kFadeLevelBase, 0.4979f}},
     Field::FadeRate,
     -1.0 / (std::pow(2.0, 28 - (1 - 2 * 0.4979) * 22) * 44.1),
     1e-4},
    {"AttackCurveZeroIs16", 0, {{kAttackCurveBase, 0.0f}}, Field::AttackCurve, 16, 0},
    {"DecayCurveOneIsASixteenth", 0, {{kDecayCurveBase, 1.0f}}, Field::DecayCurve, 1.0 / 16, 0},
    {"ReleaseCurveRunsTheOtherWay", 0, {{kReleaseCurveBase, 1.0f}}, Field::ReleaseCurve, 16, 0},
    {"CurveCentreIsStraight", 0, {{kReleaseCurveBase, 0.5f}}, Field::ReleaseCurve, 1, 0},
    {"GlobalSpeedZeroIs16TimesSlower", 0, {{kGlobalEnvSpeedParam, 0.0f}}, Field::GlobalEnvSpeed, 1.0 / 16, 0},
    {"GlobalSpeedOneIs16TimesFaster", 0, {{kGlobalEnvSpeedParam, 1.0f}}, Field::GlobalEnvSpeed, 16, 0},
    {"AmountOfAnOscillatorSlot", 2, {{kEnvelopeAmountBase + 2, 0.25f}}, Field::Amount, 0.25, 0},
    {"OscillatorSlotAt0Point01IsOff", 2, {{kEnvelopeAmountBase + 2, 0.01f}}, Field::Enabled, 0, 0},
    {"OscillatorSlotAt0Point0101IsOn", 2, {{kEnvelopeAmountBase + 2, 0.0101f}}, Field::Enabled, 1, 0},
    {"VolumeSlotRunsAtAnyAmount", 0, {{kEnvelopeAmountBase, 0.0f}}, Field::Enabled, 1, 0},
    {"FilterSlotsAlwaysActInFull", 7, {{kEnvelopeAmountBase + 7, 0.0f}}, Field::Amount, 1, 0},
    {"FilterBSlotAlwaysRuns", 8, {{kEnvelopeAmountBase + 8, 0.0f}}, Field::Enabled, 1, 0},
};

// The rig is handed over by pointer because its context points into its own arrays and it cannot
// be copied. Values are applied in list order over the neutral patch, so a repeated index keeps
// the last one. The caller may patch the rig further but must then call computeSettings again.
std::unique_ptr<EnvelopeRig> settledRig(const std::vector<std::pair<int, float>>& params)
{
    auto rig = std::make_unique<EnvelopeRig>();
    for (const auto& [index, value] : params)
        rig->patch[index] = value;
    rig->computeSettings();
    return rig;
}
} // namespace

TEST(EnvelopeSettings, EachParameterGivesItsDocumentedValue)
{
    for (const SettingCase& c : kSettingCases)
    {
        auto rig = settledRig(c.params);
        const double got = fieldOf(rig->settings, c.field, c.slot);
        // A zero tolerance asks for the float nearest to the expected double. Otherwise the margin
        // scales with the expected value, because rates are tiny: 1 / 722534.4 at 1e-6 leaves
        // about 1.4e-12. The absolute value keeps the margin positive for falling fades, whose
        // rates are negative.
        if (c.relativeTolerance == 0)
            EXPECT_EQ(got, static_cast<float>(c.expected)) << c.name;
        else
            EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * c.relativeTolerance) << c.name;
    }
}

// Both settings stand for 2^1.4, about 2.64 ms. The hold end is compared too because it is built
// on the attack length, so the lower limit has to reach both results.
TEST(EnvelopeSettings, AttackZeroAndZeroPointOneAreTheSameAttack)
{
    auto zero = settledRig({{kAttackTimeBase, 0.0f}});
    auto tenth = settledRig({{kAttackTimeBase, 0.1f}});
    EXPECT_EQ(zero->settings.attackRate[0], tenth->settings.attackRate[0]);
    EXPECT_EQ(zero->settings.holdEnd[0], tenth->settings.holdEnd[0]);
}

// The first computation runs with slot 3 on and the second with it off. The pre-delay end counts
// among the refreshed fields although it is a time; the rates, the hold end and the sustain level
// stay from the first run. The hold end of a slot that is off can therefore lie before its new
// pre-delay end.
TEST(EnvelopeSettings, ADisabledSlotRefreshesOnlyItsTimingFreeFields)
{
    auto rig = settledRig({{kAttackTimeBase + 3, 0.5f}});
    // Has to be a copy: the second computeSettings writes into the same settings object.
    const EnvelopeSettings before = rig->settings;
    rig->patch[kEnvelopeAmountBase + 3] = 0.0f; // slot 3 off
    rig->patch[kAttackTimeBase + 3] = 1.0f;
    rig->patch[kDecayTimeBase + 3] = 1.0f;
    rig->patch[kSustainLevelBase + 3] = 0.0f;
    rig->patch[kAttackCurveBase + 3] = 0.0f;
    rig->patch[kPreDelayTimeBase + 3] = syncPick(11);
    rig->computeSettings();
    const EnvelopeSettings& s = rig->settings;
    EXPECT_EQ(s.enabled[3], 0);
    EXPECT_EQ(s.amount[3], 0.0f);
    EXPECT_EQ(s.attackCurve[3], 16.0f);
    EXPECT_EQ(s.preDelayEnd[3], 22051);
    EXPECT_EQ(s.attackRate[3], before.attackRate[3]);
    EXPECT_EQ(s.holdEnd[3], before.holdEnd[3]);
    EXPECT_EQ(s.decayRate[3], before.decayRate[3]);
    EXPECT_EQ(s.sustainLevel[3], before.sustainLevel[3]);
}

// The exact length is 512000 x 240 x 18 + 1 = 2211840001, above the int32 maximum of 2147483647.
// The hold end adds attack and hold to a pre-delay already at that maximum, so it must stay there
// instead of wrapping to a negative number.
TEST(EnvelopeSettings, LengthsPastTheIntegerRangeSaturate)
{
    // 512 kHz at 1 BPM: 18 whole notes are 2.2e9 samples.
    auto rig = std::make_unique<EnvelopeRig>();
    rig->patch[kPreDelayTimeBase] = syncPick(30);
    // Entry 1 here and entry 30 above both mean 18 whole notes, because the two lists run in
    // opposite directions.
    rig->patch[kEnvRetriggerTimeBase] = syncPick(1);
    rig->sampleRateHz = 512000.0f;
    rig->tempo = 1.0f;
    rig->computeSettings();
    const int32_t most = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(rig->settings.preDelayEnd[0], most);
    EXPECT_EQ(rig->settings.holdEnd[0], most);
    // The period is a float, and the nearest float to the int32 maximum is 2147483648, so the
    // expected value goes through the same conversion.
    EXPECT_EQ(rig->settings.retriggerPeriod[0], static_cast<float>(most));
}

// Lengths are milliseconds x rate / 1000, rounded to whole samples and kept at 1 or more, so the
// reciprocal never divides by zero. At 44100 Hz, 1 ms is 44.1 and gives 44; 128 ms is 5644.8 and
// gives 5645.
TEST(LfoFades, LengthsAndRatesFromAttackAndDecay)
{
    struct Case
    {
        float attack, decay, sampleRate;
        // A decayRate of 0 means no fade-out. The check's margin is then 0 as well, so the result
        // must be exactly 0.
        double attackLength, decayRate;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 44100, 44, 1.0 / 5645},      // 1 ms, 128 ms
        {0.5f, 0.99f, 48000, 6144, 1.0 / 713702}, // 128 ms; 0.99 still fades: 2^13.86 ms
        {1.0f, 0.991f, 96000, 1572864, 0},        // 16384 ms; above 0.99 no fade-out
        {0.0f, 0.0f, 100, 1, 1},                  // floor(0.1 + 0.5) = 0: kept at 1 sample
        {0.25f, 0.2f, 1, 1, 1},                   // 8 ms at 1 Hz
        {0.5f, 0.5f, 512000, 65536, 1.0 / 65536},
    };
    for (const Case& c : cases)
    {
        EnvelopePatch patch;
        // All LFO slots get the same pair of values, and each is checked below.
        for (int k = 0; k < kLfoSlotCount; ++k)
        {
            patch[kLfoAttackBase + k] = c.attack;
            patch[kLfoDecayBase + k] = c.decay;
        }
        LfoFadeSettings fades;
        computeLfoFades(fades, patch.params.data(), c.sampleRate);
        for (int k = 0; k < kLfoSlotCount; ++k)
        {
            EXPECT_EQ(fades.lfoAttackLength[k], static_cast<float>(c.attackLength)) << c.attack << " " << k;
            EXPECT_EQ(fades.lfoAttackRate[k], 1.0f / static_cast<float>(c.attackLength)) << c.attack;
            EXPECT_NEAR(fades.lfoDecayRate[k], c.decayRate, c.decayRate * 1e-6)
                << c.decay << " " << c.sampleRate;
        }
    }
}

namespace
{
// One patch with the tables built from it. The tables persist between builds, which lets a test
// see what a later build changes or leaves alone.
struct MenvRig
{
    EnvelopePatch patch;
    MultiEnvelopeTables tables;
    void build(int m, float sampleRate = 44100.0f, float tempo = 120.0f)
    {
        computeMultiEnvelopeTable(tables, patch.params.data(), m, sampleRate, sampleRate / tempo);
    }
    // Points lie in blocks of kMultiEnvPointCount per envelope, with times, levels and curves in
    // three separate ranges, so point j of envelope m has the same offset in each. The tables
    // change at the next build.
    void setPoint(int m, int j, float time, float level, float curve)
    {
        patch[kMultiEnvPointTimeBase + kMultiEnvPointCount * m + j] = time;
        patch[kMultiEnvPointLevelBase + kMultiEnvPointCount * m + j] = level;
        patch[kMultiEnvCurveBase + kMultiEnvPointCount * m + j] = curve;
    }
};
} // namespace

// A sync value of 0 selects note lengths, while 0.5 and 1 run free. A synced quarter is 0.25 x 15
// x 367.5 + 1 = 1379.125 and keeps its fraction, unlike the truncated pre-delay, which also uses
// 240 where this uses 15.
TEST(MultiEnvelopeTables, LengthFreeOrSynced)
{
    struct Case
    {
        float sync, length;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 5645.0f},                               // free: floor(128 x 44.1 + 0.5)
        {1.0f, 0.0f, 44.0f},                                 // free: 1 ms
        {0.0f, 0.0f, 1.0f},                                  // synced "Off"
        {0.0f, syncPick(11), 0.25f * 15.0f * 367.5f + 1.0f}, // synced "1/4"
    };
    for (const Case& c : cases)
    {
        auto rig = std::make_unique<MenvRig>();
        rig->patch[kMultiEnvSyncBase + 1] = c.sync;
        rig->patch[kMultiEnvLengthBase + 1] = c.length;
        rig->build(1);
        EXPECT_EQ(rig->tables.mEnvLength[1], c.expected) << c.sync << " " << c.length;
    }
}

// Curve values give exponents 2^(12 x value - 6): 0.5 gives 1, 0.75 gives 8 and 0 gives 1/64.
// Points 2 and 3 share the time 0.5 on purpose, to cover a segment without duration.
TEST(MultiEnvelopeTables, PointsLoopsAndCurves)
{
    auto rig = std::make_unique<MenvRig>();
    const int m = 2;
    rig->patch[kMultiEnvPointCountBase + m] = pick(2, 15.999f); // two segments, three points
    rig->patch[kMultiEnvReleaseBase + m] = 0.5f;
    rig->setPoint(m, 0, 0.0f, 0.0f, 0.5f);
    rig->setPoint(m, 1, 0.2f, 1.0f, 0.75f);
    rig->setPoint(m, 2, 0.5f, 0.3f, 0.75f);
    rig->setPoint(m, 3, 0.5f, 0.3f, 0.75f);
    rig->build(m);
    const MultiEnvelopeTables& t = rig->tables;
    EXPECT_EQ(t.mEnvSegmentCount[m], 2);
    EXPECT_EQ(t.mEnvReleaseStage[m], 1);
    EXPECT_EQ(t.mEnvPointTime[m][1], 0.2f);
    EXPECT_EQ(t.mEnvPointLevel[m][2], 0.3f);
    // Loop off: both loop points are the segment count.
    EXPECT_EQ(t.mEnvLoopStart[m], 2.0f);
    EXPECT_EQ(t.mEnvLoopEnd[m], 2.0f);
    // A segment that takes time uses the reciprocal of its exponent; one whose points share a time keeps it.
    EXPECT_EQ(t.mEnvCurve[m][0], 1.0f / (1.0f + 0.001f));
    EXPECT_EQ(t.mEnvCurve[m][1], 1.0f / (8.0f + 0.001f));
    EXPECT_EQ(t.mEnvCurve[m][2], 8.0f);
    EXPECT_EQ(t.mEnvCurve[m][15], 1.0f / 64.0f); // curve 0 and the last point: never inverted

    // With the loop on, the loop fields hold the times of the picked points, not their indices:
    // point 1 lies at 0.2 and point 2 at 0.5.
    rig->patch[kMenvLoopFirst + m] = 1.0f;
    rig->patch[kMultiEnvLoopStartBase + m] = pick(1, 15.999f);
    rig->patch[kMultiEnvLoopEndBase + m] = pick(2, 15.999f);
    rig->build(m);
    EXPECT_EQ(rig->tables.mEnvLoopStart[m], 0.2f);
    EXPECT_EQ(rig->tables.mEnvLoopEnd[m], 0.5f);
}

// Envelope 0 is given a full point count but not built, so its zero segment count shows that
// building envelope 3 did not touch it.
TEST(MultiEnvelopeTables, ACallBuildsOnlyItsOwnEnvelope)
{
    auto rig = std::make_unique<MenvRig>();
    rig->patch[kMultiEnvSyncBase + 3] = 1.0f;
    rig->patch[kMultiEnvLengthBase + 3] = 0.5f;
    rig->patch[kMultiEnvPointCountBase + 0] = 1.0f;
    rig->build(3);
    EXPECT_EQ(rig->tables.mEnvLength[3], 5645.0f);
    EXPECT_EQ(rig->tables.mEnvSegmentCount[0], 0);
    EXPECT_EQ(rig->tables.mEnvLength[0], 0.0f);
    const MultiEnvelopeTables before = rig->tables;
    // Indices outside 0 to 3 must leave the tables as they are. Comparing the whole struct also
    // catches a stray write into a neighbouring array.
    for (int m : {-1, 4, 100})
    {
        rig->build(m);
        EXPECT_EQ(std::memcmp(&before, &rig->tables, sizeof before), 0) << m;
    }
}
