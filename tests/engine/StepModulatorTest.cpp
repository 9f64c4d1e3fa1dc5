// The step modulators: the speed step, the shared clock, the per-voice step with its reset modes
// and smoothing, the note-start resets, and the safe forms (no loop, overshoot, positions that are
// not finite, the step index). Expected values are worked out here from the documented rules.

#include "engine/StepModulators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// Parameter indices as documented, for modulator s at base + s.
constexpr int kFirstStep = 630;
// The selector holds the last step of the loop, one below the exclusive end used throughout these
// tests, so a loop ending at 16 is stored as entry 15 (see setLoop).
constexpr int kEndStep = 633;
constexpr int kStepSpeed = 636;
constexpr int kResetMode = 639;
constexpr int kSmooth = 642;
// Each modulator owns a row of sixteen values, so step 15 of modulator 2 sits at 1700 + 32 + 15 =
// 1747.
constexpr int kStepValues = 1700; // + 16 s + k
constexpr int kGlobalStepSpeed = 92;
// Destination "Step Seq A Speed" and source "Step Seq A"; B and C follow.
constexpr int kSpeedDestination = 89;
constexpr int kSource = 9;

// The stored selector values of the three reset modes.
constexpr float kPoly = 0.167f;
// The tested boundaries lie near 0.33 and 0.66, so the three stored values sit well inside their
// ranges. Cases that probe the edges write their own numbers instead.
constexpr float kFree = 0.502f;
constexpr float kMono = 0.836f;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The value that makes a selector read as int(factor x v) pick entry i.
float pick(int i, float factor)
{
    // Aiming at the middle of an entry keeps single-precision rounding from tipping the truncation
    // into a neighbour. For entry 4 and factor 8.99 the value is 4.5 / 8.99, about 0.5006, which
    // reads back as 4.5 and truncates to 4.
    return (static_cast<float>(i) + 0.5f) / factor;
}
float ratioPick(int i)
{
    return pick(i, 8.99f);
}

// Tempo ratios in menu order.
constexpr double kRatios[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 1.0, 1.5, 2.0, 3.0, 4.0};

// Every modulator loops all 16 steps at ratio 1 in "Poly" mode; step k of modulator s has the value
// 0.01 + 0.05 k + 0.002 s, so a target names its step.
struct Rig
{
    // Parameters that the constructor does not set stay at 0, including the smoothing of all three
    // modulators.
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    // Many checks compare untouched fields with 0, so they rely on a new state having zero speeds,
    // positions, targets and outputs.
    SequencerState seq;
    float globalRow[kModRowSize]{};
    // Speed factors of the voice step, one row per voice. The shared clock takes its factors from
    // globalRow instead, so a test can scale one clock without touching the other.
    float destinations[kMaxVoices][kModRowSize]{};
    // Both tables start at zero and the constructor leaves them alone, so a write to a wrong voice
    // or source shows up as a nonzero cell.
    float exp[kMaxVoices][kModRowSize]{};
    float lin[kMaxVoices][kModRowSize]{};

