// The sequencer clock of the Sequencer play mode: steps on the sixteenth grid, swing, the pattern
// length and its wrap, rests, note starts and the order of their calls, slides and smoothing, the
// free lane, the bounds kept on the position, and the envelope share of a sequencer note start.
// Expected values are worked out here from the documented rules, mostly in exact integer units.

#include "engine/Sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int kLength = 1101;
constexpr int kGlobalSeqSpeed = 93;
constexpr int kFreeLaneFirst = 1326;
constexpr int kVelocityToSpeedFirst = 240;
constexpr int kKeyToSpeedFirst = 230;
constexpr int kSpeedDestination = 93;
constexpr int kSeqFreeSource = 35;
constexpr int kVoices = 16;
constexpr int kRow = 101;
constexpr int kEnvelopes = 9;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// "Seq Length" and "Global Seq Speed" values that select length L and ratio entry r.
float lengthValue(int steps)
{
    return (static_cast<float>(steps - 1) + 0.5f) / 31.99f;
}
float ratioValue(int entry)
{
    return (static_cast<float>(entry) + 0.5f) / 8.99f;
}
constexpr int kRatioOne = 4; // 1/4, 1/3, 1/2, 2/3, 1, 3/2, 2, 3, 4

struct Call
{
    std::string what;
    int voice;
    int32_t seqVoice;
    uint8_t gate; // the gate of the call's voice at the call
};

// A sequencer with its inputs, outputs and recording hooks. The engine update may install new step
// data (nextSteps) to show that the same tick reads the rebuilt tables.
struct SequencerRig : SequencerHooks
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    ClockSettings clock;
    SequencerSteps steps;
    SequencerSteps nextSteps;
    bool rebuildSteps = false;
    float destinations[kVoices][kRow]{};
    SequencerOutputs outputs;
    SequencerPlayState state;
    int32_t seqVoice = 0;
    uint8_t gate[kVoices]{};
    float exp[kVoices][kRow]{};
    float lin[kVoices][kRow]{};
    int32_t voiceCount = 7;
    std::vector<Call> calls;
    int tickCount = 0;

    SequencerRig()
    {
        params[kLength] = lengthValue(32);
        params[kGlobalSeqSpeed] = ratioValue(kRatioOne);
        destinations[0][kSpeedDestination] = 1.0f;
        clock.seqRate = 0.25f;
        clock.seqStepFactors[0] = 1.0f;
        clock.seqStepFactors[1] = 1.0f;
        clock.seqSlideCoef = 0.0f;
        clock.seqSlideGain = 1.0f;
        clock.seqSmoothCoef = 0.0f;
        clock.seqSmoothGain = 1.0f;
        outputs.sequencerRunning = 1;
        gate[0] = 1;
    }

    void record(const char* what, int voice) { calls.push_back({what, voice, seqVoice, gate[voice]}); }
    void updateEngineFromParameters() override
    {
        calls.push_back({"update", -1, seqVoice, 0});
        if (rebuildSteps)
            steps = nextSteps;
    }
    void startSequencerVoice(int voice) override { record("start", voice); }
    void evaluateModMatrix(int voice) override { record("matrix", voice); }
    void handOverEnvelopeSpeeds(int voice) override { record("speeds", voice); }
    void tickVoiceLfos(int voice) override { record("lfos", voice); }

    void tick()
    {
        SequencerClockInputs in;
        in.params = params.data();
        in.clock = &clock;
        in.steps = &steps;
        in.voice0Destinations = destinations[0];
        in.voiceCount = voiceCount;
        SequencerClockTargets out;
        out.outputs = &outputs;
        out.seqVoice = &seqVoice;
        out.gate = gate;
        out.rows = {exp, lin};
        sequencerClockStep(state, in, out, *this);
        ++tickCount;
    }

    // Ticks until the integer part of the position changes; returns the tick number (1-based,
    // counted from construction) or -1 after limit ticks.
    int tickToNextStep(int limit)
    {
        const int before = static_cast<int>(outputs.sequencerPosition);
        for (int i = 0; i < limit; ++i)
        {
            tick();
            if (static_cast<int>(outputs.sequencerPosition) != before)
                return tickCount;
        }
        return -1;
    }

    int startCount() const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.what == "start";
        return n;
    }
};

