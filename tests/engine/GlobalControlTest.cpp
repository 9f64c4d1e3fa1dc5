// The global control tick: host time flags, play mode and the sequencer's neutral and waiting
// outputs, master tuning, master gain, Global FM, the followers, the sustain levels and the order of
// the step modulator steps. Expected values are worked out here from the documented rules.

#include "engine/GlobalControl.h"
#include "params/ParameterIndices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Parameter indices. A name ending in First heads a run of neighbours: six oscillator volumes, two
// symmetries and one sustain level per envelope.
constexpr int kVolume = 1;
constexpr int kTranspose = 3;
constexpr int kOscVolumeFirst = 5;
constexpr int kSymmetryFirst = 38;
constexpr int kGlobalFm = 80;
constexpr int kTuning = 102;
constexpr int kSustainFirst = 180;
constexpr int kSeqSyncing = 1359;
constexpr int kPlayModeSetting = 1398;
constexpr int kArpSync = 1809;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Step
{
    SequencerClock,
    Speed,
    SharedClock
};

// One hook call. The values are copied when the call happens, so a test can tell after the tick
// which parts of the state had been updated by then.
struct Call
{
    Step step;
    // The modulator's index, or -1 for the sequencer clock, which belongs to none.
    int stepSeq;
    float globalFmAmount; // the state as the hook saw it
    float smoothedVolume;
    float sustain0;
};

// Records every hook call with a view of the state at that moment; the sequencer clock step writes
// recognisable outputs.
struct RecordingHooks : GlobalControlHooks
{
    // Borrowed pointers into the Rig, set by Rig::tick. record() reads through them without a
    // check, so they must be in place before the engine calls a hook.
    const GlobalControlState* state = nullptr;
    SequencerOutputs* sequencer = nullptr;
    const float* sustain = nullptr;
    std::vector<Call> calls;

    void record(Step step, int stepSeq)
    {
        calls.push_back({step, stepSeq, state->globalFmAmount, state->smoothedVolume, sustain[0]});
    }
    void sequencerClockStep() override
    {
        // Recorded before the outputs are written. The values below differ from the neutral ones
        // and from those the sequencer test starts with, so it shows in the end whether the clock
        // ran and whether something overwrote it.
        record(Step::SequencerClock, -1);
        sequencer->seqTuneOffset = 0.25f;
        sequencer->seqVoiceGain = 0.7f;
        sequencer->seqFilterAOffset = 0.1f;
        sequencer->seqFilterBOffset = 0.2f;
        sequencer->sequencerPosition = 5.5f;
    }
    void stepModulatorSpeedStep(int stepSeq) override { record(Step::Speed, stepSeq); }
    void stepModulatorSharedClockStep(int stepSeq) override { record(Step::SharedClock, stepSeq); }
};

// Owns everything a tick reads or writes. Tests change the members directly, call tick() and then
// read the results from the same members, so state carries over between ticks of one Rig.
struct Rig
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    GlobalControlState state;
    SequencerOutputs sequencer;
    float sustain[kEnvelopesPerVoice]{};
    float exp[kMaxVoices][kModRowSize]{};
    float lin[kMaxVoices][kModRowSize]{};
    uint8_t stepSeqInUse[kStepModulators]{};
    HostTime host;
    float rateScale110 = 110.0f / 44100.0f;
    float modWheel = 0;
    // Not a valid mode, so a tick that failed to write it would show.
    int32_t playMode = -1;
    RecordingHooks hooks;

    Rig()
    {
        // Both knobs are centred at 0.5. Left at 0 they would mean -1 and -36 semitones, and the
        // tuning would no longer be neutral.
        params[kTuning] = 0.5f;
        params[kTranspose] = 0.5f;
    }

    void tick()
    {
        // The hooks must look at the same objects that the engine is about to change, otherwise
        // their snapshots would say nothing about the order of the steps.
        hooks.state = &state;
        hooks.sequencer = &sequencer;
        hooks.sustain = sustain;
        GlobalControlInputs in;
        in.params = params.data();
        in.hostTime = host;
        in.rateScale110 = rateScale110;
        in.modWheel = modWheel;
        in.stepSeqInUse = stepSeqInUse;
        GlobalControlTargets out;
        out.sequencer = &sequencer;
        out.playMode = &playMode;
        out.sustainLevel = sustain;
        out.rows = {exp, lin};
        tickGlobalControl(state, in, out, hooks);
    }
};

