/*
 * Renders one voice through the envelope engine block by block and checks the timing, shape and
 * stored state of its envelopes against values worked out here from the parameter formulas. A test
 * sets patch values on an EnvelopeRig, calls noteOn, which fixes the voice's speed factors, and
 * then renders until a condition on stage, level or target holds. The level is the uncurved
 * position within a stage; the target is the output after the curve, where the block's ramp ends.
 * Timing is table-driven: kTimingCases pairs settings with expected sample counts, and measure()
 * finds the real count. State is read between blocks, so times are checked to within one block.
 */
#include "engine/Envelopes.h"
#include "tests/engine/EnvelopeRig.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace envtest;

namespace
{
constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0};

// 2^(14 v) ms, the time scale of the time knobs, as samples at sampleRate.
double knobSamples(double v, double sampleRate)
{
    // At v = 0.5 this is 2^7 = 128 ms, or 5644.8 samples at 44100 Hz; at v = 0 it is 1 ms, not
    // zero.
    return std::pow(2.0, 14.0 * v) * sampleRate / 1000.0;
}
double msSamples(double ms, double sampleRate)
{
    return ms * sampleRate / 1000.0;
}

// What measure() times, in samples. The values that name an end, and the first restart, count from
// the start of rendering; the others are differences between two such counts.
enum class Measure
{
    AttackEnd,       // until the output reaches 1
    HoldEnd,         // until the decay begins (or has already reached the sustain level)
    DecayTime,       // from the decay's start until the sustain level
    ReleaseTime,     // from the key's release (at the sustain level) until the level is 0
    FadeTime,        // from the sustain's start until the level is 0 or 1
    PreDelay,        // until the level first rises
    FirstRetrigger,  // until the first restart
    RetriggerPeriod, // between two restarts
};

struct TimingCase
{
    const char* name;
    // Applied before noteOn, since the key and velocity speed factors are computed once at note
    // start.
    std::vector<std::pair<int, float>> params; // set on top of the neutral patch (slot 0)
    float voicePitch;
    float velocityCurveValue;
    Measure measure;
    // A plain function pointer, so the table's lambdas may not capture anything; the sample rate
    // is their only input.
    double (*expectedSamples)(double sampleRate);
};

// The volume envelope's hold end from the documented formulas: attackEnd = int(preDelayEnd +
// attack + 0.5), holdEnd = int(attackEnd + hold + 0.5), with "Off" pre-delay 1 sample.
double holdEndSamples(double attackSamples, double holdSamples)
{
    // With the 2^1.4 ms attack at 44100 Hz (116.38 samples) this is trunc(117.88) = 117. A 1 ms
    // hold then ends at trunc(117 + 44.1 + 0.5) = 161. The attack's end is cut to a whole sample
    // before the hold is added, so rounding once at the end could give another result.
    const double attackEnd = std::trunc(1.0 + attackSamples + 0.5);
    return std::trunc(attackEnd + holdSamples + 0.5);
}