// ---------------------------------------------------------------------------------------------------
// The step grid.

// Step increments that are exact binary fractions, so that the tick of each step change is known
// exactly: increment = ratio x 16 x tempo / 15 / sampleRate x global ratio x modulation.
struct GridCase
{
    const char* name;
    double tempo;
    double sampleRate;
    double seqSpeedRatio; // the ratio the engine update folds into seqRate
    int globalEntry;      // "Global Seq Speed" menu entry
    float speedMod;       // destination 93 of voice 0
    int ticksPerStep;     // 16-sample ticks per step: sixteenth length / 16 / ratios
};

TEST(SequencerClock, StepsFallOnTheSixteenthGridAtKnownTempi)
{
    // A sixteenth at 120 BPM is 0.125 s; at 32768 Hz that is 4096 samples = 256 ticks.
    const GridCase cases[] = {
        {"120 BPM", 120, 32768, 1.0, kRatioOne, 1.0f, 256},
        {"60 BPM", 60, 32768, 1.0, kRatioOne, 1.0f, 512},
        {"240 BPM at 65536 Hz", 240, 65536, 1.0, kRatioOne, 1.0f, 256},
        {"Seq Speed 2", 120, 32768, 2.0, kRatioOne, 1.0f, 128},
        {"Seq Speed 1/4", 120, 32768, 0.25, kRatioOne, 1.0f, 1024},
        {"Global Seq Speed 1/2", 120, 32768, 1.0, 2, 1.0f, 512},
        {"Global Seq Speed 4", 120, 32768, 1.0, 8, 1.0f, 64},
        {"Sequencer Speed x2", 120, 32768, 1.0, kRatioOne, 2.0f, 128},
        {"Sequencer Speed x0.5", 120, 32768, 1.0, kRatioOne, 0.5f, 512},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SequencerRig rig;
        rig.clock.seqRate = static_cast<float>(c.seqSpeedRatio * 16.0 * c.tempo / 15.0 / c.sampleRate);
        rig.params[kGlobalSeqSpeed] = ratioValue(c.globalEntry);
        rig.destinations[0][kSpeedDestination] = c.speedMod;
        for (int k = 1; k <= 3; ++k)
        {
            EXPECT_EQ(rig.tickToNextStep(4 * c.ticksPerStep), k * c.ticksPerStep);
            EXPECT_EQ(rig.outputs.sequencerPosition, static_cast<float>(k));
        }
    }
}

TEST(SequencerClock, TheSpeedModulationIsReadFromVoiceZerosOwnRow)
{
    SequencerRig rig;
    rig.clock.seqRate = 0.125f;
    for (int v = 1; v < kVoices; ++v)
        rig.destinations[v][kSpeedDestination] = 4.0f;
    rig.tick();
    EXPECT_EQ(rig.outputs.sequencerPosition, 0.125f);
    rig.destinations[0][kSpeedDestination] = 0.0f;
    rig.tick();
    EXPECT_EQ(rig.outputs.sequencerPosition, 0.125f); // a factor of 0 holds the clock
}