// Host time with its first flag set, meaning that time info is present. Whether the position and
// the tempo are usable is left to the tick to decide.
HostTime at(double ppqPos, bool playing, double tempo = 120.0, bool tempoValid = true)
{
    return {true, ppqPos, tempo, tempoValid, playing};
}

// One row of host input and earlier state, followed by the state expected after a single tick.
struct HostCase
{
    const char* what;
    HostTime host;
    int32_t previousSixteenth;
    uint8_t flagsBefore; // seqSyncPointPassed, seqSyncStart and arpRunning before the tick
    float seqSyncing;
    float arpSync;
    int32_t sixteenth;
    float hostTempo;
    uint8_t syncPointPassed;
    uint8_t syncStart;
    uint8_t arpRunning;
};

// Position, tempo and transport are filled with usable values, so only the cleared first flag can
// explain why they are ignored.
const HostTime kNoTime{false, 0.25, 120.0, true, true};

const HostCase kHostCases[] = {
    // Without time info the sync flags keep their values, but the arpeggiator runs as with the
    // transport stopped, "Arp Sync" on or off.
    {"no time info keeps the grid and runs the arpeggiator", kNoTime, 7, 0, 1.0f, 0.0f, 7, 0.0f, 0, 0, 1},
    {"no time info with Arp Sync off", kNoTime, 7, 0, 1.0f, 1.0f, 7, 0.0f, 0, 0, 1},
    {"no time info keeps set flags", kNoTime, 7, 1, 0.0f, 0.0f, 7, 0.0f, 1, 1, 1},
    {"a NaN position is no time info", at(kNaN, true), 3, 0, 1.0f, 0.0f, 3, 0.0f, 0, 0, 1},
    {"an infinite position is no time info", at(kInf, false), 3, 0, 1.0f, 0.0f, 3, 0.0f, 0, 0, 1},
    {"standing on a sixteenth, stopped", at(0.0, false), 0, 0, 0.0f, 0.0f, 0, 120.0f, 1, 0, 1},
    {"between sixteenths, playing", at(0.1, true), 0, 0, 0.0f, 0.0f, 0, 120.0f, 0, 0, 0},
    {"between sixteenths, stopped", at(0.1, false), 0, 0, 0.0f, 0.0f, 0, 120.0f, 0, 0, 1},
    {"a passed sixteenth, playing", at(0.26, true), 0, 0, 0.0f, 0.0f, 1, 120.0f, 1, 0, 1},
    {"near a boundary: sync but not arp", at(0.2501, true), 1, 0, 0.0f, 0.0f, 1, 120.0f, 1, 0, 0},
    {"very near a boundary: both", at(0.250001, true), 1, 0, 0.0f, 0.0f, 1, 120.0f, 1, 0, 1},
    {"negative positions truncate toward zero", at(-0.1, true), 0, 0, 0.0f, 0.0f, 0, 120.0f, 0, 0, 0},
    {"a jump counts as a boundary", at(2.1, true), 100, 0, 0.0f, 0.0f, 8, 120.0f, 1, 0, 1},
    {"flags are never cleared", at(0.1, true), 0, 1, 0.0f, 0.0f, 0, 120.0f, 1, 1, 1},
    {"tempo not flagged valid", at(0.1, true, 120.0, false), 0, 0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0},
    {"NaN tempo", at(0.1, true, kNaN), 0, 0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0},
    {"infinite tempo", at(0.1, true, kInf), 0, 0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0},
    {"tempo beyond float", at(0.1, true, 1e300), 0, 0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0},
    {"zero tempo", at(0.1, true, 0.0), 0, 0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0},
    {"negative tempo", at(0.1, true, -90.0), 0, 0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0},
    {"fractional tempo", at(0.1, true, 133.5), 0, 0, 0.0f, 0.0f, 0, 133.5f, 0, 0, 0},
    {"invalid tempo keeps position and transport", at(0.26, false, 0.0), 0, 0, 0.0f, 0.0f, 1, 0.0f, 1, 0, 1},
    {"syncing Auto while playing", at(0.1, true), 0, 0, 1.0f, 0.0f, 0, 120.0f, 0, 1, 0},
    {"syncing Auto while stopped", at(0.1, false), 0, 0, 1.0f, 0.0f, 0, 120.0f, 0, 0, 1},
    {"syncing On is not set here", at(0.1, true), 0, 0, 0.5f, 0.0f, 0, 120.0f, 0, 0, 0},
    {"syncing Auto from 0.67", at(0.1, true), 0, 0, 0.67f, 0.0f, 0, 120.0f, 0, 1, 0},
    {"Arp Sync off the grid runs the arpeggiator", at(0.1, true), 0, 0, 0.0f, 0.6f, 0, 120.0f, 0, 0, 1},
    {"Arp Sync at 0.5 still waits", at(0.1, true), 0, 0, 0.0f, 0.5f, 0, 120.0f, 0, 0, 0},
    {"a huge position saturates", at(1e12, true), 0, 0, 0.0f, 0.0f, std::numeric_limits<int32_t>::max(),
     120.0f, 1, 0, 1},
};
} // namespace