    Rig()
    {
        params[kGlobalStepSpeed] = ratioPick(4);
        for (int s = 0; s < 3; ++s)
        {
            setLoop(s, 0, 16);
            params[kStepSpeed + s] = ratioPick(4);
            params[kResetMode + s] = kPoly;
            for (int k = 0; k < 16; ++k)
                params[kStepValues + 16 * s + k] = stepValue(s, k);
        }
        // These rows hold multipliers, so 1 is the neutral value. Left at 0 they would stop both
        // clocks.
        for (float& g : globalRow)
            g = 1.0f;
        for (auto& row : destinations)
            for (float& d : row)
                d = 1.0f;
    }
    // Steps lie 0.05 apart and modulators 0.002 apart, so all 48 values differ: step 4 of
    // modulator 1 is 0.212. None is 0, so a target that was never written cannot pass for a step.
    static float stepValue(int s, int k) { return 0.01f + 0.05f * static_cast<float>(k) + 0.002f * s; }
    // The end is exclusive, hence end - 1 in the selector. A first step at or after the end is
    // accepted on purpose, because the cases without a loop are built that way.
    void setLoop(int s, int first, int end)
    {
        params[kFirstStep + s] = pick(first, 15.99f);
        params[kEndStep + s] = pick(end - 1, 15.99f);
    }
    // No smoothing at all: c = 0, n = 1, so the output is the step value.
    void unsmoothed(int s, float speed)
    {
        // These are fields that the speed step computes from the parameters, so a later speedStep
        // call for the same modulator would overwrite them. The speed counts steps per voice
        // update of 128 samples.
        seq.stepSeqSpeed[s] = speed;
        seq.stepSeqSmoothCoef[s] = 0.0f;
        seq.stepSeqSmoothGain[s] = 1.0f;
    }
    void speedStep(int s, float tempo = 120.0f, float sampleRate = 44100.0f)
    {
        // The engine function takes the sample period, not the rate, hence the reciprocal.
        stepModulatorSpeedStep(seq, params.data(), s, tempo, 1.0f / sampleRate);
    }
    // One call stands for one tick of 16 samples, an eighth of a voice update. Eight calls
    // therefore move the shared position as far as one voiceStep moves a voice's own position when
    // the factors are equal.
    void sharedClock(int s) { stepModulatorSharedClockStep(seq, params.data(), s, globalRow); }
    void voiceStep(int v, int s)
    {
        // The voice picks the destination row here, before the engine can check it, so v must be a
        // real voice. The test for voices out of range calls the engine function directly.
        stepModulatorVoiceStep(seq, params.data(), v, s, destinations[v], {exp, lin});
    }
    // The step a voice's latest target names, from its value; -1 if it names none.
    int playedStep(int s, int v) const
    {
        // The target is the step value before smoothing, so this works at any smoothing setting.
        // Exact comparison is sound because stepValue also filled the parameters.
        for (int k = 0; k < 16; ++k)
            if (seq.stepSeqTarget[s][v] == stepValue(s, k))
                return k;
        return -1;
    }
};
} // namespace

TEST(StepModulatorSpeed, StepsPer128SamplesFollowBothRatiosAndTheTempo)
{
    struct Case
    {
        // Both ratios are menu entries that index kRatios, not factors: 0 stands for 1/4, 4 for 1
        // and 8 for 4.
        int globalRatio, stepRatio;
        float tempo, sampleRate;
    };
    const Case cases[] = {
        {4, 4, 120.0f, 44100.0f}, {0, 4, 120.0f, 44100.0f}, {4, 8, 120.0f, 44100.0f}, {1, 3, 97.0f, 48000.0f},
        {8, 8, 400.0f, 22050.0f}, {2, 5, 60.0f, 96000.0f},  {6, 7, 1.0f, 512000.0f},
    };
    for (const Case& c : cases)
        for (int s = 0; s < 3; ++s)
        {
            Rig rig;
            rig.params[kGlobalStepSpeed] = ratioPick(c.globalRatio);
            rig.params[kStepSpeed + s] = ratioPick(c.stepRatio);
            rig.speedStep(s, c.tempo, c.sampleRate);
            // Tempo / 15 is the number of sixteenths per second, and 128 / sampleRate is the
            // length of one update. At ratio 1, 120 BPM and 44100 Hz this gives 8 x 128 / 44100,
            // about 0.0232 steps.
            const double expected = kRatios[c.globalRatio] * kRatios[c.stepRatio] * 128.0 * c.tempo / 15.0 /
                                    static_cast<double>(c.sampleRate);
            // The tolerance is relative because the cases run from 0.0001 to about 2.48 steps per
            // update.
            EXPECT_NEAR(rig.seq.stepSeqSpeed[s], expected, expected * 1e-6)
                << c.globalRatio << " " << c.stepRatio << " " << c.tempo << " " << s;
            for (int other = 0; other < 3; ++other)
            {
                if (other != s)
                {
                    EXPECT_EQ(rig.seq.stepSeqSpeed[other], 0.0f) << "only the modulator asked for moves";
                }
            }
        }
}