// Swing in exact units of 1/2048 step: rate 1/256 step per tick, and "Seq Swing" s = 1 gives the
// factors 1.5 and 0.75 (12 and 6 units per tick). At each step change the part of the tick's advance
// past the boundary is carried at the new factor for the same time (scaled by new / old). The
// expected change ticks come from an integer walk of that rule; two steps always take 512 ticks.
TEST(SequencerClock, SwingAlternatesTheTwoFactorsStepByStep)
{
    struct SwingCase
    {
        const char* name;
        int swingPercent; // s x 100
    };
    const SwingCase cases[] = {{"s = 1", 100}, {"s = 0", 0}};
    for (const SwingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double s = c.swingPercent / 100.0;
        const double f0 = 1 + s / 2;
        const double f1 = (1 + s / 2) / (1 + s);
        // Increments per tick in 1/2048 step: 2048 / 256 x factor, exact for these s.
        const int64_t inc[2] = {static_cast<int64_t>(8 * f0), static_cast<int64_t>(8 * f1)};
        ASSERT_EQ(static_cast<double>(inc[0]), 8 * f0);
        ASSERT_EQ(static_cast<double>(inc[1]), 8 * f1);

        SequencerRig rig;
        rig.clock.seqRate = 1.0f / 256.0f;
        rig.clock.seqStepFactors[0] = static_cast<float>(f0);
        rig.clock.seqStepFactors[1] = static_cast<float>(f1);

        int64_t units = 0;
        int phase = 0;
        int tick = 0;
        for (int k = 1; k <= 8; ++k)
        {
            do
            {
                units += inc[phase];
                ++tick;
            } while (units / 2048 < k);
            const int64_t carried = units - 2048 * k;
            ASSERT_EQ(carried * inc[phase ^ 1] % inc[phase], 0);
            units = 2048 * k + carried * inc[phase ^ 1] / inc[phase];
            phase ^= 1;
            EXPECT_EQ(rig.tickToNextStep(2000), tick) << "step " << k;
            EXPECT_EQ(rig.outputs.sequencerPosition, static_cast<float>(units) / 2048.0f);
            EXPECT_EQ(rig.state.seqSwingPhase, phase);
            if (k % 2 == 0)
            {
                EXPECT_EQ(tick, 256 * k) << "two steps take two unswung steps";
            }
        }
    }
}

TEST(SequencerClock, FullSwingMakesPhaseZeroStepsTwoThirdsAndPhaseOneStepsFourThirdsLong)
{
    SequencerRig rig;
    rig.clock.seqRate = 1.0f / 768.0f; // 768 ticks per unswung step, rounded in single precision
    rig.clock.seqStepFactors[0] = 1.5f;
    rig.clock.seqStepFactors[1] = 0.75f;
    const int first = rig.tickToNextStep(5000);
    const int second = rig.tickToNextStep(5000);
    const int third = rig.tickToNextStep(5000);
    EXPECT_NEAR(first, 512, 1);           // 2/3 x 768
    EXPECT_NEAR(second - first, 1024, 1); // 4/3 x 768
    EXPECT_NEAR(second, 2 * 768, 1);      // two steps take two unswung steps
    EXPECT_NEAR(third - second, 512, 1);  // and phase 0 comes back
}

TEST(SequencerClock, SwungStepsKeepToTheUnswungGridForThousandsOfSteps)
{
    // 120 BPM at 44100 Hz: 344.53 ticks per unswung step. Every second step stays within a few ticks
    // of the unswung grid, also after 2000 steps (about four minutes); carried unscaled, the swing
    // would have moved it by about 60 ticks at swing 0.5 and 300 at swing 1. What remains is the
    // single-precision rounding of the position, swung or not; two steps long, the position stays
    // below 2 (positions up to 32 round more coarsely, and drift further).
    for (float swing : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        SequencerRig rig;
        rig.params[kLength] = lengthValue(2);
        rig.clock.seqRate = 16.0f * (120.0f / 15.0f) * (1.0f / 44100.0f);
        rig.clock.seqStepFactors[0] = 1.0f + 0.5f * swing;
        rig.clock.seqStepFactors[1] = (1.0f + 0.5f * swing) / (1.0f + swing);
        double worst = 0;
        for (int k = 1; k <= 2000; ++k)
        {
            const int tick = rig.tickToNextStep(2000);
            ASSERT_GT(tick, 0);
            if (k % 2 == 0)
                worst = std::max(worst, std::fabs(tick - k * 44100.0 / 128.0));
            rig.calls.clear();
        }
        EXPECT_LE(worst, 12.0) << "swing " << swing;
    }
}

TEST(SequencerClock, TheSwingPhaseCarriesIntoTheNextSequence)
{
    SequencerRig rig;
    rig.clock.seqStepFactors[0] = 2.0f;
    rig.clock.seqStepFactors[1] = 0.5f;
    rig.clock.seqRate = 0.5f;
    rig.tick(); // 1.0: a step change, phase 1
    ASSERT_EQ(rig.state.seqSwingPhase, 1);
    // The note handling restarts the sequence at 0; the phase is not its to reset.
    rig.outputs.sequencerPosition = 0;
    rig.tick();
    EXPECT_EQ(rig.outputs.sequencerPosition, 0.25f);
}