TEST(GlobalControlTick, HostTimeSetsTheGridFlagsAsDocumented)
{
    for (const HostCase& c : kHostCases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        // A tempo that no row expects, so each row proves that the tick wrote one, be it the
        // host's or 0 for an unusable one.
        rig.state.hostTempo = 99.0f;
        rig.state.hostSixteenth = c.previousSixteenth;
        // The three flags start alike. Rows that start them at 1 show that the tick only sets them
        // and leaves clearing to others.
        rig.state.seqSyncPointPassed = rig.state.seqSyncStart = rig.state.arpRunning = c.flagsBefore;
        rig.params[kSeqSyncing] = c.seqSyncing;
        rig.params[kArpSync] = c.arpSync;
        rig.host = c.host;
        rig.tick();
        EXPECT_EQ(rig.state.hostSixteenth, c.sixteenth);
        EXPECT_EQ(rig.state.hostTempo, c.hostTempo);
        EXPECT_EQ(rig.state.seqSyncPointPassed, c.syncPointPassed);
        EXPECT_EQ(rig.state.seqSyncStart, c.syncStart);
        EXPECT_EQ(rig.state.arpRunning, c.arpRunning);
    }
}

// From the second tick on the sixteenth no longer changes, so the flags can only come from
// standing on the boundary.
TEST(GlobalControlTick, AStandingPositionOnASixteenthPassesTheSyncPointOnEveryTick)
{
    Rig rig;
    rig.host = at(1.0, false);
    for (int i = 0; i < 3; ++i)
    {
        // Cleared by hand before each tick, because the tick itself doesn't clear them and a flag
        // from the first round would hide a miss in the later ones.
        rig.state.seqSyncPointPassed = 0;
        rig.state.arpRunning = 0;
        rig.tick();
        EXPECT_EQ(rig.state.seqSyncPointPassed, 1);
        EXPECT_EQ(rig.state.arpRunning, 1);
    }
}

TEST(GlobalControlTick, PlayModeIsTheTruncatedParameter)
{
    const struct
    {
        float value;
        int32_t mode;
    } cases[] = {{0.0f, 0}, {0.24f, 0}, {0.2494f, 1}, {0.25f, 1},
                 {0.5f, 2}, {0.75f, 3}, {0.998f, 4},  {1.0f, 4}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.params[kPlayModeSetting] = c.value;
        rig.tick();
        EXPECT_EQ(rig.playMode, c.mode) << c.value;
    }
}