TEST(StepModulatorSpeed, AtBothRatiosOneAnd120BpmTheSharedPositionMovesEightStepsPerSecond)
{
    Rig rig;
    rig.speedStep(0);
    // 44100 samples are 2756.25 ticks of 16 samples: the position passes 8 between tick 2756 and 2757.
    for (int tick = 1; tick <= 2757; ++tick)
    {
        rig.sharedClock(0);
        if (tick == 2756)
        {
            EXPECT_LT(rig.seq.stepSeqPosition[0], 8.0f);
        }
    }
    EXPECT_GE(rig.seq.stepSeqPosition[0], 8.0f);
    // One tick advances about 0.0029 steps, so the position should be near 8.002 here. The bound
    // leaves room for the rounding gathered over 2757 additions.
    EXPECT_LT(rig.seq.stepSeqPosition[0], 8.01f);
}

TEST(StepModulatorSpeed, SmoothingPairRunsFrom1Over256To4096)
{
    struct Case
    {
        float smooth;
        double c;
    };
    // The coefficient is 2 to the power 20 x smooth - 8, so 0.4 is the point where it equals 1,
    // and 0.25 gives 2^-3.
    const Case cases[] = {
        {0.0f, 1.0 / 256}, {0.5f, 4.0}, {1.0f, 4096.0}, {0.4f, 1.0}, {0.25f, std::pow(2.0, -3.0)}};
    for (const Case& c : cases)
    {
        Rig rig;
        rig.params[kSmooth + 2] = c.smooth;
        rig.speedStep(2);
        // The coefficient spans six decades, so its tolerance scales with it. The gain stays below
        // 1 and gets a fixed one.
        EXPECT_NEAR(rig.seq.stepSeqSmoothCoef[2], c.c, c.c * 1e-6) << c.smooth;
        EXPECT_NEAR(rig.seq.stepSeqSmoothGain[2], 1.0 / (c.c + 1.0), 1e-7) << c.smooth;
    }
}

TEST(StepModulatorSpeed, ModulatorsOutsideZeroToTwoChangeNothing)
{
    Rig rig;
    // The state has room for three modulators, so both functions must reject any other index
    // before using it. The values just outside each end catch a bound that is off by one.
    for (int s : {-1, 3, 1000})
    {
        rig.speedStep(s);
        rig.sharedClock(s);
    }
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ(rig.seq.stepSeqSpeed[s], 0.0f);
        EXPECT_EQ(rig.seq.stepSeqPosition[s], 0.0f);
    }
}