// ---------------------------------------------------------------------------------------------------
// Length and wrap.

TEST(SequencerClock, ThePositionWrapsAtTheLengthByOneSubtraction)
{
    struct WrapCase
    {
        int length;
        float rate;
        int ticks;
        float expected; // ticks x rate mod length, exact in binary
    };
    const WrapCase cases[] = {
        {4, 0.25f, 16, 0.0f}, {4, 0.25f, 17, 0.25f},  {3, 0.75f, 5, 0.75f},
        {32, 0.5f, 65, 0.5f}, {1, 0.375f, 3, 0.125f},
    };
    for (const WrapCase& c : cases)
    {
        SCOPED_TRACE(c.length);
        SequencerRig rig;
        rig.params[kLength] = lengthValue(c.length);
        rig.clock.seqRate = c.rate;
        for (int i = 0; i < c.ticks; ++i)
        {
            rig.tick();
            ASSERT_GE(rig.outputs.sequencerPosition, 0.0f);
            ASSERT_LT(rig.outputs.sequencerPosition, static_cast<float>(c.length));
        }
        EXPECT_EQ(rig.outputs.sequencerPosition, c.expected);
    }
}

TEST(SequencerClock, LengthOneNeverChangesStepSoTheKeysNoteGoesOn)
{
    SequencerRig rig;
    rig.params[kLength] = 0.0f; // L = 1
    rig.clock.seqRate = 0.3f;
    rig.steps.seqNoteStart[0] = 1;
    rig.steps.seqTune[0] = 0.5f;
    rig.steps.seqVolume[0] = 0.75f;
    for (int i = 0; i < 100; ++i)
        rig.tick();
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.gate[0], 1);
    EXPECT_EQ(rig.state.seqSwingPhase, 0);
    EXPECT_EQ(rig.outputs.seqTuneOffset, 0.5f);
    EXPECT_EQ(rig.outputs.seqVoiceGain, 0.75f);
}

TEST(SequencerClock, AShortenedLengthBringsThePositionBackOneLengthPerTickCountingEachCrossing)
{
    SequencerRig rig;
    rig.params[kLength] = lengthValue(8);
    rig.clock.seqRate = 0.25f;
    rig.outputs.sequencerPosition = 20.0f;
    rig.steps.seqRest[12] = 1;
    rig.steps.seqRest[4] = 1;
    rig.tick(); // 20.25 - 8
    EXPECT_EQ(rig.outputs.sequencerPosition, 12.25f);
    EXPECT_EQ(rig.state.seqSwingPhase, 1);
    EXPECT_EQ(rig.gate[0], 0); // step 12 is a rest
    rig.gate[0] = 1;
    rig.tick();
    EXPECT_EQ(rig.outputs.sequencerPosition, 4.5f);
    EXPECT_EQ(rig.state.seqSwingPhase, 0);
    EXPECT_EQ(rig.gate[0], 0);
    rig.tick();
    EXPECT_EQ(rig.outputs.sequencerPosition, 4.75f);
}

TEST(SequencerClock, ThePositionIsKeptFiniteAndBelowThirtyTwo)
{
    struct BoundCase
    {
        const char* name;
        float start;
        float speedMod;
        int length;
        float expected;
    };
    // rate 0.25: 40 + 0.25 - 8 = 32.25 -> fmod(32.25, 8) = 0.25; 1e9 x 0.25 - 4 -> fmod(., 4).
    const float big = 1e9f * 0.25f;
    const BoundCase cases[] = {
        {"left at 40 by a shorter length", 40.0f, 1.0f, 8, 0.25f},
        {"a huge speed", 0.0f, 1e9f, 4, static_cast<float>(std::fmod(static_cast<double>(big - 4.0f), 4.0))},
        {"an infinite speed", 3.0f, kInf, 32, 0.0f},
        {"a NaN speed", 3.0f, kNaN, 32, 0.0f},
        {"just below 32 is kept", 31.5f, 1.0f, 32, 31.75f},
    };
    for (const BoundCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SequencerRig rig;
        rig.params[kLength] = lengthValue(c.length);
        rig.destinations[0][kSpeedDestination] = c.speedMod;
        rig.outputs.sequencerPosition = c.start;
        rig.tick();
        EXPECT_EQ(rig.outputs.sequencerPosition, c.expected);
        EXPECT_TRUE(std::isfinite(rig.outputs.seqTuneOffset));
        EXPECT_TRUE(std::isfinite(rig.exp[0][kSeqFreeSource]));
    }
}