TEST(GlobalControlTick, SequencerRunsOrFallsBackToNeutralAndWaitsSilentlyForTheGrid)
{
    // The clock runs when the sequence is running and the mode is Sequencer or Arpeggiator. Apart
    // from that, a pending sync start in Sequencer mode forces gain and position to 0, whether the
    // clock ran or not.
    const struct
    {
        const char* what;
        float playMode;
        uint8_t running;
        uint8_t syncStart;
        // Needed for the row in which the grid is reached: host time is handled before the
        // sequencer, so a sync point found in this tick already ends the wait.
        HostTime host;
        bool clockRuns;
        float gain;
        float position;
        float tune;
    } cases[] = {
        {"Poly ignores a running sequence", 0.0f, 1, 0, kNoTime, false, 1.0f, 3.0f, 0.0f},
        {"Sequencer runs the clock", 0.75f, 1, 0, kNoTime, true, 0.7f, 5.5f, 0.25f},
        {"Arpeggiator runs a running sequence too", 1.0f, 1, 0, kNoTime, true, 0.7f, 5.5f, 0.25f},
        {"a stopped sequence is neutral", 0.75f, 0, 0, kNoTime, false, 1.0f, 3.0f, 0.0f},
        {"waiting for the grid: silent at step 0", 0.75f, 1, 1, kNoTime, true, 0.0f, 0.0f, 0.25f},
        {"waiting while stopped is silent too", 0.75f, 0, 1, kNoTime, false, 0.0f, 0.0f, 0.0f},
        {"the grid reached in this tick ends the wait", 0.75f, 1, 1, at(0.0, true), true, 0.7f, 5.5f, 0.25f},
        {"only the Sequencer mode waits", 1.0f, 1, 1, kNoTime, true, 0.7f, 5.5f, 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.params[kPlayModeSetting] = c.playMode;
        // None of the offsets or the gain starts at its neutral value, so falling back to 0 and 1
        // is a visible write. The position 3 is expected to stay when the sequence is merely
        // stopped.
        rig.sequencer = {c.running, 3.0f, 0.5f, 0.3f, 0.4f, 0.6f};
        rig.state.seqSyncStart = c.syncStart;
        rig.host = c.host;
        rig.tick();
        // The clock is the first hook of a tick if it runs at all; the check for an empty list
        // keeps the index valid when it doesn't.
        const bool clockCalled = !rig.hooks.calls.empty() && rig.hooks.calls[0].step == Step::SequencerClock;
        EXPECT_EQ(clockCalled, c.clockRuns);
        // While waiting, the gain is 0 although the clock has just written 0.7, so the silence has
        // to be applied after the clock step. Tune and filter offsets keep what the clock wrote.
        EXPECT_EQ(rig.sequencer.seqVoiceGain, c.gain);
        EXPECT_EQ(rig.sequencer.sequencerPosition, c.position);
        EXPECT_EQ(rig.sequencer.seqTuneOffset, c.tune);
        EXPECT_EQ(rig.sequencer.seqFilterAOffset, c.clockRuns ? 0.1f : 0.0f);
        EXPECT_EQ(rig.sequencer.seqFilterBOffset, c.clockRuns ? 0.2f : 0.0f);
    }
}

// Tuning spans -1 to 1 semitone and transpose -36 to 36 in whole steps. A transpose of 0.49 is
// 0.49 x 72 - 36 = -0.72 and counts as -1, and 0.52 is 1.44 and counts as 1.
TEST(GlobalControlTick, MasterTuningGivesThe110HzStepAfterTuningAndTranspose)
{
    // 2^23 - 1 phase units per cycle; semitone shifts of the tuning and the whole-semitone transpose.
    const struct
    {
        float tuning;
        float transpose;
        float sampleRateHz;
        double semitones;
    } cases[] = {
        {0.5f, 0.5f, 44100.0f, 0.0},   {0.0f, 0.5f, 44100.0f, -1.0},  {1.0f, 0.5f, 44100.0f, 1.0},
        {0.75f, 0.5f, 48000.0f, 0.5},  {0.5f, 0.0f, 44100.0f, -36.0}, {0.5f, 1.0f, 44100.0f, 36.0},
        {0.5f, 0.49f, 44100.0f, -1.0}, {0.5f, 0.52f, 96000.0f, 1.0},  {0.5f, 0.25f, 44100.0f, -18.0},
        {1.0f, 1.0f, 22050.0f, 37.0},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.params[kTuning] = c.tuning;
        rig.params[kTranspose] = c.transpose;
        rig.rateScale110 = 110.0f / c.sampleRateHz;
        rig.tick();
        // Neutral at 44100 Hz this is about 20924 units per sample. It is worked out in double
        // while the engine's result is a float, hence the relative tolerance of one millionth.
        const double expected = 8388607.0 * 110.0 / c.sampleRateHz * std::pow(2.0, c.semitones / 12.0);
        EXPECT_NEAR(rig.state.tunedBaseIncrement, expected, expected * 1e-6)
            << c.tuning << " " << c.transpose << " " << c.sampleRateHz;
    }
}

// Full transpose is 36 semitones, three octaves, so the factors are 1/8 and 8. Multiplying a float
// by a power of two changes only its exponent, which is why these cases can ask for exact equality
// where other intervals can't.
TEST(GlobalControlTick, NeutralTuningAndWholeOctaveTransposesAreExact)
{
    // The same float expression as the Rig's default, so that both sides start from identical
    // bits.
    const float rateScale110 = 110.0f / 44100.0f;
    const struct
    {
        float transpose;
        float factor;
    } cases[] = {{0.5f, 1.0f}, {0.0f, 0.125f}, {1.0f, 8.0f}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.params[kTranspose] = c.transpose;
        rig.tick();
        EXPECT_EQ(rig.state.tunedBaseIncrement, 8388607.0f * rateScale110 * c.factor) << c.transpose;
    }
}

TEST(GlobalControlTick, MasterGainFollowsTheVolumeBeforeThisTicksSmoothing)
{
    // gain = 0.16 x 10^((40 y - 35) / 20) of the follower y as it stood before the tick.
    const struct
    {
        // The exponent is zero at 0.875, which leaves 0.16 itself. A step of 0.5 is 20 dB, a
        // factor of ten: 0.0028452, 0.028452, 0.28452.
        float follower;
        double gain;
    } cases[] = {{0.0f, 0.0028452}, {1.0f, 0.28452}, {0.5f, 0.028452}, {0.875f, 0.16}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.state.smoothedVolume = c.follower;
        // Pulls the follower away from its value in all rows but the one at 0.5. From 0 towards 1
        // it moves to 0.01, which would raise the gain by about 4.7 percent, far outside the
        // tolerance, if the gain were taken after the smoothing.
        rig.params[kVolume] = 1.0f - c.follower;
        rig.tick();
        EXPECT_NEAR(rig.state.masterGain, c.gain, c.gain * 1e-4) << c.follower;
        // The follower has still moved within the same tick, so the new volume reaches the gain
        // one tick later.
        EXPECT_EQ(rig.state.smoothedVolume, 0.99f * c.follower + 0.01f * (1.0f - c.follower) + 1e-15f);
    }
}

// The amount is 8192 times the parameter. These products are exact in float, so no tolerance is
// needed.
TEST(GlobalControlTick, GlobalFmIs4096AtTheCentre)
{
    const struct
    {
        float value;
        float amount;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 2048.0f}, {0.5f, 4096.0f}, {1.0f, 8192.0f}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.params[kGlobalFm] = c.value;
        rig.tick();
        EXPECT_EQ(rig.state.globalFmAmount, c.amount) << c.value;
    }
}

