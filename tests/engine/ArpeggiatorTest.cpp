// The arpeggiator ticks: step timing on the clock, each order's notes, octaves, swing, length,
// rests, latch, lanes, the chord mode's voices and the note index bound. Expected values are worked
// out here from the documented rules, not by asking the code under test.

#include "engine/Arpeggiator.h"
#include "params/ModMatrixCodes.h"
#include "params/ParameterIndices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
enum class Call
{
    Reset,
    Update,
    ArpSetUp,
    ChordSetUp,
    Matrix,
    EnvSpeeds,
    Lfos,
    Draw
};

struct Record
{
    Call call;
    int32_t voice = -1;
    int32_t note = 0;       // voiceNote of the voice as the hook saw it
    int32_t lastGated = -1; // lastGatedVoice as the hook saw it
};

class RecordingHooks : public ArpeggiatorHooks
{
  public:
    explicit RecordingHooks(const VoiceState& voices) : voices(voices) {}

    void resetVoiceModulators(int voice) override { add(Call::Reset, voice); }
    void updateEngineFromParameters() override { add(Call::Update, -1); }
    void arpNoteStartSetUp(int voice) override { add(Call::ArpSetUp, voice); }
    void chordNoteStartSetUp(int voice) override { add(Call::ChordSetUp, voice); }
    void evaluateModMatrix(int voice) override { add(Call::Matrix, voice); }
    void handOverEnvelopeSpeeds(int voice) override { add(Call::EnvSpeeds, voice); }
    void tickVoiceLfos(int voice) override { add(Call::Lfos, voice); }
    int drawRandom() override
    {
        add(Call::Draw, -1);
        if (draws.empty())
            return 0;
        const int d = draws.front();
        draws.pop_front();
        return d;
    }

    // The notes started and their voices, in order: one entry per modulator reset.
    std::vector<int32_t> notes() const { return ofResets(&Record::note); }
    std::vector<int32_t> startedVoices() const { return ofResets(&Record::voice); }
    int count(Call c) const
    {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [c](const Record& r) { return r.call == c; }));
    }

    std::vector<Record> calls;
    std::deque<int> draws;

  private:
    std::vector<int32_t> ofResets(int32_t Record::*field) const
    {
        std::vector<int32_t> out;
        for (const Record& r : calls)
            if (r.call == Call::Reset)
                out.push_back(r.*field);
        return out;
    }
    void add(Call c, int voice)
    {
        Record r{c, voice};
        if (voice >= 0)
            r.note = voices.voiceNote[voice];
        r.lastGated = voices.lastGatedVoice;
        calls.push_back(r);
    }
    const VoiceState& voices;
};

// "Arp Mode" value that reads as mode m.
float modeValue(int m)
{
    return (static_cast<float>(m) + 0.5f) / 19.99f;
}

struct ArpRig
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    ArpeggiatorState state;
    VoiceState voices;
    ModulationState modulation;
    ClockSettings clock;
    RecordingHooks hooks{voices};
    uint8_t running = 1;

    ArpRig()
    {
        for (int s = 0; s < kArpStepCount; ++s)
        {
            params[kArpRetriggerLaneBase + s] = 1.0f;
            params[kArpRestLaneBase + s] = 0.0f;
            params[kArpVelocityLaneBase + s] = 1.0f;
            params[kArpTuneLaneBase + s] = 0.5f;
            params[kArpFreeLaneBase + s] = 0.5f;
            params[kArpSlideLaneBase + s] = 0.0f;
            params[kArpLengthLaneBase + s] = 1.0f;
        }
        params[kArpLengthParam] = 1.0f;
        params[kArpNoStepsParam] = 1.0f; // 32 steps
        params[kVelKeyArpMixParam] = 1.0f;
        params[kVelocityCurveParam] = 0.5f; // straight curve
        params[kVelocityParam] = 1.0f;
        clock.arpRate = 0.125f; // a step every 8 ticks, exact in binary
        clock.arpStepFactors[0] = 1.0f;
        clock.arpStepFactors[1] = 1.0f;
    }

    ArpeggiatorInputs inputs() const { return {params.data(), &clock, running}; }
    ArpeggiatorTargets targets() { return {&voices, {modulation.modSourceExp, modulation.modSourceLin}}; }
    void tick() { tickArpeggiator(state, inputs(), targets(), hooks); }
    void tickChord() { tickArpChord(state, inputs(), targets(), hooks); }

    void setNotes(const std::vector<float>& notes, const std::vector<float>& velocities = {})
    {
        ArpNoteList& list = voices.arp;
        std::vector<std::pair<float, float>> pairs;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const float vel = i < velocities.size() ? velocities[i] : 100.0f;
            list.arpNotes[i] = notes[i];
            list.arpVelocities[i] = vel;
            pairs.push_back({notes[i], vel});
        }
        std::stable_sort(pairs.begin(), pairs.end(), [](auto a, auto b) { return a.first < b.first; });
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            list.arpSortedNotes[i] = pairs[i].first;
            list.arpSortedVelocities[i] = pairs[i].second;
        }
        list.arpNoteCount = static_cast<int32_t>(notes.size());
    }

    // A running tick over an empty list (arpNoteCounter -1), then the notes and the restart of the
    // first note on.
    void start(const std::vector<float>& notes, const std::vector<float>& velocities = {})
    {
        tick();
        setNotes(notes, velocities);
        restart();
    }
    void restart()
    {
        restartArpeggiator(state, clock.arpRate);
        voices.lastVoice = 0;
    }

    // Ticks until count notes have started (at most 100000 ticks).
    void playNotes(int count, bool chord = false)
    {
        for (int t = 0; t < 100000 && static_cast<int>(hooks.notes().size()) < count; ++t)
            chord ? tickChord() : tick();
    }
    // The ticks 1..ticks at which a note started.
    std::vector<int> noteTicks(int ticks)
    {
        std::vector<int> out;
        for (int t = 1; t <= ticks; ++t)
        {
            const size_t before = hooks.notes().size();
            tick();
            if (hooks.notes().size() > before)
                out.push_back(t);
        }
        return out;
    }
    int openGates() const
    {
        int n = 0;
        for (uint8_t g : voices.gate)
            n += g;
        return n;
    }
};