const TimingCase kTimingCases[] = {
    {"AttackZeroAtGlobalCentreLasts2To1Point4Ms",
     {},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(std::pow(2.0, 1.4), sr); }},
    {"AttackZeroPointOneEqualsAttackZero",
     {{kAttackTimeBase, 0.1f}},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(std::pow(2.0, 1.4), sr); }},
    {"AttackZeroAtGlobalZeroLasts1Ms",
     {{kGlobalEnvAttackParam, 0.0f}},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(1.0, sr); }},
    {"AttackHalfLasts128Ms",
     {{kAttackTimeBase, 0.5f}},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(128.0, sr); }},
    {"HoldZeroStillHolds1Ms",
     {},
     0,
     1,
     Measure::HoldEnd,
     [](double sr) { return holdEndSamples(msSamples(std::pow(2.0, 1.4), sr), msSamples(1.0, sr)); }},
    {"HoldHalfHolds128MsAfterTheAttack",
     {{kHoldTimeBase, 0.5f}},
     0,
     1,
     Measure::HoldEnd,
     [](double sr) { return holdEndSamples(msSamples(std::pow(2.0, 1.4), sr), msSamples(128.0, sr)); }},
    {"DecayZeroTakes1MsPerFullScale",
     {{kSustainLevelBase, 0.0f}},
     0,
     1,
     Measure::DecayTime,
     [](double sr) { return msSamples(1.0, sr); }},
    {"DecayHalfToSustainHalfTakesItsShare",
     {{kDecayTimeBase, 0.5f}, {kSustainLevelBase, 0.5f}},
     0,
     1,
     Measure::DecayTime,
     [](double sr) { return (1.0 - 0.99 * 0.5) * knobSamples(0.5, sr); }},
    {"ReleaseHalfFallsFromSustainIn128MsPerFullScale",
     {},
     0,
     1,
     Measure::ReleaseTime,
     [](double sr) { return 0.99 * knobSamples(0.5, sr); }},
    {"GlobalReleaseZeroMakesTheRelease1Ms",
     {{kGlobalEnvReleaseParam, 0.0f}},
     0,
     1,
     Measure::ReleaseTime,
     [](double sr) { return 0.99 * msSamples(1.0, sr); }},
    {"FadeOneRisesToFullIn64Ms",
     {{kSustainLevelBase, 0.0f}, {kFadeLevelBase, 1.0f}},
     0,
     1,
     Measure::FadeTime,
     [](double sr) { return msSamples(64.0, sr); }},
    {"FadeZeroFallsToSilenceIn64Ms",
     {{kFadeLevelBase, 0.0f}},
     0,
     1,
     Measure::FadeTime,
     [](double sr) { return 0.99 * msSamples(64.0, sr); }},
    {"PreDelayQuarterWaitsAQuarterNote",
     {{kPreDelayTimeBase, syncPick(11)}},
     0,
     1,
     Measure::PreDelay,
     [](double sr) { return syncedSamples(sr, 120.0, 0.25); }},
    {"PreDelayLongestWaits18WholeNotes",
     {{kPreDelayTimeBase, syncPick(30)}},
     0,
     1,
     Measure::PreDelay,
     [](double sr) { return syncedSamples(sr, 120.0, 18.0); }},
    {"Retrigger32ndTripletFirstRestart",
     {{kEnvRetriggerTimeBase, syncPick(30)}},
     0,
     1,
     Measure::FirstRetrigger,
     [](double sr) { return syncedSamples(sr, 120.0, 1.0 / 48.0); }},
    {"Retrigger32ndTripletPeriod",
     {{kEnvRetriggerTimeBase, syncPick(30)}},
     0,
     1,
     Measure::RetriggerPeriod,
     [](double sr) { return syncedSamples(sr, 120.0, 1.0 / 48.0); }},
    {"RetriggerWholeNotePeriod",
     {{kEnvRetriggerTimeBase, syncPick(14)}},
     0,
     1,
     Measure::RetriggerPeriod,
     [](double sr) { return syncedSamples(sr, 120.0, 1.0); }},
    {"RetriggerPeriodRunsInKeyScaledTime",
     {{kEnvRetriggerTimeBase, syncPick(30)}, {kKeyToSpeedBase, 1.0f}},
     1,
     1,
     Measure::RetriggerPeriod,
     [](double sr) { return syncedSamples(sr, 120.0, 1.0 / 48.0) / 2.0; }},
    // The two samples of envelope time before the first rise (the start at -1 and the "Off"
    // pre-delay of 1 sample) take 32 samples at this speed.
    {"GlobalSpeedZeroIs16TimesSlower",
     {{kGlobalEnvAttackParam, 0.0f}, {kGlobalEnvSpeedParam, 0.0f}},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return 16.0 * (msSamples(1.0, sr) + 2.0); }},
    {"GlobalSpeedOneIs16TimesFaster",
     {{kAttackTimeBase, 0.5f}, {kHoldTimeBase, 0.5f}, {kGlobalEnvSpeedParam, 1.0f}},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(128.0, sr) / 16.0; }},
    {"KeySpeedOneRunsTwiceAsFastAnOctaveUp",
     {{kAttackTimeBase, 0.5f}, {kKeyToSpeedBase, 1.0f}},
     1,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(128.0, sr) / 2.0; }},
    {"VelocitySpeedOneRunsFourTimesAsFastAtVelocityZero",
     {{kAttackTimeBase, 0.5f}, {kVelocityToSpeedBase, 1.0f}},
     0,
     0,
     Measure::AttackEnd,
     [](double sr) { return msSamples(128.0, sr) / 4.0; }},
    {"VelocitySpeedLeavesFullVelocityAlone",
     {{kAttackTimeBase, 0.5f}, {kVelocityToSpeedBase, 1.0f}},
     0,
     1,
     Measure::AttackEnd,
     [](double sr) { return msSamples(128.0, sr); }},
};