TEST(GlobalControlTick, EveryFollowerTakesOneExactStepTowardsItsTarget)
{
    Rig rig;
    // Starts lie above, below and on their targets, so both directions are covered. The first goes
    // from 0.3 towards 0.8 and lands on 0.297 + 0.008 = 0.305.
    const float start[10] = {0.3f, 0.1f, 0.2f, 0.9f, 0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0.6f};
    const float target[10] = {0.8f, 0.7f, 0.0f, 0.35f, 1.0f, 0.5f, 0.5f, 0.9f, 0.05f, 0.2f};
    // Pointers into the state in the same order as start and target, so that one loop can set them
    // all and another can check them.
    float* followers[10] = {&rig.state.smoothedVolume,       &rig.state.smoothedOscVolume[0],
                            &rig.state.smoothedOscVolume[1], &rig.state.smoothedOscVolume[2],
                            &rig.state.smoothedOscVolume[3], &rig.state.smoothedOscVolume[4],
                            &rig.state.smoothedOscVolume[5], &rig.state.smoothedSymmetry[0],
                            &rig.state.smoothedSymmetry[1],  &rig.state.modWheelSmoothed};
    // One entry fewer than there are followers: the last one follows the mod wheel, which comes in
    // as an input and not as a parameter.
    const int targetParam[9] = {kVolume,
                                kOscVolumeFirst,
                                kOscVolumeFirst + 1,
                                kOscVolumeFirst + 2,
                                kOscVolumeFirst + 3,
                                kOscVolumeFirst + 4,
                                kOscVolumeFirst + 5,
                                kSymmetryFirst,
                                kSymmetryFirst + 1};
    for (int i = 0; i < 10; ++i)
        *followers[i] = start[i];
    for (int i = 0; i < 9; ++i)
        rig.params[targetParam[i]] = target[i];
    rig.modWheel = target[9];
    rig.tick();
    // The expected value repeats the step in float with its added 1e-15. Another order of
    // operations could differ in the last bit and fail.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*followers[i], 0.99f * start[i] + 0.01f * target[i] + 1e-15f) << i;
}