// ---- Clock ----

TEST(ArpeggiatorClock, PlaysOneStepPerSixteenthAt120BpmAnd44100Hz)
{
    ArpRig rig;
    // ratio 1: 16 x (120 / 15) / 44100 per tick, a step each 44100 / 128 = 344.53 ticks.
    rig.clock.arpRate = 16.0f * (120.0f / 15.0f) * (1.0f / 44100.0f);
    rig.start({60});
    const std::vector<int> stepTicks = rig.noteTicks(2760);
    // The pending step at tick 1, then step k once k x 344.53 ticks have passed it.
    ASSERT_EQ(stepTicks.size(), 9u);
    EXPECT_EQ(stepTicks[0], 1);
    for (int k = 1; k < 9; ++k)
        EXPECT_NEAR(stepTicks[k], 1.0 + std::ceil(k * 44100.0 / 128.0), 1.0) << k;
}

TEST(ArpeggiatorClock, WaitsForRunningAndTakesTheFirstStepAtOnce)
{
    ArpRig rig;
    rig.running = 0;
    rig.start({60});
    for (int t = 0; t < 50; ++t)
        rig.tick();
    EXPECT_TRUE(rig.hooks.notes().empty());
    EXPECT_EQ(rig.state.arpPhase, -0.125f);
    rig.running = 1;
    rig.tick();
    ASSERT_EQ(rig.hooks.notes().size(), 1u);
    EXPECT_EQ(rig.state.arpStep, 0);
    EXPECT_EQ(rig.state.arpPhase, 0.0f);
}

TEST(ArpeggiatorClock, SwingAlternatesStepLengthsWithTheOvershootCarried)
{
    ArpRig rig;
    rig.clock.arpStepFactors[0] = 1.5f;  // swing 1: 1 + s/2
    rig.clock.arpStepFactors[1] = 0.75f; // (1 + s/2) / (1 + s)
    rig.start({60});
    const std::vector<int> stepTicks = rig.noteTicks(80);
    // Advances 3/32 (index 1) and 3/16 (index 0) per tick; at each flip the carry past the step is
    // scaled from the old factor to the new one. Tick 1 (index 0) reaches -1/8 + 3/16 = 1/16, flips
    // to 1 and carries 1/32; 11 ticks to 34/32, flip to 0 carrying 4/32; 5 ticks to 34/32, flip to 1
    // carrying 1/32 again: steps of 11 and 5 ticks, each pair two plain steps (16 ticks) for good.
    EXPECT_EQ(stepTicks, (std::vector<int>{1, 12, 17, 28, 33, 44, 49, 60, 65, 76}));
}