// ---------------------------------------------------------------------------------------------------
// Rests and note starts.

// Four steps of 4 ticks each (rate 1/4): step 1 is a rest, step 2 starts a note, step 3 ties.
struct PatternRig : SequencerRig
{
    PatternRig()
    {
        params[kLength] = lengthValue(4);
        for (int i = 0; i < 4; ++i)
        {
            steps.seqTune[i] = static_cast<float>(i + 1) / 12.0f;
            steps.seqVolume[i] = 0.125f * static_cast<float>(i + 1);
            steps.seqFilterA[i] = -0.25f * static_cast<float>(i);
            steps.seqFilterB[i] = 0.25f * static_cast<float>(i);
        }
        steps.seqRest[1] = 1;
        steps.seqNoteStart[2] = 1;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }
};

TEST(SequencerSteps, ARestReleasesTheNoteStartsNothingAndKeepsThePreviousValues)
{
    PatternRig rig;
    rig.ticks(3);
    EXPECT_EQ(rig.gate[0], 1);
    EXPECT_EQ(rig.outputs.seqTuneOffset, 1.0f / 12.0f);
    rig.ticks(1); // step 1: rest
    EXPECT_EQ(rig.gate[0], 0);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.outputs.seqTuneOffset, 1.0f / 12.0f);
    EXPECT_EQ(rig.outputs.seqVoiceGain, 0.125f);
    EXPECT_EQ(rig.outputs.seqFilterAOffset, 0.0f);
    EXPECT_EQ(rig.outputs.seqFilterBOffset, 0.0f);
}

TEST(SequencerSteps, ANoteStartStepReleasesTheVoiceAndStartsTheNextInOrder)
{
    PatternRig rig;
    rig.ticks(8); // step 2 on the 8th tick
    EXPECT_EQ(rig.gate[0], 0);
    EXPECT_EQ(rig.gate[1], 1);
    EXPECT_EQ(rig.seqVoice, 1);
    const std::vector<std::string> order = {"update", "start", "matrix", "speeds", "lfos"};
    ASSERT_EQ(rig.calls.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(rig.calls[i].what, order[i]);
    EXPECT_EQ(rig.calls[0].seqVoice, 0); // the update comes before the voice is chosen
    for (size_t i = 1; i < order.size(); ++i)
    {
        EXPECT_EQ(rig.calls[i].voice, 1);
        EXPECT_EQ(rig.calls[i].seqVoice, 1);
        EXPECT_EQ(rig.calls[i].gate, 1); // the gate is set before the reset
    }
    EXPECT_EQ(rig.outputs.seqTuneOffset, 3.0f / 12.0f);
    EXPECT_EQ(rig.outputs.seqVoiceGain, 0.375f);
    EXPECT_EQ(rig.outputs.seqFilterAOffset, -0.5f);
    EXPECT_EQ(rig.outputs.seqFilterBOffset, 0.5f);
}

TEST(SequencerSteps, NoteStartsHappenOnlyOnTheTickOfTheStepChange)
{
    PatternRig rig;
    std::vector<int> startTicks;
    for (int i = 0; i < 40; ++i)
    {
        const int before = rig.startCount();
        rig.tick();
        if (rig.startCount() != before)
            startTicks.push_back(rig.tickCount);
    }
    // Step 2 of each 16-tick pass: ticks 8, 24, 40.
    EXPECT_EQ(startTicks, (std::vector<int>{8, 24, 40}));
}

TEST(SequencerSteps, ATiedStepChangesTheValuesButNotTheNote)
{
    PatternRig rig;
    rig.ticks(12); // step 3 has neither flag
    EXPECT_EQ(rig.gate[1], 1);
    EXPECT_EQ(rig.startCount(), 1);
    EXPECT_EQ(rig.outputs.seqTuneOffset, 4.0f / 12.0f);
    EXPECT_EQ(rig.outputs.seqVoiceGain, 0.5f);
}

TEST(SequencerSteps, StepZeroActsOnlyWhenThePositionComesBackAfterAWrap)
{
    PatternRig rig;
    rig.steps.seqNoteStart[0] = 1;
    rig.tick(); // the start: the key's note sounds step 0
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.gate[0], 1);
    rig.ticks(15); // the wrap to step 0: voice 1 (started at step 2) is released, voice 2 starts
    EXPECT_EQ(rig.startCount(), 2);
    EXPECT_EQ(rig.gate[1], 0);
    EXPECT_EQ(rig.gate[2], 1);
    EXPECT_EQ(rig.seqVoice, 2);
}