// After n ticks 0.99^n of the distance is left: 37 percent after 100 ticks, 1 percent after 458
// and practically nothing after 2000.
TEST(GlobalControlTick, FollowersConvergeByAFactorOf099PerTick)
{
    const int tickCounts[] = {1, 10, 100, 458, 2000};
    for (int ticks : tickCounts)
    {
        Rig rig;
        rig.params[kVolume] = 1.0f;
        rig.params[kOscVolumeFirst + 3] = 0.5f;
        rig.modWheel = 1.0f;
        for (int i = 0; i < ticks; ++i)
            rig.tick();
        const double remaining = std::pow(0.99, ticks);
        EXPECT_NEAR(rig.state.smoothedVolume, 1.0 - remaining, 1e-4) << ticks;
        EXPECT_NEAR(rig.state.smoothedOscVolume[3], 0.5 * (1.0 - remaining), 1e-4) << ticks;
        EXPECT_NEAR(rig.state.modWheelSmoothed, 1.0 - remaining, 1e-4) << ticks;
        // A follower resting at 0 still gathers the 1e-15 added on each tick. That sum levels off
        // at 1e-15 / 0.01 = 1e-13, inside this tolerance.
        EXPECT_NEAR(rig.state.smoothedOscVolume[0], 0.0, 1e-12) << ticks;
    }
}

TEST(GlobalControlTick, TheSmoothedModWheelIsSourceEighteenOfEveryVoiceInBothRows)
{
    Rig rig;
    // A filler that the smoothed wheel can't take, so a write to any other source or a voice left
    // out would show.
    for (int v = 0; v < kMaxVoices; ++v)
        for (int s = 0; s < kModRowSize; ++s)
            rig.exp[v][s] = rig.lin[v][s] = -2.0f;
    rig.modWheel = 0.5f;
    rig.tick();
    rig.tick();
    for (int v = 0; v < kMaxVoices; ++v)
        for (int s = 0; s < kModRowSize; ++s)
        {
            // The rows must hold the follower's value after this tick's step, not the one before
            // it, so they have to be filled after the smoothing.
            const float expected = s == kModWheelSource ? rig.state.modWheelSmoothed : -2.0f;
            EXPECT_EQ(rig.exp[v][s], expected) << v << " " << s;
            EXPECT_EQ(rig.lin[v][s], expected) << v << " " << s;
        }
    // Two ticks towards 0.5 give 0.005 and then 0.00995. A single step would stay below this
    // bound.
    EXPECT_GT(rig.state.modWheelSmoothed, 0.0099f);
}