TEST(ArpeggiatorClock, SwungStepsKeepToThePlainGridForThousandsOfSteps)
{
    // 120 BPM at 44100 Hz: 344.53 ticks per plain step, no whole number. Every second step must stay
    // within a few ticks of the plain grid (each pair lasts two plain steps), also after 2000 steps
    // (about four minutes): the swing carry does not drift. (Carried unscaled, it would be off by
    // about 60 ticks at swing 0.5 and 300 at swing 1 by then; what remains is the tick grid and the
    // single-precision rounding of the phase, swung or not.)
    for (float swing : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        ArpRig rig;
        rig.clock.arpRate = 16.0f * (120.0f / 15.0f) * (1.0f / 44100.0f);
        rig.clock.arpStepFactors[0] = 1.0f + 0.5f * swing;
        rig.clock.arpStepFactors[1] = (1.0f + 0.5f * swing) / (1.0f + swing);
        rig.start({60});
        const double plainTicks = 44100.0 / 128.0;
        int tick = 0, steps = 0, firstTick = -1;
        double worst = 0;
        while (steps < 2000)
        {
            const size_t before = rig.hooks.calls.size();
            rig.tick();
            ++tick;
            if (rig.hooks.calls.size() == before)
                continue;
            if (firstTick < 0)
                firstTick = tick;
            if (steps % 2 == 0)
                worst = std::max(worst, std::fabs(tick - firstTick - steps * plainTicks));
            ++steps;
            rig.hooks.calls.clear();
        }
        EXPECT_LE(worst, 3.0) << "swing " << swing;
    }
}

TEST(ArpeggiatorClock, NumberOfStepsWrapsTheStepIndex)
{
    struct Case
    {
        float noSteps;
        std::vector<int32_t> steps;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 0, 0, 0}}, {3.0f / 31.99f, {0, 1, 2, 3, 0, 1}}, // int(3 + 1) = 4 steps
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpNoStepsParam] = c.noSteps;
        rig.start({60});
        std::vector<int32_t> seen;
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            rig.playNotes(static_cast<int>(k) + 1);
            seen.push_back(rig.state.arpStep);
        }
        EXPECT_EQ(seen, c.steps) << c.noSteps;
    }
}

// ---- Note orders ----

TEST(ArpeggiatorOrder, EachModePlaysItsNoteOrder)
{
    struct Case
    {
        int mode;
        std::vector<int32_t> expected;
    };
    // Keys pressed 64, 60, 67: sorted 60, 64, 67.
    const Case cases[] = {
        {0, {64, 60, 67, 64, 60}},     // Up: n mod N on the arrival list
        {1, {67, 60, 64, 67, 60}},     // Down
        {2, {60, 67, 60, 64, 60, 67}}, // Up/Down: indices 1, 2, 1, 0, 1, 2
        {3, {60, 64, 60, 67, 60, 64}}, // Down/Up: bounce 1, 2, 1, 0, 1 from the top: 1, 0, 1, 2, 1, 0
        {5, {60, 64, 67, 60, 64}},     // Ordered
        {6, {67, 64, 60, 67, 64}},     // Rev. Ordered
        {7, {64, 67, 64, 60, 64, 67}}, // Ordered Up/Down
        {8, {64, 60, 64, 67, 64, 60}}, // Ordered Down/Up
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpModeParam] = modeValue(c.mode);
        rig.start({64, 60, 67});
        rig.playNotes(static_cast<int>(c.expected.size()));
        EXPECT_EQ(rig.hooks.notes(), c.expected) << "mode " << c.mode;
        EXPECT_EQ(rig.state.arpMode, c.mode);
    }
}

TEST(ArpeggiatorOrder, SingleNotePlaysIndexZeroInEveryOrder)
{
    for (int mode = 0; mode <= 8; ++mode)
    {
        ArpRig rig;
        rig.params[kArpModeParam] = modeValue(mode);
        rig.start({62});
        rig.playNotes(4);
        EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{62, 62, 62, 62})) << mode;
    }
}

TEST(ArpeggiatorOrder, RandomTakesOneMaskedDrawPerNote)
{
    ArpRig rig;
    rig.params[kArpModeParam] = modeValue(4);
    // int(2.99 x d / 32767): 0 -> 0, 32767 -> 2, 16384 -> 1 (1.495), 10922 -> 0 (0.9966); the fifth
    // draw has bits above 0x7FFF, which are masked off (32767 -> 2).
    rig.hooks.draws = {0, 32767, 16384, 10922, 0x18000 | 32767};
    rig.start({64, 60, 67});
    rig.playNotes(5);
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{64, 67, 60, 64, 67}));
    EXPECT_EQ(rig.hooks.count(Call::Draw), 5);
    // The draw comes before the note start.
    EXPECT_EQ(rig.hooks.calls.front().call, Call::Draw);
}

TEST(ArpeggiatorOrder, RandomMovesTheOctaveOnIndexZero)
{
    ArpRig rig;
    rig.params[kArpModeParam] = modeValue(4);
    rig.params[kArpOctavesParam] = 0.3f; // int(1.197) = 1: two octaves
    rig.hooks.draws = {32767, 0, 32767, 0};
    rig.start({60, 64});
    rig.playNotes(4);
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{64, 72, 76, 60}));
}