TEST(StepModulatorSharedClock, AdvancesAnEighthOfTheSpeedTimesTheGlobalFactorAndWrapsOnce)
{
    struct Case
    {
        const char* name;
        int first, end;
        float position, speed, globalFactor;
        float expected;
    };
    // The advance is speed x factor / 8. In the overshoot case 9.75 + 0.5 = 10.25 passes the end,
    // and subtracting the loop length of 8 leaves 2.25. With first at or after end there is no
    // length to subtract, so the position is set to the first step.
    const Case cases[] = {
        {"PlainAdvance", 0, 16, 3.0f, 2.0f, 1.0f, 3.25f},
        {"GlobalFactorScales", 0, 16, 3.0f, 2.0f, 3.0f, 3.75f},
        {"ReachingTheEndWrapsToTheFirstStep", 0, 16, 15.5f, 4.0f, 1.0f, 0.0f},
        {"WrapKeepsTheOvershoot", 2, 10, 9.75f, 4.0f, 1.0f, 2.25f},
        {"FirstFiveEndSixHoldsStepFive", 5, 6, 5.875f, 1.0f, 1.0f, 5.0f},
        {"RunUpBelowTheFirstStepIsNotWrapped", 4, 8, 0.5f, 8.0f, 1.0f, 1.5f},
        {"FirstAfterEndHoldsTheFirstStep", 10, 5, 3.0f, 8.0f, 1.0f, 10.0f},
        {"FirstEqualToEndHoldsTheFirstStep", 7, 7, 12.0f, 8.0f, 1.0f, 7.0f},
        // 7 + 10 = 17 passes the loop 4..8 twice: 4 + (17 - 4) mod 4.
        {"AnAdvanceLongerThanTheLoopLandsInside", 4, 8, 7.0f, 80.0f, 1.0f, 5.0f},
        {"HugeGlobalFactorStaysInside", 0, 16, 1.0f, 8.0f, 0x1p64f,
         0.0f}, // 2^64: 1 + 2^64 is 2^64, 16 x 2^60
        {"NaNPositionRestartsAtTheFirstStep", 3, 9, kNaN, 1.0f, 1.0f, 3.0f},
        {"InfinitePositionRestartsAtTheFirstStep", 3, 9, kInf, 1.0f, 1.0f, 3.0f},
        {"InfiniteFactorRestartsAtTheFirstStep", 3, 9, 4.0f, 1.0f, kInf, 3.0f},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.setLoop(1, c.first, c.end);
        rig.seq.stepSeqPosition[1] = c.position;
        rig.seq.stepSeqSpeed[1] = c.speed;
        rig.globalRow[kSpeedDestination + 1] = c.globalFactor;
        rig.globalRow[kSpeedDestination] = 100.0f; // A's and C's factors are not B's
        rig.globalRow[kSpeedDestination + 2] = 100.0f;
        rig.sharedClock(1);
        const float p = rig.seq.stepSeqPosition[1];
        // The finite positions and advances are exact in single precision, so the results can be
        // compared without a tolerance.
        EXPECT_EQ(p, c.expected) << c.name;
        // Without a loop the position rests on the first step, which is at or past the end (10
        // with end 5), so the upper bound holds for real loops only.
        if (c.first < c.end)
        {
            EXPECT_GE(p, 0.0f) << c.name;
            EXPECT_LT(p, static_cast<float>(c.end)) << c.name;
        }
        EXPECT_EQ(rig.seq.stepSeqPosition[0], 0.0f) << c.name;
        EXPECT_EQ(rig.seq.stepSeqPosition[2], 0.0f) << c.name;
    }
}

TEST(StepModulatorVoice, PolyPositionAdvancesByTheVoiceFactorAndWritesTheStepIntoBothRows)
{
    Rig rig;
    const int v = 6;
    rig.unsmoothed(0, 0.75f);
    // A voice update applies the full speed without the shared clock's eighth: 0.75 x 2 = 1.5
    // moves the position from 3 to 4.5, which truncates to step 4.
    rig.destinations[v][kSpeedDestination] = 2.0f; // 1.5 steps per update
    // The large factor in the next modulator's column would throw the position far off if the
    // wrong column were read.
    rig.destinations[v][kSpeedDestination + 1] = 50.0f;
    rig.seq.stepSeqVoicePosition[v][0] = 3.0f;
    rig.voiceStep(v, 0);
    EXPECT_EQ(rig.seq.stepSeqVoicePosition[v][0], 4.5f);
    EXPECT_EQ(rig.playedStep(0, v), 4);
    EXPECT_EQ(rig.seq.stepSeqOutput[0][v], Rig::stepValue(0, 4));
    // Scanning both tables in full shows that one voice step writes a single cell in each of them.
    for (int source = 0; source < kModRowSize; ++source)
        for (int voice = 0; voice < kMaxVoices; ++voice)
        {
            const float expected = (voice == v && source == kSource) ? Rig::stepValue(0, 4) : 0.0f;
            EXPECT_EQ(rig.exp[voice][source], expected) << voice << " " << source;
            EXPECT_EQ(rig.lin[voice][source], expected) << voice << " " << source;
        }
}