// The samples rendered before the block in which the volume envelope restarts.
int nextRestart(EnvelopeRig& rig, int limit)
{
    // Envelope time grows from block to block, so a fall against the previous reading marks a
    // restart. This first reading lets the very next block count too.
    float before = rig.state.envTime[0][rig.voice];
    // The limit counts from this call, not from the note's start, so a second search for the next
    // restart gets its full allowance.
    for (int start = rig.rendered; rig.rendered - start < limit;)
    {
        rig.block();
        const float now = rig.state.envTime[0][rig.voice];
        // The restarting block has been rendered by now, so its length is taken off the result.
        // The caller can still read the state that this block left behind.
        if (now < before)
            return rig.rendered - kBlock;
        before = now;
    }
    // No restart within the limit. The timing test then compares -1, or a difference made from it,
    // with a period of hundreds of samples or more, and fails.
    return -1;
}

int measure(EnvelopeRig& rig, Measure what, int limit)
{
    // Builds a predicate for runUntil. The stage is captured by copy because the parameter is gone
    // once the outer lambda returns. The test is >= and not ==, since a short stage may begin and
    // end inside one block and would then not be seen.
    const auto stageFrom = [&](int stage) { return [&rig, stage] { return rig.stage() >= stage; }; };
    switch (what)
    {
    case Measure::AttackEnd:
        // The peak must last until a block boundary to be seen. At 16 times speed a 1 ms hold
        // lasts only 2.8 samples at 44100 Hz, less than a block of 4, which is why the fast global
        // speed case also sets a hold of 0.5.
        return rig.runUntil([&] { return rig.target() >= 1.0f; }, limit);
    case Measure::HoldEnd:
        return rig.runUntil(stageFrom(1), limit);
    case Measure::DecayTime:
    {
        const int start = rig.runUntil(stageFrom(1), limit);
        // runUntil reports a running total of rendered samples, so the start has to be subtracted.
        return rig.runUntil(stageFrom(2), limit) - start;
    }
    case Measure::ReleaseTime:
    {
        const int start = rig.runUntil(stageFrom(2), limit);
        // The key is let go only once the sustain is reached, so the fall begins at the sustain
        // level and the earlier stages don't enter the time.
        rig.inputs.gate = 0;
        // Comparing with exactly 0 works because the falling level is clamped there instead of
        // running past it.
        return rig.runUntil([&] { return rig.level() == 0.0f; }, limit) - start;
    }
    case Measure::FadeTime:
    {
        const int start = rig.runUntil(stageFrom(2), limit);
        // The fade may go either way, so both ends of the range stop the run.
        return rig.runUntil([&] { return rig.level() == 0.0f || rig.level() == 1.0f; }, limit) - start;
    }
    case Measure::PreDelay:
        return rig.runUntil([&] { return rig.level() > 0.0f; }, limit);
    case Measure::FirstRetrigger:
        return nextRestart(rig, limit);
    case Measure::RetriggerPeriod:
    {
        // The two searches run one after the other on the same rig. The block length that
        // nextRestart takes off both results cancels out, as does whatever came before the first
        // restart.
        const int first = nextRestart(rig, limit);
        return nextRestart(rig, limit) - first;
    }
    }
    return -1;
}

// A voice in release from output r: the note has started and the previous output was r.
std::unique_ptr<EnvelopeRig> releasingFrom(float r, float releaseCurveParam)
{
    auto rig = std::make_unique<EnvelopeRig>();
    // The shortest release time, so the tests that follow reach level 0 within a few dozen blocks.
    rig->patch[kReleaseTimeBase] = 0.0f;
    rig->patch[kReleaseCurveBase] = releaseCurveParam;
    rig->noteOn();
    // The first release block takes the previous output as its start: it stores this value in
    // releaseStart and lets the level fall from it.
    rig->target() = r;
    // Cleared before any block is rendered, so no attack moves the output away from r first.
    rig->inputs.gate = 0;
    return rig;
}
} // namespace