TEST(ArpeggiatorOrder, CounterStillZeroAtRestartStartsOneNoteLater)
{
    ArpRig rig;
    rig.setNotes({64, 60, 67});
    rig.restart(); // no running tick found the list empty: arpNoteCounter is still 0
    rig.playNotes(3);
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{60, 67, 64}));
}

TEST(ArpeggiatorOrder, BounceBringsAnIndexPastTheEndBackToTheLastNote)
{
    ArpRig rig;
    rig.params[kArpModeParam] = modeValue(2);
    rig.start({60, 62, 64, 65});
    rig.state.arpMode = 2;
    rig.state.arpNoteIndex = 3;
    rig.state.arpDirection = 1;
    rig.setNotes({60, 62, 64}); // one note released: index 3 lies past the end
    rig.playNotes(1);
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{62}));
    EXPECT_EQ(rig.state.arpNoteIndex, 1);
    EXPECT_EQ(rig.state.arpDirection, -1);
}

TEST(ArpeggiatorOrder, ModeChangeRestartsTheIndex)
{
    ArpRig rig;
    rig.start({64, 60, 67});
    rig.playNotes(2); // Up: 64, 60
    rig.params[kArpModeParam] = modeValue(7);
    rig.playNotes(5);
    // Ordered Up/Down from index 0: the next note is index 1 of the sorted list.
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{64, 60, 64, 67, 64}));
}

TEST(ArpeggiatorOrder, ModesAboveChordKeepTheIndexBoundedToTheList)
{
    struct Case
    {
        int32_t storedIndex;
        std::vector<float> notes;
        int32_t expected;
    };
    const Case cases[] = {
        {-1, {64, 60, 67}, 60}, // right after a restart
        {5, {64, 60}, 64},      // past the end after notes left: the last sorted note
        {1, {64, 60, 67}, 64},  // kept as it is
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpModeParam] = modeValue(12);
        rig.start(c.notes);
        rig.state.arpMode = 12; // no mode change at the step
        rig.state.arpNoteIndex = c.storedIndex;
        rig.playNotes(2);
        EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{c.expected, c.expected})) << c.storedIndex;
    }
}

TEST(ArpeggiatorOrder, ChordValueInTheArpTickPlaysTheLowestNote)
{
    ArpRig rig;
    rig.start({64, 60, 67});
    rig.playNotes(1);
    rig.params[kArpModeParam] = modeValue(9);
    rig.playNotes(4);
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{64, 60, 60, 60}));
}

// ---- Octaves ----

TEST(ArpeggiatorOctave, OctaveMovesOnBeforeIndexZeroPlays)
{
    struct Case
    {
        float octaves;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0.0f, {60, 64, 60, 64}},
        {0.3f, {72, 76, 60, 64, 72, 76}},          // 2 octaves
        {1.0f, {72, 76, 84, 88, 96, 100, 60, 64}}, // 4 octaves
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpOctavesParam] = c.octaves;
        rig.start({60, 64});
        rig.playNotes(static_cast<int>(c.expected.size()));
        EXPECT_EQ(rig.hooks.notes(), c.expected) << c.octaves;
    }
}

// ---- Steps: length, rests, ties ----

TEST(ArpeggiatorSteps, HalfLengthClosesTheGatesAndMovesTheVoiceOnPerTick)
{
    ArpRig rig;
    rig.params[kArpLengthParam] = 0.5f;
    rig.start({60});
    rig.tick(); // tick 1: the note on voice 1, phase 0
    EXPECT_EQ(rig.voices.gate[1], 1);
    for (int t = 2; t <= 5; ++t) // phase 0.125 .. 0.5, not past the length
    {
        rig.tick();
        EXPECT_EQ(rig.voices.gate[1], 1) << t;
    }
    for (int t = 6; t <= 8; ++t) // 0.625 .. 0.875
    {
        rig.tick();
        EXPECT_EQ(rig.openGates(), 0) << t;
        EXPECT_EQ(rig.voices.lastVoice, t - 4) << t;
    }
    rig.tick(); // tick 9: phase 1, the next note on the voice after lastVoice 4
    EXPECT_EQ(rig.hooks.startedVoices(), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(rig.voices.gate[5], 1);
}

TEST(ArpeggiatorSteps, LengthLaneDecidesBelowOnePercent)
{
    ArpRig rig;
    rig.params[kArpLengthParam] = 0.005f;
    rig.params[kArpLengthLaneBase + 0] = 0.25f;
    rig.params[kArpLengthLaneBase + 1] = 1.0f;
    rig.start({60});
    rig.tick(); // step 0
    rig.tick();
    rig.tick(); // phase 0.25
    EXPECT_EQ(rig.openGates(), 1);
    rig.tick(); // 0.375 > 0.25
    EXPECT_EQ(rig.openGates(), 0);
    rig.playNotes(2); // step 1, "Len" 1: never closed by the length
    for (int t = 0; t < 7; ++t)
    {
        rig.tick();
        EXPECT_EQ(rig.openGates(), 1) << t;
    }
}

TEST(ArpeggiatorSteps, StepWithoutRetriggerTiesAndKeepsTheSwing)
{
    ArpRig rig;
    rig.params[kArpRetriggerLaneBase + 1] = 0.75f; // not above 0.75
    rig.start({60, 64});
    rig.playNotes(1);
    const int32_t swing = rig.state.arpSwingPhase;
    for (int t = 0; t < 8; ++t)
        rig.tick(); // step 1
    EXPECT_EQ(rig.state.arpStep, 1);
    EXPECT_EQ(rig.hooks.notes().size(), 1u);
    EXPECT_EQ(rig.voices.gate[1], 1);
    EXPECT_EQ(rig.state.arpSwingPhase, swing);
    rig.playNotes(2);
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{60, 64}));
}