TEST(StepModulatorVoice, FirstFourEndEightPlaysFromStepZeroThenLoopsFourToSeven)
{
    Rig rig;
    const int v = 0;
    rig.setLoop(2, 4, 8);
    rig.unsmoothed(2, 0.5f);
    // The position advances before the step is read, so the first update reads 0.5 and step 0
    // appears once, not twice. Positions below 4 are left to run up. The 16th update reaches 8.0
    // and wraps to 4, and from there each loop step lasts two updates.
    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 4, 4, 5, 5, 6, 6, 7, 7, 4, 4};
    for (int update = 0; update < static_cast<int>(std::size(expected)); ++update)
    {
        rig.voiceStep(v, 2);
        EXPECT_EQ(rig.playedStep(2, v), expected[update]) << update;
    }
}

TEST(StepModulatorVoice, FirstZeroEndSixteenLoopsAllSixteenSteps)
{
    Rig rig;
    rig.unsmoothed(1, 1.0f);
    std::vector<int> played;
    // 34 updates cover two wraps, at the 16th and 32nd update, and go on a little past the second.
    for (int update = 0; update < 34; ++update)
    {
        rig.voiceStep(3, 1);
        played.push_back(rig.playedStep(1, 3));
    }
    // The shift by one comes from advancing first: a fresh voice at speed 1 already reads step 1
    // on its first update.
    for (int update = 0; update < 34; ++update)
        EXPECT_EQ(played[update], (update + 1) % 16) << update;
}

TEST(StepModulatorVoice, ResetModePicksTheVoicesOwnOrTheSharedPosition)
{
    struct Case
    {
        float mode;
        bool readsOwn;
    };
    // In the voice step 0.33 still counts as the first mode, while a note start at exactly 0.33 no
    // longer clears the voice's position (see the start cases below).
    const Case cases[] = {{kPoly, true}, {0.33f, true}, {0.3301f, false}, {kFree, false}, {kMono, false}};
    for (const Case& c : cases)
    {
        Rig rig;
        rig.params[kResetMode] = c.mode;
        rig.unsmoothed(0, 1.0f);
        // The two positions lead to different steps, so the played step reveals the source: the
        // voice's own moves from 2 to 3, the shared one at 9.5 truncates to 9.
        rig.seq.stepSeqVoicePosition[2][0] = 2.0f;
        rig.seq.stepSeqPosition[0] = 9.5f;
        rig.voiceStep(2, 0);
        EXPECT_EQ(rig.playedStep(0, 2), c.readsOwn ? 3 : 9) << c.mode;
        // The voice's own position runs in every mode; the shared one moves only with the global tick.
        EXPECT_EQ(rig.seq.stepSeqVoicePosition[2][0], 3.0f) << c.mode;
        EXPECT_EQ(rig.seq.stepSeqPosition[0], 9.5f) << c.mode;
    }
}

TEST(StepModulatorVoice, InFreeModeTwoNotesStartedApartReadTheSameStep)
{
    Rig rig;
    rig.params[kResetMode + 1] = kFree;
    rig.unsmoothed(1, 0.5f); // 1/16 step per global tick
    // Starting away from 0 makes a reset by either note visible. The voices' own positions end at
    // 1.0 and 0.5, so step 6 can come from the shared position alone.
    rig.seq.stepSeqPosition[1] = 5.0f;
    startStepModulators(rig.seq, rig.params.data(), 0, StepModulatorStart::Note);
    for (int tick = 0; tick < 8; ++tick)
        rig.sharedClock(1);
    rig.voiceStep(0, 1);
    startStepModulators(rig.seq, rig.params.data(), 1, StepModulatorStart::Note);
    for (int tick = 0; tick < 8; ++tick)
        rig.sharedClock(1);
    rig.voiceStep(0, 1);
    rig.voiceStep(1, 1);
    EXPECT_EQ(rig.seq.stepSeqPosition[1], 6.0f); // 16 ticks of 0.5 x 0.125, untouched by the notes
    EXPECT_EQ(rig.playedStep(1, 0), 6);
    EXPECT_EQ(rig.playedStep(1, 1), 6);
}