TEST(EnvelopeTiming, EachStageLastsItsTimeWithinOneBlockAtEverySampleRate)
{
    for (const TimingCase& c : kTimingCases)
        for (double sampleRate : kSampleRates)
        {
            // A new rig for each case and rate, so no settings or voice state carry over.
            auto rig = std::make_unique<EnvelopeRig>();
            rig->sampleRateHz = static_cast<float>(sampleRate);
            for (const auto& [index, value] : c.params)
                rig->patch[index] = value;
            rig->noteOn(c.voicePitch, c.velocityCurveValue);
            const double expected = c.expectedSamples(sampleRate);
            // Bounds the search so that a stage that never ends fails with a number instead of
            // hanging. The added 4000 samples leave room for the stages that pass before a short
            // one: a 1 ms release expects only about 44 samples but comes after attack, hold and
            // decay.
            const int measured = measure(*rig, c.measure, static_cast<int>(4 * expected) + 4000);
            EXPECT_NEAR(measured, expected, kBlock) << c.name << " at " << sampleRate << " Hz";
        }
}

TEST(EnvelopeTiming, WorkedNumbersAt44100HzAnd120Bpm)
{
    // A whole note at 120 bpm is 2 s, or 88200 samples. The exact lengths here are 1837.5, 22050
    // and 88200, and the synced count is the next whole number above each, even when the length is
    // already whole.
    EXPECT_EQ(syncedSamples(44100.0, 120.0, 1.0 / 48.0), 1838.0);
    EXPECT_EQ(syncedSamples(44100.0, 120.0, 0.25), 22051.0);
    EXPECT_EQ(syncedSamples(44100.0, 120.0, 1.0), 88201.0);
}

TEST(EnvelopeShape, AttackAndDecayShapeTheLevelWithTheirCurves)
{
    // The power is taken in double and rounded to float once. The attack check compares bit for
    // bit, so a float pow here could break it.
    const auto power = [](float x, float exponent)
    { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(exponent))); };
    for (float attackCurve : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        for (float decayCurve : {0.0f, 0.4f, 1.0f})
        {
            auto rig = std::make_unique<EnvelopeRig>();
            rig->patch[kAttackTimeBase] = 0.3f;
            rig->patch[kDecayTimeBase] = 0.3f;
            rig->patch[kSustainLevelBase] = 0.4f;
            rig->patch[kAttackCurveBase] = attackCurve;
            rig->patch[kDecayCurveBase] = decayCurve;
            rig->noteOn();
            // Curve 0 gives exponent 16, 0.25 gives 4, 0.5 gives 1 (a straight line) and 1 gives
            // 1/16. The release curve runs the other way round.
            const float a = static_cast<float>(std::pow(2.0, 4.0 - 8.0 * attackCurve));
            const float d = static_cast<float>(std::pow(2.0, 4.0 - 8.0 * decayCurve));
            const float sustain = 0.99f * 0.4f;
            int stagesSeen = 0;
            for (int b = 0; b < 2000 && rig->stage() < 2; ++b)
            {
                rig->block();
                const float level = rig->level();
                // Stage 0 covers the hold as well as the attack; the level is 1 there and any
                // power of 1 is 1, so one formula serves both.
                if (rig->stage() == 0)
                    ASSERT_EQ(rig->target(), power(level, a)) << attackCurve << " block " << b;
                else if (rig->stage() == 1)
                {
                    // Rescales the level to run from 1 at the decay's start to 0 at the sustain,
                    // so the exponent bends only the part above the sustain. This detour may round
                    // differently from the engine, hence the comparison with a small tolerance.
                    const float x = (level - sustain) / (1.0f - sustain);
                    ASSERT_FLOAT_EQ(rig->target(), sustain + power(x, d) * (1.0f - sustain)) << decayCurve;
                }
                // One bit for each stage: 1 + 2 + 4 = 7 when all three were seen. Without it the
                // loop could skip a stage and leave its formula unchecked.
                stagesSeen |= 1 << rig->stage();
            }
            EXPECT_EQ(stagesSeen, 7) << "attack, decay and sustain each seen";
            EXPECT_FLOAT_EQ(rig->target(), sustain);
        }
}