TEST(ArpeggiatorSteps, RestSilencesFlipsTheSwingAndKeepsTheCounter)
{
    struct Case
    {
        float rest;
        float retrigger;
        bool gatesClosed;
        bool swingFlips;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true, true},
        {1.0f, 0.0f, true, false},
        {0.5f, 1.0f, false, true}, // 0.5: no gate clear, but no note either
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpRestLaneBase + 1] = c.rest;
        rig.params[kArpRetriggerLaneBase + 1] = c.retrigger;
        rig.start({60, 64});
        rig.playNotes(1);
        const int32_t swing = rig.state.arpSwingPhase;
        const int32_t counter = rig.state.arpNoteCounter;
        for (int t = 0; t < 8; ++t)
            rig.tick();
        EXPECT_EQ(rig.state.arpStep, 1);
        EXPECT_EQ(rig.hooks.notes().size(), 1u) << c.rest;
        EXPECT_EQ(rig.openGates() == 0, c.gatesClosed) << c.rest;
        EXPECT_EQ(rig.state.arpSwingPhase != swing, c.swingFlips) << c.rest;
        EXPECT_EQ(rig.state.arpNoteCounter, counter);
        rig.playNotes(2);
        EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{60, 64})) << c.rest;
    }
}

// ---- Note start ----

TEST(ArpeggiatorNoteStart, VoicesRunOverZeroToSevenReleasingThePrevious)
{
    ArpRig rig;
    rig.start({60});
    rig.playNotes(10);
    EXPECT_EQ(rig.hooks.startedVoices(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));
    EXPECT_EQ(rig.openGates(), 1);
    EXPECT_EQ(rig.voices.gate[2], 1);
    EXPECT_EQ(rig.voices.lastVoice, 2);
    EXPECT_EQ(rig.voices.lastGatedVoice, 2);
}

TEST(ArpeggiatorNoteStart, HooksRunInOrderWithTheNoteSet)
{
    ArpRig rig;
    rig.start({60});
    rig.playNotes(1);
    const std::vector<Call> order = {Call::Reset,  Call::Update,    Call::ArpSetUp,
                                     Call::Matrix, Call::EnvSpeeds, Call::Lfos};
    ASSERT_EQ(rig.hooks.calls.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(rig.hooks.calls[i].call, order[i]) << i;
        if (order[i] != Call::Update)
        {
            EXPECT_EQ(rig.hooks.calls[i].voice, 1);
        }
    }
    EXPECT_EQ(rig.hooks.calls[0].note, 60);
    EXPECT_EQ(rig.hooks.calls[0].lastGated, 0); // set just before the set-up
    EXPECT_EQ(rig.hooks.calls[2].lastGated, 1);
}