TEST(SequencerSteps, ARestOnStepZeroKeepsTheValuesThePreviousSequenceLeft)
{
    PatternRig rig;
    rig.ticks(14); // inside step 3
    rig.steps.seqRest[0] = 1;
    // A new sequence: the note handling puts the position back to 0.
    rig.outputs.sequencerPosition = 0;
    rig.tick();
    EXPECT_EQ(rig.outputs.seqTuneOffset, 4.0f / 12.0f);
    EXPECT_EQ(rig.outputs.seqVoiceGain, 0.5f);
    EXPECT_EQ(rig.state.seqStepValues.filterA, -0.75f);
}

TEST(SequencerSteps, AStepFlaggedAsRestAndNoteStartIsARest)
{
    PatternRig rig;
    rig.steps.seqNoteStart[1] = 1; // step 1 is already a rest
    rig.ticks(4);
    EXPECT_EQ(rig.gate[0], 0);
    EXPECT_EQ(rig.startCount(), 0);
}

TEST(SequencerSteps, VoicesAreHandedOutRoundRobinOverTheVoiceCount)
{
    struct RoundRobinCase
    {
        int voiceCount;
        std::vector<int> voices; // the voice of each of five note starts
    };
    const RoundRobinCase cases[] = {
        {1, {0, 0, 0, 0, 0}},  {3, {1, 2, 0, 1, 2}},
        {16, {1, 2, 3, 4, 5}}, {0, {0, 0, 0, 0, 0}}, // bounded to one voice
        {40, {1, 2, 3, 4, 5}},                       // bounded to sixteen
    };
    for (const RoundRobinCase& c : cases)
    {
        SCOPED_TRACE(c.voiceCount);
        SequencerRig rig;
        rig.voiceCount = c.voiceCount;
        rig.clock.seqRate = 1.0f;
        for (int i = 0; i < kSeqStepCount; ++i)
            rig.steps.seqNoteStart[i] = 1;
        std::vector<int> voices;
        for (int i = 0; i < 5; ++i)
        {
            rig.tick();
            voices.push_back(rig.seqVoice);
            EXPECT_EQ(rig.gate[rig.seqVoice], 1);
            int gated = 0;
            for (int v = 0; v < kVoices; ++v)
                gated += rig.gate[v];
            EXPECT_EQ(gated, 1); // the previous voice was released
        }
        EXPECT_EQ(voices, c.voices);
    }
}