TEST(GlobalControlTick, SustainLevelsAre099OfTheirParameters)
{
    Rig rig;
    const float values[kEnvelopesPerVoice] = {0.0f, 1.0f, 0.5f, 0.25f, 0.1f, 0.9f, 0.33f, 0.66f, 0.75f};
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
    {
        rig.params[kSustainFirst + e] = values[e];
        // Out of the expected range, so that the slot whose parameter is 0 also proves that it was
        // written.
        rig.sustain[e] = -1.0f;
    }
    rig.tick();
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
        EXPECT_EQ(rig.sustain[e], 0.99f * values[e]) << e;
}

// The order is read from the snapshots. Global FM, the volume follower and the first sustain level
// all start at 0 and are given settings that change them in this tick, so each snapshot shows
// which of those steps were already done.
TEST(GlobalControlTick, StepModulatorStepsRunForTheModulatorsInUseAtTheirPlaces)
{
    const struct
    {
        uint8_t inUse[kStepModulators];
        std::vector<int> used;
    } cases[] = {
        {{0, 0, 0}, {}}, {{1, 0, 0}, {0}}, {{0, 1, 1}, {1, 2}}, {{1, 1, 1}, {0, 1, 2}}, {{1, 0, 1}, {0, 2}}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.params[kPlayModeSetting] = 0.75f;
        rig.sequencer.sequencerRunning = 1;
        rig.params[kGlobalFm] = 0.5f;
        rig.params[kVolume] = 1.0f;
        rig.params[kSustainFirst] = 1.0f;
        for (int s = 0; s < kStepModulators; ++s)
            rig.stepSeqInUse[s] = c.inUse[s];
        rig.tick();
        const auto& calls = rig.hooks.calls;
        // One clock call and two calls for each modulator in use. With modulators 0 and 2 that
        // makes 5: clock, speed 0, speed 2, shared 0, shared 2. This is an ASSERT because the
        // indexing below relies on the count.
        ASSERT_EQ(calls.size(), 1 + 2 * c.used.size());
        EXPECT_EQ(calls[0].step, Step::SequencerClock);
        // Still 0, so the sequencer clock runs before Global FM is computed.
        EXPECT_EQ(calls[0].globalFmAmount, 0.0f);
        for (size_t i = 0; i < c.used.size(); ++i)
        {
            // The speed step comes after Global FM and before the followers and sustain levels; the
            // shared-clock step comes last.
            const Call& speed = calls[1 + i];
            EXPECT_EQ(speed.step, Step::Speed);
            EXPECT_EQ(speed.stepSeq, c.used[i]);
            EXPECT_EQ(speed.globalFmAmount, 4096.0f);
            EXPECT_EQ(speed.smoothedVolume, 0.0f);
            EXPECT_EQ(speed.sustain0, 0.0f);
            // The shared-clock calls follow after all the speed calls instead of alternating with
            // them, hence the offset by the number of modulators in use.
            const Call& shared = calls[1 + c.used.size() + i];
            EXPECT_EQ(shared.step, Step::SharedClock);
            EXPECT_EQ(shared.stepSeq, c.used[i]);
            // One follower step from 0 towards 1. Together with the finished sustain level it
            // places this call after both updates.
            EXPECT_EQ(shared.smoothedVolume, 0.01f + 1e-15f);
            EXPECT_EQ(shared.sustain0, 0.99f);
        }
    }
}