TEST(ArpeggiatorNoteStart, TuneVelocityAndFreeLanesShapeTheNote)
{
    struct Case
    {
        float tune;
        float mix;
        float velLane;
        float curve;
        float depth;
        float free;
        int32_t key;
        float curved;
    };
    // key = int(note - 36 + 72.99 tune); x = (m kv + (1 - m) 127 vel) / 127, curve x^(2^(3 - 6 p101)).
    const Case cases[] = {
        {0.5f, 1.0f, 0.2f, 0.5f, 1.0f, 0.5f, 60, 100.0f / 127.0f},
        {0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 24, 0.5f},
        {1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 96, std::pow(50.0f / 127.0f, 8.0f)},
        {0.75f, 0.0f, 1.0f, 1.0f, 0.25f, 0.25f, 78, 1.0f}, // 60 - 36 + 54.7425
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpTuneLaneBase] = c.tune;
        rig.params[kVelKeyArpMixParam] = c.mix;
        rig.params[kArpVelocityLaneBase] = c.velLane;
        rig.params[kVelocityCurveParam] = c.curve;
        rig.params[kVelocityParam] = c.depth;
        rig.params[kArpFreeLaneBase] = c.free;
        rig.start({60}, {100});
        rig.playNotes(1);
        const VoiceState& v = rig.voices;
        EXPECT_EQ(v.voiceNote[1], c.key);
        EXPECT_FLOAT_EQ(v.voicePitch[1], (static_cast<float>(c.key) - 57.0f) / 12.0f);
        EXPECT_NEAR(v.velocityCurveValue[1], c.curved, 1e-6f);
        EXPECT_NEAR(v.velocityVolume[1], (1.0f - c.depth) + c.depth * c.curved, 1e-6f);
        EXPECT_NEAR(rig.modulation.modSourceExp[1][kModSourceVelocity], c.curved, 1e-6f);
        EXPECT_NEAR(rig.modulation.modSourceLin[1][kModSourceVelocity], c.curved, 1e-6f);
        EXPECT_FLOAT_EQ(rig.modulation.modSourceExp[1][kModSourceNote], static_cast<float>(c.key) / 127.0f);
        for (int u = 0; u < kMaxVoices; ++u)
        {
            EXPECT_FLOAT_EQ(rig.modulation.modSourceExp[u][kModSourceArpFree], 2.0f * c.free - 1.0f) << u;
            EXPECT_FLOAT_EQ(rig.modulation.modSourceLin[u][kModSourceArpFree], 2.0f * c.free - 1.0f) << u;
        }
    }
}

TEST(ArpeggiatorNoteStart, GlideFromThePreviousNoteWithAndWithoutSlide)
{
    struct Case
    {
        float slideSwitch;
        float slide;
        float ticks;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 1.0f},   // "S" off: within one update
        {0.75f, 0.5f, 64.0f}, // 2^(12 x 0.5)
        {1.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, 4096.0f},
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpSlideParam] = c.slide;
        rig.params[kArpSlideLaneBase + 1] = c.slideSwitch;
        rig.start({60, 72});
        rig.playNotes(1);
        // The first note since the program was set starts at its own pitch.
        const float first = (60.0f - 57.0f) / 12.0f;
        EXPECT_EQ(rig.voices.glideRate[1], 0.0f);
        EXPECT_EQ(rig.voices.glideDirection[1], 0.0f);
        EXPECT_EQ(rig.voices.glidePitch[1], first);
        rig.playNotes(2);
        const float second = (72.0f - 57.0f) / 12.0f;
        EXPECT_FLOAT_EQ(rig.voices.glideRate[2], (second - first) / c.ticks) << c.ticks;
        EXPECT_EQ(rig.voices.glideDirection[2], 1.0f);
        EXPECT_EQ(rig.voices.glidePitch[2], first);
        EXPECT_EQ(rig.voices.lastPitch, second);
    }
}

// ---- Latch and empty list ----

TEST(ArpeggiatorLatch, SwitchingEmptiesTheListAndSilencesUntilTheNextRestart)
{
    for (float latch : {1.0f, 0.5f})
    {
        ArpRig rig;
        rig.start({60, 64});
        rig.playNotes(1);
        rig.params[kArpLatchParam] = latch;
        rig.tick();
        EXPECT_EQ(rig.voices.arp.arpNoteCount, 0);
        EXPECT_EQ(rig.openGates(), 0);
        EXPECT_EQ(rig.state.arpLatchOn, 1);
        EXPECT_EQ(rig.state.arpNoteCounter, -1);
        for (int t = 0; t < 40; ++t)
            rig.tick();
        EXPECT_EQ(rig.hooks.notes().size(), 1u);
        rig.setNotes({67});
        rig.restart();
        rig.playNotes(2);
        EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{60, 67}));
    }
}

TEST(ArpeggiatorLatch, LatchChangeWhileStoppedResetsThePhase)
{
    ArpRig rig;
    rig.running = 0;
    rig.state.arpPhase = 0.4f;
    rig.params[kArpLatchParam] = 1.0f;
    rig.voices.gate[9] = 1;
    rig.tick();
    EXPECT_EQ(rig.state.arpPhase, -0.125f);
    EXPECT_EQ(rig.voices.gate[9], 0);
    rig.tick(); // no change: nothing more
    EXPECT_EQ(rig.state.arpPhase, -0.125f);
}