// The release curve works on x = (level - r) / (0.001 - r), so a start near 0.001 makes the
// divisor tiny or zero. From r = 0.0010001 the level 0 gives x of about 10000, whose 16th power no
// longer fits a float. The output must still stay finite and between -1 and r.
TEST(EnvelopeRelease, StartingJustAbove0Point001StaysFiniteAndWithinMinusOneToStart)
{
    const float starts[] = {0.00101f, 0.0010001f, 0.001004f, 0.00104f, 0.001f, 0.0009f, 0.002f, 0.0f};
    const float curves[] = {1.0f, 0.5f, 0.0f}; // exponents 16, 1, 1/16
    for (float r : starts)
        for (float curve : curves)
        {
            auto rig = releasingFrom(r, curve);
            for (int b = 0; b < 40; ++b)
            {
                rig->block();
                const int v = rig->voice;
                ASSERT_TRUE(std::isfinite(rig->target())) << r << " curve " << curve << " block " << b;
                ASSERT_TRUE(std::isfinite(rig->state.envelopeIncrement[0][v])) << r << " block " << b;
                ASSERT_TRUE(std::isfinite(rig->state.envelopeOutput[0][v])) << r << " block " << b;
                EXPECT_GE(rig->target(), -1.0f) << r << " curve " << curve << " block " << b;
                EXPECT_LE(rig->target(), r) << r << " curve " << curve << " block " << b;
            }
        }
}

// At level 0 x is 0.00101 / 0.00001, about 101, and its 16th power drives the raw result far below
// -1, so the lower limit decides the output.
TEST(EnvelopeRelease, FromJustAbove0Point001WithCurve16EndsAtMinusOne)
{
    auto rig = releasingFrom(0.00101f, 1.0f);
    rig->runUntil([&] { return rig->level() == 0.0f; }, 4000);
    // One further block, so that the ramp both starts and ends at -1. Its increment is then only
    // the constant 1e-15 that is added to each ramp's slope.
    rig->block();
    EXPECT_EQ(rig->state.releaseStart[0][rig->voice], 0.00101f);
    EXPECT_EQ(rig->target(), -1.0f);
    EXPECT_EQ(rig->state.envelopeIncrement[0][rig->voice], 1e-15f);
}

TEST(EnvelopeRelease, FromOrdinaryLevelsFollowsTheCurveBitForBit)
{
    // The smallest start is still far enough above 0.001 to stay clear of the limit at -1: at
    // level 0 x is 1.4, 1.4^16 is about 218, and the output ends near -0.76.
    const float starts[] = {0.0035f, 0.01f, 0.25f, 0.99f};
    const float curves[] = {1.0f, 0.5f, 0.0f};
    for (float r : starts)
        for (float curve : curves)
        {
            auto rig = releasingFrom(r, curve);
            const float exponent = static_cast<float>(std::pow(2.0, 8.0 * curve - 4.0));
            const float rate = rig->settings.releaseRate[0];
            float level = r;
            for (int b = 0; b < 60; ++b)
            {
                rig->block();
                // The rate is a fall per sample and a block has 4 samples. The clamp at 0 is part
                // of the rule under test, since the later blocks run past it.
                level = std::max(level - rate * 4.0f, 0.0f);
                const float x = (level - r) / (0.001f - r);
                // A negative x would give NaN with a fractional exponent such as 1/16, so it
                // counts as 0. Keep the casts and the order of operations, as the result is
                // compared exactly.
                const float shaped =
                    x >= 0.0f
                        ? static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(exponent)))
                        : 0.0f;
                const float expected = r + shaped * (0.00001f - r);
                ASSERT_EQ(rig->target(), expected) << r << " curve " << curve << " block " << b;
            }
        }
}

// A level above releaseStart must give the start itself. With r = 0.2 such a level makes x
// negative, but with r = 0.0005 the divisor 0.001 - r changes sign and x is positive, so the rule
// can't rest on the sign of x alone.
TEST(EnvelopeRelease, AboveTheReleaseStartTheOutputStaysAtIt)
{
    // Released from r, held again until the attack has passed r, released again.
    for (float r : {0.2f, 0.0005f})
        for (float curve : {0.0f, 0.5f, 1.0f})
        {
            auto rig = releasingFrom(r, curve);
            rig->block();
            rig->inputs.gate = 1;
            rig->runUntil([&] { return rig->level() > r + 0.1f; }, 100000);
            rig->inputs.gate = 0;
            rig->block();
            EXPECT_EQ(rig->state.releaseStart[0][rig->voice], r) << "a later release keeps the first start";
            EXPECT_EQ(rig->target(), r) << r << " curve " << curve;
        }
}