TEST(SequencerSteps, ANoteStartsEngineUpdateTakesEffectWithinTheSameTick)
{
    PatternRig rig;
    rig.nextSteps = rig.steps;
    rig.nextSteps.seqTune[2] = -2.0f;
    rig.nextSteps.seqVolume[2] = 1.0f;
    rig.rebuildSteps = true;
    rig.ticks(8);
    EXPECT_EQ(rig.outputs.seqTuneOffset, -2.0f);
    EXPECT_EQ(rig.outputs.seqVoiceGain, 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Slides, smoothing and the free lane.

// The one-pole pairs of "Seq Slide" and "Seq Vol Smooth": c = 2^(12 - 20 (1 - p)), n = 1 / (c + 1).
struct SmoothingCase
{
    const char* name;
    double value; // the parameter p
};
constexpr SmoothingCase kSmoothingCases[] = {
    {"p = 0", 0.0}, {"p = 0.5", 0.5}, {"p = 0.7", 0.7}, {"p = 1", 1.0}};

struct SmoothingPair
{
    double coef;
    double gain;
};
SmoothingPair smoothingPair(double p)
{
    const double coef = std::pow(2.0, 12.0 - 20.0 * (1.0 - p));
    return {coef, 1.0 / (coef + 1.0)};
}

TEST(SequencerOutputs, SlideStepsGlideTheTuneAndOtherStepsJump)
{
    for (const SmoothingCase& c : kSmoothingCases)
    {
        SCOPED_TRACE(c.name);
        const auto [coef, gain] = smoothingPair(c.value);
        PatternRig rig;
        rig.clock.seqSlideCoef = static_cast<float>(coef);
        rig.clock.seqSlideGain = static_cast<float>(gain);
        rig.steps.seqSlide[2] = 1;
        rig.ticks(7);
        double y = rig.outputs.seqTuneOffset; // step 1 (a rest) kept step 0's tune: 1/12
        EXPECT_EQ(y, 1.0f / 12.0f);
        for (int i = 0; i < 4; ++i) // step 2 slides to 3/12
        {
            rig.tick();
            y = (coef * y + 3.0 / 12.0) * gain;
            EXPECT_NEAR(rig.outputs.seqTuneOffset, y, 1e-6);
        }
        rig.tick(); // step 3 does not slide
        EXPECT_EQ(rig.outputs.seqTuneOffset, 4.0f / 12.0f);
    }
}

TEST(SequencerOutputs, VolumeAndFiltersAreAlwaysSmoothedAndTheGainFollowsTheSmoothedVolume)
{
    for (const SmoothingCase& c : kSmoothingCases)
    {
        SCOPED_TRACE(c.name);
        const auto [coef, gain] = smoothingPair(c.value);
        PatternRig rig;
        rig.clock.seqSmoothCoef = static_cast<float>(coef);
        rig.clock.seqSmoothGain = static_cast<float>(gain);
        double vol = 0, fa = 0, fb = 0;
        const double volume[4] = {0.125, 0.125, 0.375, 0.5}; // step 1 is a rest: step 0's values
        const double filterA[4] = {0, 0, -0.5, -0.75};
        const double filterB[4] = {0, 0, 0.5, 0.75};
        for (int i = 0; i < 16; ++i)
        {
            rig.tick();
            const int step = rig.tickCount / 4 % 4;
            vol = (coef * vol + volume[step]) * gain;
            fa = (coef * fa + filterA[step]) * gain;
            fb = (coef * fb + filterB[step]) * gain;
            EXPECT_NEAR(rig.outputs.seqVoiceGain, vol, 1e-6) << "tick " << rig.tickCount;
            EXPECT_NEAR(rig.outputs.seqFilterAOffset, fa, 1e-6);
            EXPECT_NEAR(rig.outputs.seqFilterBOffset, fb, 1e-6);
            EXPECT_EQ(rig.outputs.seqVoiceGain, rig.state.seqVolSmoothed);
        }
        // The 16th tick is back on step 0, volume 0.125.
        if (c.value == 0.0)
        {
            EXPECT_NEAR(rig.outputs.seqVoiceGain, 0.125, 0.002); // c = 2^-8: within 1/256 of the jump at once
        }
        if (c.value == 1.0)
        {
            EXPECT_LT(rig.outputs.seqVoiceGain, 0.002); // c = 4096 barely moves in 16 ticks
        }
    }
}

TEST(SequencerOutputs, TheFreeLaneOfTheCurrentStepFeedsSeqFreeOfEveryVoiceEveryTick)
{
    PatternRig rig;
    rig.params[kFreeLaneFirst + 0] = 0.75f;
    rig.params[kFreeLaneFirst + 1] = 0.25f;
    rig.tick();
    for (int v = 0; v < kVoices; ++v)
    {
        EXPECT_EQ(rig.exp[v][kSeqFreeSource], 0.5f);
        EXPECT_EQ(rig.lin[v][kSeqFreeSource], 0.5f);
    }
    rig.params[kFreeLaneFirst + 0] = 1.0f; // read from the parameter at every tick
    rig.tick();
    EXPECT_EQ(rig.exp[15][kSeqFreeSource], 1.0f);
    rig.ticks(2); // step 1, a rest, still has its free value
    EXPECT_EQ(rig.exp[7][kSeqFreeSource], -0.5f);
    EXPECT_EQ(rig.lin[7][kSeqFreeSource], -0.5f);
    EXPECT_EQ(rig.exp[7][kSeqFreeSource - 1], 0.0f);
    EXPECT_EQ(rig.exp[7][kSeqFreeSource + 1], 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// The envelope share of a sequencer note start.

TEST(SequencerEnvelopeStart, KeepsTheLevelsStartsTheTimesAtZeroAndHalvesTheVelocityRange)
{
    struct EnvelopeCase
    {
        float velocityToSpeed;
        float velocityCurveValue;
    };
    const EnvelopeCase cases[] = {{1.0f, 0.25f}, {0.0f, 0.25f}, {0.5f, 0.0f}, {0.75f, 1.0f}, {0.9f, 0.6f}};
    for (const EnvelopeCase& c : cases)
    {
        SCOPED_TRACE(c.velocityToSpeed);
        std::vector<float> params(kNumParams, 0.0f);
        EnvelopeState st;
        const int v = 5;
        const float pitch = 0.5f;
        for (int e = 0; e < kEnvelopes; ++e)
        {
            params[kVelocityToSpeedFirst + e] = c.velocityToSpeed;
            params[kKeyToSpeedFirst + e] = 0.75f;
            st.level[e][v] = 0.1f * static_cast<float>(e + 1);
            st.stage[e][v] = 2;
            st.envTime[e][v] = 1234.0f;
            st.retriggerTime[e][v] = 99.0f;
            st.releaseStart[e][v] = 0.5f;
            st.speedMod[e][v] = 3.0f;
            st.level[e][v + 1] = 0.9f;
        }
        startSequencerEnvelopes(st, params.data(), v, pitch, c.velocityCurveValue);
        const double velocitySpeed =
            std::pow(2.0, (1.0 - c.velocityCurveValue) * (2.0 * c.velocityToSpeed - 1.0));
        const double keySpeed = std::pow(2.0, (2.0 * 0.75 - 1.0) * pitch);
        for (int e = 0; e < kEnvelopes; ++e)
        {
            EXPECT_FLOAT_EQ(st.level[e][v], 0.1f * static_cast<float>(e + 1));
            EXPECT_EQ(st.stage[e][v], 0);
            EXPECT_EQ(st.envTime[e][v], 0.0f);
            EXPECT_EQ(st.retriggerTime[e][v], 0.0f);
            EXPECT_EQ(st.releaseStart[e][v], -1.0f);
            EXPECT_EQ(st.speedMod[e][v], 1.0f);
            EXPECT_NEAR(st.velocitySpeed[e][v], velocitySpeed, 1e-6);
            EXPECT_NEAR(st.keySpeed[e][v], keySpeed, 1e-6);
            EXPECT_EQ(st.level[e][v + 1], 0.9f);
        }
    }
}

TEST(SequencerEnvelopeStart, AVoiceOutsideTheLanesChangesNothing)
{
    std::vector<float> params(kNumParams, 0.5f);
    EnvelopeState st;
    st.envTime[0][0] = 7.0f;
    for (int v : {-1, 16, 1000})
        startSequencerEnvelopes(st, params.data(), v, 0.0f, 0.5f);
    EXPECT_EQ(st.envTime[0][0], 7.0f);
    EXPECT_EQ(st.speedMod[0][15], 0.0f);
}
} // namespace