TEST(ArpeggiatorLatch, EmptyListReleasesOnlyTheLastVoice)
{
    ArpRig rig;
    rig.start({60});
    rig.playNotes(1);
    rig.voices.gate[12] = 1; // not the arpeggiator's
    rig.voices.arp.arpNoteCount = 0;
    rig.tick();
    EXPECT_EQ(rig.voices.gate[1], 0);
    EXPECT_EQ(rig.voices.gate[12], 1);
    EXPECT_EQ(rig.state.arpNoteCounter, -1);
}

// ---- Chord mode ----

TEST(ArpeggiatorChord, TenKeysStartVoicesInTurnOverZeroToSeven)
{
    ArpRig rig;
    std::vector<float> notes;
    for (int j = 0; j < 10; ++j)
        notes.push_back(static_cast<float>(50 + j));
    rig.start(notes);
    rig.voices.lastVoice = 5;
    rig.playNotes(10, true);
    EXPECT_EQ(rig.hooks.startedVoices(), (std::vector<int32_t>{6, 7, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rig.openGates(), 8);
    for (int v = 8; v < kMaxVoices; ++v)
        EXPECT_EQ(rig.voices.gate[v], 0) << v;
    // The ninth and tenth entries took voices 6 and 7 over from the first two.
    EXPECT_EQ(rig.voices.voiceNote[6], 58);
    EXPECT_EQ(rig.voices.voiceNote[7], 59);
    EXPECT_EQ(rig.voices.voiceNote[0], 52);
    EXPECT_EQ(rig.voices.lastVoice, 7);
}

TEST(ArpeggiatorChord, OctaveCycleRunsFromTheFirstChord)
{
    struct Case
    {
        float octaves;
        std::vector<int32_t> expected; // first note of each chord
    };
    const Case cases[] = {
        {0.0f, {60, 60, 60}},
        {0.3f, {72, 60, 72, 60}},
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpOctavesParam] = c.octaves;
        rig.start({60, 67});
        rig.playNotes(2 * static_cast<int>(c.expected.size()), true);
        const std::vector<int32_t> notes = rig.hooks.notes();
        for (size_t k = 0; k < c.expected.size(); ++k)
        {
            EXPECT_EQ(notes[2 * k], c.expected[k]) << k;
            EXPECT_EQ(notes[2 * k + 1], c.expected[k] + 7) << k;
        }
    }
}

TEST(ArpeggiatorChord, TuneLaneTransposesTheChord)
{
    struct Case
    {
        float tune;
        int32_t key;
    };
    const Case cases[] = {{0.5f, 60}, {0.0f, 24}, {1.0f, 96}};
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.params[kArpTuneLaneBase] = c.tune;
        rig.start({60});
        rig.playNotes(1, true);
        EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{c.key})) << c.tune;
    }
}

TEST(ArpeggiatorChord, EveryStepFlipsTheSwingAndOnlyTriggerStepsStartChords)
{
    ArpRig rig;
    rig.params[kArpOctavesParam] = 0.3f;
    rig.params[kArpRetriggerLaneBase + 1] = 0.75f; // step 1 ties
    rig.params[kArpRestLaneBase + 2] = 1.0f;       // step 2 rests, "R" on
    rig.start({60, 64});
    rig.tickChord(); // step 0
    EXPECT_EQ(rig.state.arpSwingPhase, 1);
    EXPECT_EQ(rig.state.arpOctave, 1);
    EXPECT_EQ(rig.openGates(), 2);
    for (int t = 0; t < 8; ++t)
        rig.tickChord(); // step 1: no chord, the octave stays
    EXPECT_EQ(rig.state.arpStep, 1);
    EXPECT_EQ(rig.state.arpSwingPhase, 0);
    EXPECT_EQ(rig.state.arpOctave, 1);
    EXPECT_EQ(rig.openGates(), 2);
    EXPECT_EQ(rig.hooks.notes().size(), 2u);
    for (int t = 0; t < 8; ++t)
        rig.tickChord(); // step 2: rest
    EXPECT_EQ(rig.state.arpStep, 2);
    EXPECT_EQ(rig.state.arpSwingPhase, 1);
    EXPECT_EQ(rig.openGates(), 0);
    EXPECT_EQ(rig.hooks.notes().size(), 2u);
    rig.playNotes(4, true); // step 3: the octave moves on to 0
    EXPECT_EQ(rig.hooks.notes(), (std::vector<int32_t>{72, 76, 60, 64}));
}