TEST(EnvelopeRelease, ReleaseTimeAbove0Point999NeverFalls)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->patch[kReleaseTimeBase] = 1.0f;
    // The shortest global release, to show that it doesn't bring back a fall once the release time
    // itself is above 0.999.
    rig->patch[kGlobalEnvReleaseParam] = 0.0f;
    rig->noteOn();
    rig->runUntil([&] { return rig->stage() == 2; }, 100000);
    rig->inputs.gate = 0;
    for (int b = 0; b < 10000; ++b)
        rig->block();
    EXPECT_EQ(rig->level(), 0.99f);
    EXPECT_EQ(rig->target(), 0.99f);
}

TEST(EnvelopeRelease, ARetriggerInTheReleaseEndsItWithinOneBlock)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->patch[kEnvRetriggerTimeBase] = syncPick(30);
    rig->patch[kReleaseTimeBase] = 1.0f; // the level would never fall on its own
    rig->noteOn();
    // The limit keeps this ahead of the first restart, which comes after 1838 samples at 44100 Hz,
    // so the key is let go before any retrigger.
    rig->runUntil([&] { return rig->stage() == 2; }, 1000);
    rig->inputs.gate = 0;
    // The count isn't needed. The call stops right after the restarting block, and the target read
    // next belongs to that block.
    nextRestart(*rig, 10000);
    EXPECT_LE(rig->target(), 0.001f);
}

TEST(EnvelopeHold, HoldPedalHoldsInPolyMonoAndLegatoOnly)
{
    const bool holds[5] = {true, true, true, false, false};
    for (int mode = 0; mode < 5; ++mode)
    {
        auto rig = std::make_unique<EnvelopeRig>();
        rig->patch[kPlayModeParam] = pick(mode, 4.01f);
        rig->noteOn();
        rig->runUntil([&] { return rig->stage() == 2; }, 1000);
        rig->inputs.gate = 0;
        // Set before the next block is rendered; with the key up and no pedal, that block would
        // already start the release.
        rig->context.holdPedal = 1;
        rig->block();
        EXPECT_EQ(rig->playMode, mode);
        // A releaseStart of -1 means that no release has begun. Modes 3 and 4 are the sequencer
        // and the arpeggiator, where the pedal has no hold.
        EXPECT_EQ(rig->state.releaseStart[0][rig->voice] == -1.0f, holds[mode]) << "play mode " << mode;
    }
}

TEST(EnvelopeSustain, WithoutFadeFollowsTheCurrentSustainLevel)
{
    const float fades[] = {0.5f, 0.501f, 0.3f, 0.7f}; // no fade, or one below 1e-7 per sample at 44100 Hz
    for (float fade : fades)
    {
        auto rig = std::make_unique<EnvelopeRig>();
        rig->patch[kFadeLevelBase] = fade;
        rig->noteOn();
        rig->runUntil([&] { return rig->stage() == 2; }, 1000);
        // Written straight into the settings, so the factor 0.99 doesn't apply and 0.4 is expected
        // as it stands. The level must move too, not just the target.
        rig->settings.sustainLevel[0] = 0.4f; // as the global control tick rewrites it
        rig->block();
        EXPECT_EQ(rig->target(), 0.4f) << fade;
        EXPECT_EQ(rig->level(), 0.4f) << fade;
    }
}

TEST(EnvelopeNoteStart, TheFirstBlockRampsFromThePreviousOutput)
{
    auto rig = std::make_unique<EnvelopeRig>();
    // A quarter note of pre-delay keeps the level at 0 through the first block, so the ramp has a
    // known end.
    rig->patch[kPreDelayTimeBase] = syncPick(11);
    rig->target() = 0.8f;
    rig->noteOn();
    rig->block();
    const int v = rig->voice;
    EXPECT_EQ(rig->state.envelopeOutput[0][v], 0.8f);
    EXPECT_EQ(rig->target(), 0.0f);
    // The block goes from 0.8 to 0 in 4 samples, a slope of -0.2, instead of jumping when the
    // voice is reused.
    EXPECT_EQ(rig->state.envelopeIncrement[0][v], -0.8f / 4.0f + 1e-15f);
}