TEST(StepModulatorVoice, InMonoModeTheNewestNoteRestartsTheSharedPositionForEveryVoice)
{
    Rig rig;
    rig.params[kResetMode] = kMono;
    rig.unsmoothed(0, 8.0f); // one step per global tick
    startStepModulators(rig.seq, rig.params.data(), 0, StepModulatorStart::Note);
    for (int tick = 0; tick < 5; ++tick)
        rig.sharedClock(0);
    rig.voiceStep(0, 0);
    EXPECT_EQ(rig.playedStep(0, 0), 5);
    startStepModulators(rig.seq, rig.params.data(), 1, StepModulatorStart::Note);
    // The second note has put the shared position back to 0, and this tick brings it to 1. Without
    // that reset both voices would read step 6.
    rig.sharedClock(0);
    rig.voiceStep(0, 0);
    rig.voiceStep(1, 0);
    EXPECT_EQ(rig.playedStep(0, 0), 1);
    EXPECT_EQ(rig.playedStep(0, 1), 1);
}

TEST(StepModulatorVoice, SmoothingFollowsAtOnceAtZeroAndSlowlyAtOne)
{
    struct Case
    {
        float smooth;
    };
    for (const Case& c : {Case{0.0f}, Case{0.5f}, Case{1.0f}})
    {
        Rig rig;
        rig.params[kSmooth] = c.smooth;
        rig.speedStep(0);
        // The speed step has to run first because it computes the smoothing pair, but it also sets
        // a speed. Clearing that speed holds the input constant, so the output is a plain step
        // response.
        rig.seq.stepSeqSpeed[0] = 0.0f; // stay on step 0
        const double coef = std::pow(2.0, 20.0 * c.smooth - 8.0);
        const double x = Rig::stepValue(0, 0);
        double y = 0.0;
        for (int update = 1; update <= 10; ++update)
        {
            rig.voiceStep(4, 0);
            // One-pole recurrence from a zero output: at smoothing 0.5 the coefficient is 4, so
            // each update keeps 4/5 of the remaining distance and ten updates reach about 89
            // percent of the target.
            y = (x + coef * y) / (coef + 1.0);
            EXPECT_NEAR(rig.seq.stepSeqOutput[0][4], y, 1e-6) << c.smooth << " " << update;
            EXPECT_EQ(rig.exp[4][kSource], rig.seq.stepSeqOutput[0][4]);
            EXPECT_EQ(rig.lin[4][kSource], rig.seq.stepSeqOutput[0][4]);
        }
        if (c.smooth == 0.0f)
        {
            // With a coefficient of 1/256 the first update alone reaches 256/257 of the target,
            // about 0.996.
            EXPECT_GT(rig.seq.stepSeqOutput[0][4], 0.995 * x);
        }
        if (c.smooth == 1.0f)
        {
            // With a coefficient of 4096 each update covers 1/4097 of the distance, so ten updates
            // reach about 0.0024 of the target.
            EXPECT_LT(rig.seq.stepSeqOutput[0][4], 0.003 * x);
        }
    }
}