TEST(ArpeggiatorChord, LengthAndEmptyListCloseAllGatesAndKeepTheVoice)
{
    ArpRig rig;
    rig.params[kArpLengthParam] = 0.5f;
    rig.start({60, 64});
    rig.tickChord();
    EXPECT_EQ(rig.openGates(), 2);
    for (int t = 2; t <= 5; ++t)
        rig.tickChord();
    EXPECT_EQ(rig.openGates(), 2);
    rig.tickChord(); // 0.625
    EXPECT_EQ(rig.openGates(), 0);
    EXPECT_EQ(rig.voices.lastVoice, 2);
    rig.voices.gate[13] = 1;
    rig.voices.arp.arpNoteCount = 0;
    rig.tickChord();
    EXPECT_EQ(rig.openGates(), 0);
}

TEST(ArpeggiatorChord, NotesGlideAtOneOctavePerUpdateFromTheNoteBefore)
{
    ArpRig rig;
    rig.start({60, 36, 36});
    rig.playNotes(3, true);
    const VoiceState& v = rig.voices;
    const float p60 = 3.0f / 12.0f;
    const float p36 = -21.0f / 12.0f; // note 36, two octaves down: still one octave per update
    EXPECT_EQ(v.glideRate[1], 0.0f);  // the first note since the program was set
    EXPECT_EQ(v.glidePitch[1], p60);
    EXPECT_EQ(v.glideRate[2], -1.0f);
    EXPECT_EQ(v.glideDirection[2], -1.0f);
    EXPECT_EQ(v.glidePitch[2], p60);
    EXPECT_EQ(v.glideRate[3], 0.0f);
    EXPECT_EQ(v.glidePitch[3], p36);
    EXPECT_EQ(v.lastPitch, p36);
}

TEST(ArpeggiatorChord, EachVoiceGetsItsVelocityAndTheHooksInOrder)
{
    ArpRig rig;
    rig.params[kVelKeyArpMixParam] = 0.5f;
    rig.params[kArpVelocityLaneBase] = 0.5f;
    rig.params[kVelocityParam] = 0.5f;
    rig.start({60, 64}, {27, 127});
    rig.playNotes(2, true);
    // x = (0.5 kv + 0.5 x 127 x 0.5) / 127.
    const float x1 = (0.5f * 27.0f + 0.5f * 63.5f) / 127.0f;
    const float x2 = (0.5f * 127.0f + 0.5f * 63.5f) / 127.0f;
    EXPECT_NEAR(rig.voices.velocityCurveValue[1], x1, 1e-6f);
    EXPECT_NEAR(rig.voices.velocityCurveValue[2], x2, 1e-6f);
    EXPECT_NEAR(rig.voices.velocityVolume[2], 0.5f + 0.5f * x2, 1e-6f);
    EXPECT_NEAR(rig.modulation.modSourceLin[2][kModSourceVelocity], x2, 1e-6f);
    const std::vector<Call> perVoice = {Call::Reset,  Call::Update,    Call::ChordSetUp,
                                        Call::Matrix, Call::EnvSpeeds, Call::Lfos};
    ASSERT_EQ(rig.hooks.calls.size(), 2 * perVoice.size());
    for (size_t i = 0; i < rig.hooks.calls.size(); ++i)
        EXPECT_EQ(rig.hooks.calls[i].call, perVoice[i % perVoice.size()]) << i;
    EXPECT_EQ(rig.hooks.calls[6].voice, 2);
    EXPECT_EQ(rig.voices.lastGatedVoice, 0); // the chord leaves it alone
}

// ---- Restart and program ----

TEST(ArpeggiatorLifecycle, RestartAndProgramResetSetTheClock)
{
    ArpeggiatorState state;
    state.arpNoteCounter = 7;
    state.arpSwingPhase = 1;
    state.arpBounceCounter = 2;
    state.arpMode = 3;
    state.arpOctave = 2;
    state.arpNoteIndex = 4;
    state.arpDirection = -1;
    restartArpeggiator(state, 0.25f);
    EXPECT_EQ(state.arpPhase, -0.25f);
    EXPECT_EQ(state.arpStepCounter, -1);
    EXPECT_EQ(state.arpStepPending, 1);
    EXPECT_EQ(state.arpOctave, 0);
    EXPECT_EQ(state.arpNoteIndex, -1);
    EXPECT_EQ(state.arpDirection, 1);
    EXPECT_EQ(state.arpNoteCounter, 7);
    EXPECT_EQ(state.arpSwingPhase, 1);
    EXPECT_EQ(state.arpBounceCounter, 2);
    EXPECT_EQ(state.arpMode, 3);
    resetArpeggiatorForProgram(state);
    EXPECT_EQ(state.arpNoteCounter, 0);
    EXPECT_EQ(state.arpSwingPhase, 0);
}
} // namespace