TEST(EnvelopeNoteStart, ResetsTheVoiceAndFixesItsSpeedFactors)
{
    auto rig = std::make_unique<EnvelopeRig>();
    // Only one slot gets each modulation, so slot 0 can show that the factors are kept per
    // envelope and stay 1 without it.
    rig->patch[kKeyToSpeedBase + 3] = 1.0f;
    rig->patch[kVelocityToSpeedBase + 4] = 1.0f;
    rig->noteOn(-1.0f, 0.5f);
    const int v = rig->voice;
    for (int e = 0; e < kSlots; ++e)
    {
        EXPECT_EQ(rig->state.envTime[e][v], -1.0f);
        EXPECT_EQ(rig->state.retriggerTime[e][v], -1.0f);
        EXPECT_EQ(rig->state.releaseStart[e][v], -1.0f);
        EXPECT_EQ(rig->state.speedMod[e][v], 1.0f);
        EXPECT_EQ(rig->state.stage[e][v], 0);
        EXPECT_EQ(rig->state.level[e][v], 0.0f);
    }
    EXPECT_EQ(rig->state.keySpeed[3][v], 0.5f);      // 2^((2 - 1) x -1)
    EXPECT_EQ(rig->state.velocitySpeed[4][v], 2.0f); // 2^((1 - 0.5) x 2)
    EXPECT_EQ(rig->state.keySpeed[0][v], 1.0f);
    EXPECT_EQ(rig->state.velocitySpeed[0][v], 1.0f);

    // With this start time the envelope begins at 0 instead of the default -1, and the retrigger
    // time with it.
    startEnvelopes(rig->state, rig->patch.params.data(), v, 0.0f, 1.0f, kSequencerStartEnvelopeTime);
    EXPECT_EQ(rig->state.envTime[0][v], 0.0f);
    EXPECT_EQ(rig->state.retriggerTime[0][v], 0.0f);
}

TEST(EnvelopeRuns, SlotsWhoseOscillatorOrFilterIsUnusedKeepTheirState)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->oscEnabled[1] = 0;                      // Osc B: slot 2
    rig->context.filterBActive = 0;              // slot 8
    rig->patch[kEnvelopeAmountBase + 4] = 0.01f; // slot 4 not enabled
    rig->noteOn();
    for (int b = 0; b < 20; ++b)
        rig->block();
    const int v = rig->voice;
    // Envelope time still at -1 shows that these slots were skipped altogether, not run with a
    // silent output.
    for (int e : {2, 4, 8})
    {
        EXPECT_EQ(rig->state.envTime[e][v], -1.0f) << e;
        EXPECT_EQ(rig->state.target[e][v], 0.0f) << e;
    }
    for (int e : {0, 1, 3, 5, 6, 7})
        EXPECT_GT(rig->state.target[e][v], 0.0f) << e;
}

TEST(EnvelopeRuns, AVoiceOutsideTheLanesOrAnEmptyBlockChangesNothing)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->noteOn();
    rig->block();
    auto before = std::make_unique<EnvelopeState>(rig->state);
    // The first three rows have a voice outside 0 to 15, the last two a good voice with no samples
    // to render.
    const std::pair<int, int> calls[] = {{-1, 4}, {16, 4}, {1000, 4}, {rig->voice, 0}, {rig->voice, -4}};
    for (const auto& [voice, samples] : calls)
    {
        updateEnvelopes(rig->state, rig->settings, rig->context, rig->inputs, voice, samples, rig->outputs);
        // For the rows with a good voice the start call gets -1 instead, because a real note start
        // would change the state and hide what the empty block did.
        startEnvelopes(rig->state, rig->patch.params.data(), voice == rig->voice ? -1 : voice, 0.0f, 1.0f);
        // Comparing the whole struct also catches a write that lands in a neighbouring voice or
        // slot.
        EXPECT_EQ(std::memcmp(before.get(), &rig->state, sizeof(EnvelopeState)), 0)
            << voice << " " << samples;
    }
}