TEST(StepModulatorVoice, OnlyTheNamedModulatorOfTheNamedVoiceMoves)
{
    Rig rig;
    rig.unsmoothed(1, 1.0f); // B is stepped
    // A and C get a speed and a gain as well, so a stray step of either would change its state.
    // With zeros there, such a step could go unnoticed.
    rig.seq.stepSeqSpeed[0] = rig.seq.stepSeqSpeed[2] = 1.0f;
    rig.seq.stepSeqSmoothGain[0] = rig.seq.stepSeqSmoothGain[2] = 1.0f;
    rig.seq.stepSeqVoicePosition[5][0] = 2.0f;
    rig.seq.stepSeqOutput[2][5] = 0.4f;
    // C's cells match its stored output, so the check also catches a voice step that clears or
    // rewrites sources it was not asked for.
    rig.exp[5][kSource + 2] = rig.lin[5][kSource + 2] = 0.4f;
    rig.voiceStep(5, 1);
    const float position[3] = {2.0f, 1.0f, 0.0f};
    const float output[3] = {0.0f, Rig::stepValue(1, 1), 0.4f};
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ(rig.seq.stepSeqVoicePosition[5][s], position[s]) << s;
        EXPECT_EQ(rig.seq.stepSeqOutput[s][5], output[s]) << s;
        EXPECT_EQ(rig.exp[5][kSource + s], output[s]) << s;
        EXPECT_EQ(rig.lin[5][kSource + s], output[s]) << s;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            if (v != 5)
            {
                EXPECT_EQ(rig.seq.stepSeqVoicePosition[v][s], 0.0f) << v << " " << s;
                EXPECT_EQ(rig.seq.stepSeqOutput[s][v], 0.0f) << v << " " << s;
                EXPECT_EQ(rig.seq.stepSeqTarget[s][v], 0.0f) << v << " " << s;
            }
        }
    }
}

TEST(StepModulatorVoice, StepIndexStaysWithinTheSixteenSteps)
{
    struct Case
    {
        const char* name;
        int first, end;
        float mode, shared, own, factor;
        int expectedStep;
    };
    // The voice step does not advance the shared position, it bounds the index read from it: 1e9
    // gives step 15 and -3 gives step 0. The voice's own position is advanced and folded into the
    // loop: 7 + 10 = 17 lies 13 past step 4, and 13 mod 4 = 1 gives step 5.
    const Case cases[] = {
        {"SharedFarPastTheEnd", 0, 16, kFree, 1e9f, 0.0f, 1.0f, 15},
        {"SharedBelowZero", 0, 16, kFree, -3.0f, 0.0f, 1.0f, 0},
        {"SharedNaN", 0, 16, kFree, kNaN, 0.0f, 1.0f, 0},
        {"SharedWithNoLoopHoldsTheFirstStep", 12, 3, kMono, 1.5f, 0.0f, 1.0f, 12},
        {"OwnWithNoLoopHoldsTheFirstStep", 9, 9, kPoly, 0.0f, 2.0f, 1.0f, 9},
        {"OwnOvershootLandsInsideTheLoop", 4, 8, kPoly, 0.0f, 7.0f, 10.0f, 5},
        {"OwnInfiniteFactorRestartsAtTheFirstStep", 4, 8, kPoly, 0.0f, 7.0f, kInf, 4},
        {"OwnNaNRestartsAtTheFirstStep", 2, 8, kPoly, 0.0f, kNaN, 1.0f, 2},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.setLoop(0, c.first, c.end);
        rig.params[kResetMode] = c.mode;
        rig.unsmoothed(0, 1.0f);
        rig.seq.stepSeqPosition[0] = c.shared;
        rig.seq.stepSeqVoicePosition[7][0] = c.own;
        rig.destinations[7][kSpeedDestination] = c.factor;
        rig.voiceStep(7, 0);
        EXPECT_EQ(rig.playedStep(0, 7), c.expectedStep) << c.name;
        // This holds for the shared modes too, since the own position runs there as well. A NaN
        // left in it would survive each later addition.
        EXPECT_TRUE(std::isfinite(rig.seq.stepSeqVoicePosition[7][0])) << c.name;
    }
}

TEST(StepModulatorVoice, VoicesOutsideTheSixteenAndModulatorsOutsideZeroToTwoChangeNothing)
{
    Rig rig;
    rig.unsmoothed(0, 1.0f);
    // The speed is set before this copy is taken, so a step that wrongly ran would move a position
    // and make the copy differ.
    const SequencerState before = rig.seq;
    for (int v : {-1, 16, 99})
    {
        // A valid row is passed on purpose, so that the bad voice index is the engine's to reject
        // and the test itself never indexes destinations with it.
        stepModulatorVoiceStep(rig.seq, rig.params.data(), v, 0, rig.destinations[0], {rig.exp, rig.lin});
        startStepModulators(rig.seq, rig.params.data(), v, StepModulatorStart::Note);
    }
    for (int s : {-1, 3, 50})
        stepModulatorVoiceStep(rig.seq, rig.params.data(), 0, s, rig.destinations[0], {rig.exp, rig.lin});
    // Comparing the whole state also covers fields that no single check names.
    EXPECT_EQ(std::memcmp(&before, &rig.seq, sizeof before), 0);
    for (int v = 0; v < kMaxVoices; ++v)
        for (int source = 0; source < kModRowSize; ++source)
        {
            EXPECT_EQ(rig.exp[v][source], 0.0f);
            EXPECT_EQ(rig.lin[v][source], 0.0f);
        }
}

TEST(StepModulatorStart, ResetModesDecideWhichPositionsANoteStartClears)
{
    struct Case
    {
        float mode;
        StepModulatorStart start;
        // Both flags describe modulator 1 alone, and clearsOwn further applies to voice 3 alone,
        // the one that is started.
        bool clearsOwn, clearsShared;
    };
    // A note clears the own position below 0.33 and the shared one above 0.66; both limits
    // themselves clear nothing. A sequencer step still restarts the voice's own position in the
    // first mode but leaves the shared one running in the last, so a pattern does not restart it
    // at each step.
    const Case cases[] = {
        {kPoly, StepModulatorStart::Note, true, false},
        {0.3299f, StepModulatorStart::Note, true, false},
        {0.33f, StepModulatorStart::Note, false, false},
        {kFree, StepModulatorStart::Note, false, false},
        {0.66f, StepModulatorStart::Note, false, false},
        {0.6601f, StepModulatorStart::Note, false, true},
        {kMono, StepModulatorStart::Note, false, true},
        {kPoly, StepModulatorStart::SequencerStep, true, false},
        {kFree, StepModulatorStart::SequencerStep, false, false},
        {kMono, StepModulatorStart::SequencerStep, false, false},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        for (int s = 0; s < 3; ++s)
        {
            // The neighbours use the mode that clears nothing, so a change in their positions
            // could only come from applying modulator 1's mode to them.
            rig.params[kResetMode + s] = s == 1 ? c.mode : kFree;
            rig.seq.stepSeqPosition[s] = 4.5f;
            for (int v = 0; v < kMaxVoices; ++v)
            {
                // The own and shared positions start from different nonzero values, so a clear is
                // visible and a mix-up of the two would be as well.
                rig.seq.stepSeqVoicePosition[v][s] = 2.5f;
                rig.seq.stepSeqOutput[s][v] = 0.7f;
            }
        }
        startStepModulators(rig.seq, rig.params.data(), 3, c.start);
        for (int s = 0; s < 3; ++s)
        {
            const bool mine = s == 1;
            EXPECT_EQ(rig.seq.stepSeqPosition[s], mine && c.clearsShared ? 0.0f : 4.5f) << c.mode << " " << s;
            for (int v = 0; v < kMaxVoices; ++v)
            {
                EXPECT_EQ(rig.seq.stepSeqVoicePosition[v][s], mine && v == 3 && c.clearsOwn ? 0.0f : 2.5f)
                    << c.mode << " " << s << " " << v;
                EXPECT_EQ(rig.seq.stepSeqOutput[s][v], 0.7f) << "the smoothed output glides on";
            }
        }
    }
}
