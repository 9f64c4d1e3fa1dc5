/*
 * Checks how note-on and note-off calls choose voices, set up glides, shape velocity and call the
 * hooks in each play mode. A typical test builds a NoteRig, sets parameters and sometimes stored
 * state, calls on or off, then compares the VoiceState and the recorded hook calls with results
 * worked out here. Parameters and stored state are separate inputs: a parameter takes effect when
 * a note call reads it, while the stored mode, count, gates and last voice carry over from earlier
 * calls. Tests that write the state directly do so to start from a chosen history.
 */
#include "engine/Notes.h"
#include "tests/engine/NoteRig.h"

#include "params/OptionLists.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace notetest;

namespace
{
// Loops over this list check rules that hold whatever the play mode. A mode added to the enum
// stays untested by them until it is listed here.
constexpr PlayMode kAllModes[] = {PlayMode::Poly, PlayMode::Mono, PlayMode::Legato, PlayMode::Sequencer,
                                  PlayMode::Arpeggiator};

// Sets the mode both as a parameter and as the stored mode, as if a note in that mode had already
// been handled. The stored one matters because the next note-on reads it to decide the voice
// count. The rig stays on the heap because its hooks hold a reference to its own state, which a
// moved or copied rig would leave pointing at the old object.
std::unique_ptr<NoteRig> rigIn(PlayMode mode)
{
    auto rig = std::make_unique<NoteRig>();
    rig->setPlayMode(mode);
    rig->state.playMode = static_cast<int32_t>(mode);
    return rig;
}

// A rig in mode whose next note finds voices voices in use (no lowering), the given voices gated
// and lastVoice stored.
std::unique_ptr<NoteRig> rigWith(PlayMode mode, int voices, std::initializer_list<int> gated, int lastVoice)
{
    auto rig = rigIn(mode);
    rig->useVoices(voices);
    // Gates are written directly instead of by playing notes, so the hook records stay empty and a
    // test sees only the calls its own note makes.
    rig->gateVoices(gated);
    rig->state.lastVoice = lastVoice;
    return rig;
}
} // namespace

// The enumerator values double as indices into the source list, so reordering either side would
// send note values to a different modulation source.
TEST(NoteSources, CodesNameTheSourcesTheNoteHandlingWrites)
{
    EXPECT_STREQ(kModSourceTexts[static_cast<int>(NoteModSource::Velocity)], "Velocity");
    EXPECT_STREQ(kModSourceTexts[static_cast<int>(NoteModSource::RelVelocity)], "Rel. Velocity");
    EXPECT_STREQ(kModSourceTexts[static_cast<int>(NoteModSource::Note)], "Note");
}

TEST(NoteState, StartsAsAfterConstruction)
{
    VoiceState s;
    EXPECT_EQ(s.voiceCount, 7);
    EXPECT_EQ(s.lastVoice, 0);
    // Pitches are octaves from note 57, so notes 0 to 127 span about -4.75 to 5.83. A value of -10
    // therefore cannot be mistaken for the pitch of a played note.
    EXPECT_EQ(s.lastPitch, -10.0f);
    // Despite its name this is the index of the newest held note, so -1 means an empty list and 0
    // means one note.
    EXPECT_EQ(s.legato.heldNoteCount, -1);
    for (int i = 0; i < kMaxHeldNotes; ++i)
        ASSERT_EQ(s.legato.heldNotes[i], -1) << i;
    EXPECT_EQ(s.arp.arpNoteCount, 0);
    for (int v = 0; v < kLanes; ++v)
        ASSERT_EQ(s.gate[v], 0) << v;
}

// The search begins at (last voice + 1) mod voices and goes round once. The first ungated voice
// wins; if all are gated, the voice where the search began is stolen.
TEST(NoteOn, PolyTakesTheFirstUngatedVoiceAfterTheLastOneAllocated)
{
    struct Case
    {
        int voices;
        // The array behind this list lives as long as the cases table, because it is bound during
        // aggregate initialization. Assigning a new braced list to the member later would leave it
        // dangling.
        std::initializer_list<int> gated;
        int lastVoice;
        int expected;
    };
    // First row traced: last voice 1 of 4 starts the search at 2; 2 and 3 are gated, so it wraps
    // to 0, which is free. In the second row voice 0 is gated too, so the starting voice 2 is
    // taken.
    const Case cases[] = {
        {4, {1, 2, 3}, 1, 0},                                                // skips the gated voices
        {4, {0, 1, 2, 3}, 1, 2},                                             // all gated: the next is stolen
        {4, {}, 3, 0},                                                       // wraps at the voice count
        {16, {}, 0, 1},                                                      // never the last voice again
        {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 15, 0}, // all 16 gated
        {7, {1, 2}, 0, 3},
        {1, {}, 0, 0},
        {1, {0}, 0, 0},
        {4, {}, 9, 2}, // a last voice beyond the count: (9 + 1) mod 4
    };
    for (const Case& c : cases)
    {
        auto rig = rigWith(PlayMode::Poly, c.voices, c.gated, c.lastVoice);
        rig->on(60);
        const std::string where =
            "voices " + std::to_string(c.voices) + " last " + std::to_string(c.lastVoice);
        EXPECT_EQ(rig->state.lastVoice, c.expected) << where;
        EXPECT_EQ(rig->state.gate[c.expected], 1) << where;
        EXPECT_EQ(rig->state.voiceNote[c.expected], 60) << where;
        EXPECT_EQ(rig->hooks.resetVoices(), std::vector<int>{c.expected}) << where;
        // The count excludes the note just started, so it equals the number of gates set up, even
        // when the note steals one of them.
        EXPECT_EQ(rig->state.gatedVoiceCount, static_cast<int>(c.gated.size())) << where;
    }
}

TEST(NoteOn, PolyNotesRunThroughEveryVoiceBeforeStealing)
{
    auto rig = rigIn(PlayMode::Poly);
    rig->useVoices(16);
    for (int i = 0; i < 16; ++i)
        rig->on(40 + i);
    std::vector<int> all;
    for (int v = 0; v < 16; ++v)
        all.push_back(v);
    EXPECT_EQ(rig->gatedVoices(), all);
    // The last voice starts at 0, so the first note goes to voice 1 and voice 0 is reached last.
    // The check above lists gates by index; this one shows the order of allocation.
    EXPECT_EQ(rig->hooks.resetVoices(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
    // The 17th note steals the voice after the last allocated (voice 0): voice 1, playing note 40.
    rig->on(90);
    EXPECT_EQ(rig->state.lastVoice, 1);
    EXPECT_EQ(rig->state.voiceNote[1], 90);
    // All 16 were gated when the count was taken, and a stolen voice stays gated, so stealing does
    // not change it.
    EXPECT_EQ(rig->state.gatedVoiceCount, 16);
}

// The glide time is T = 2^(12 p) ticks: 1 tick at 0, 8 at 0.25 and 64 at 0.5. The rate modes move
// 1/T octave per tick with the sign of the interval; the time modes move interval/T per tick. The
// first note is still held when the second arrives, so the held modes glide here just as the
// constant ones do.
TEST(NoteOn, GlideSetUpFollowsThePortMode)
{
    struct Case
    {
        PortMode mode;
        float portTime;
        int from;
        int to;
        float rate;      // expected glideRate of the second note
        float direction; // expected glideDirection
    };
    const float kKept = 0.3f; // the rate "Off" leaves in place
    // The sixth row, 69 to 45, is two octaves down in 64 ticks: -2 / 64 = -0.03125 per tick. Equal
    // notes give rate 0 and direction 0. "Off" leaves the rate alone but still stores the
    // direction and the starting pitch.
    const Case cases[] = {
        {PortMode::ConstRate, 0.0f, 60, 72, 1.0f, 1.0f}, // one octave per tick
        {PortMode::ConstRate, 0.25f, 72, 60, -1.0f / 8.0f, -1.0f},
        {PortMode::HeldRate, 0.5f, 60, 61, 1.0f / 64.0f, 1.0f},
        {PortMode::HeldRate, 0.25f, 64, 64, 0.0f, 0.0f},
        {PortMode::ConstTime, 0.25f, 60, 64, (pitchOf(64) - pitchOf(60)) / 8.0f, 1.0f},
        {PortMode::HeldTime, 0.5f, 69, 45, (pitchOf(45) - pitchOf(69)) / 64.0f, -1.0f},
        {PortMode::ConstTime, 0.0f, 48, 50, pitchOf(50) - pitchOf(48), 1.0f},
        {PortMode::Off, 0.5f, 60, 72, kKept, 1.0f},
    };
    for (const Case& c : cases)
    {
        auto rig = rigIn(PlayMode::Poly);
        rig->setPortMode(c.mode);
        rig->params[kPortTimeParam] = c.portTime;
        // A value that no other row expects is put in every voice first, so a rate that was not
        // written shows up as a mismatch, and in the "Off" row as the expected result.
        for (float& rate : rig->state.glideRate)
            rate = kKept;
        const std::string where = "mode " + std::to_string(static_cast<int>(c.mode)) + " " +
                                  std::to_string(c.from) + " -> " + std::to_string(c.to);
        rig->on(c.from);
        const int first = rig->state.lastVoice;
        // The first note after construction starts at its own pitch.
        EXPECT_EQ(rig->state.glidePitch[first], pitchOf(c.from)) << where;
        EXPECT_EQ(rig->state.lastPitch, pitchOf(c.from)) << where;
        rig->on(c.to);
        const int second = rig->state.lastVoice;
        // The two notes must use different voices, or the checks below would not show that the
        // starting pitch came across from the previous note.
        ASSERT_NE(first, second) << where;
        EXPECT_EQ(rig->state.portMode, static_cast<int32_t>(c.mode)) << where;
        EXPECT_EQ(rig->state.voicePitch[second], pitchOf(c.to)) << where;
        EXPECT_EQ(rig->state.glidePitch[second], pitchOf(c.from)) << where;
        EXPECT_FLOAT_EQ(rig->state.glideRate[second], c.rate) << where;
        EXPECT_EQ(rig->state.glideDirection[second], c.direction) << where;
        EXPECT_EQ(rig->state.lastPitch, pitchOf(c.to)) << where;
    }
}

// Notes 50 and 77 are 27 semitones, or 2.25 octaves, apart. At 0.25 the rate is 2.25 / 8 =
// 0.28125, and 8 ticks of it give back 2.25; the product must match for the other times too.
TEST(NoteOn, ConstTimeGlideCoversTheDistanceInTheGlideTime)
{
    for (float portTime : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f})
    {
        auto rig = rigIn(PlayMode::Poly);
        rig->setPortMode(PortMode::ConstTime);
        rig->params[kPortTimeParam] = portTime;
        rig->on(50);
        rig->on(77);
        const int v = rig->state.lastVoice;
        const float ticks = glideTicksOf(portTime);
        EXPECT_NEAR(rig->state.glideRate[v] * ticks, pitchOf(77) - pitchOf(50), 1e-5f) << portTime;
    }
}

TEST(NoteOn, AfterAProgramChangeTheFirstNoteStartsAtItsOwnPitch)
{
    auto rig = rigIn(PlayMode::Poly);
    rig->setPortMode(PortMode::ConstTime);
    rig->params[kPortTimeParam] = 0.25f;
    rig->on(60);
    rig->on(72);
    // Without this call the next note would glide from note 72: two octaves down in 8 ticks, a
    // rate of -0.25. Clearing the last pitch makes it start on its own pitch with nothing left to
    // glide.
    clearNotesForProgramChange(rig->state);
    rig->on(48);
    const int v = rig->state.lastVoice;
    EXPECT_EQ(rig->state.glidePitch[v], pitchOf(48));
    EXPECT_EQ(rig->state.glideRate[v], 0.0f);
    EXPECT_EQ(rig->state.glideDirection[v], 0.0f);
}

TEST(NoteOn, GatedVoiceCountIsTakenBeforeTheNoteAndEffectLfosRestartAfterSilence)
{
    auto rig = rigIn(PlayMode::Poly);
    struct Step
    {
        bool on;
        int note;
        int gatedCount; // after a note on
        bool fxLfoReset;
    };
    // Note 70 arrives with 64 and 67 still held, so it counts 2 and leaves the effect LFOs
    // running. Note 72 arrives after the last release, counts 0 and restarts them. The last two
    // fields of the note-off rows are never read.
    const Step steps[] = {{true, 60, 0, true},   {true, 64, 1, false},  {true, 67, 2, false},
                          {false, 60, 0, false}, {true, 70, 2, false},  {false, 64, 0, false},
                          {false, 67, 0, false}, {false, 70, 0, false}, {true, 72, 0, true}};
    for (const Step& s : steps)
    {
        // The hook records accumulate over all the steps, so each note is judged by the difference
        // it makes and not by the total.
        const int resetsBefore = rig->hooks.count(Call::ResetFxLfo);
        if (!s.on)
        {
            rig->off(s.note);
            continue;
        }
        rig->on(s.note);
        EXPECT_EQ(rig->state.gatedVoiceCount, s.gatedCount) << s.note;
        EXPECT_EQ(rig->hooks.count(Call::ResetFxLfo) - resetsBefore, s.fxLfoReset ? 1 : 0) << s.note;
    }
}

TEST(NoteOn, EveryModeStopsTheSequencerFirstAndUpdatesTheEngineBeforeAnyVoiceStarts)
{
    for (PlayMode mode : kAllModes)
    {
        auto rig = rigIn(PlayMode::Poly);
        // The stored mode is Poly and only the parameter moves to the tested mode, so the later
        // check on playMode shows that the note-on itself stored it.
        rig->setPlayMode(mode);
        rig->on(62, 90);
        const auto& records = rig->hooks.records;
        const std::string where = "mode " + std::to_string(static_cast<int>(mode));
        ASSERT_FALSE(records.empty()) << where;
        EXPECT_EQ(records.front().call, Call::StopSequencer) << where;
        EXPECT_EQ(rig->hooks.count(Call::UpdateEngine), 1) << where;
        EXPECT_EQ(rig->state.playMode, static_cast<int32_t>(mode)) << where;
        bool updated = false;
        for (const Record& r : records)
        {
            if (r.call == Call::UpdateEngine)
            {
                updated = true;
                // playMode is stored before the engine update reads it.
                EXPECT_EQ(r.playMode, static_cast<int32_t>(mode)) << where;
            }
            if (r.call == Call::ResetModulators || r.call == Call::SetSource ||
                r.call == Call::StartSequencer || r.call == Call::RestartArp)
            {
                // These calls start voices, sequences or arpeggios from engine settings, so none
                // of them may come before the engine update made for the same note.
                EXPECT_TRUE(updated) << where;
            }
            // The modulator reset reads the new note's pitch and velocity.
            if (r.call == Call::ResetModulators)
            {
                EXPECT_EQ(r.voicePitch, pitchOf(62)) << where;
                // Curve parameter 0 gives the exponent 2^3 = 8, so velocity 90 becomes (90/127)^8,
                // about 0.064. The state must already hold this when the reset hook runs.
                EXPECT_FLOAT_EQ(r.velocityCurveValue, curveOf(90, 0.0f)) << where;
            }
        }
    }
}

// The curve exponent runs from 8 at parameter 0 through 1 at 0.5 to 1/8 at 1. Depth then blends
// between full volume and the curved value. With depth 0.5, curve 0.25 and velocity 100 the
// exponent is about 2.83, the curved value about 0.51 and the volume about 0.75.
TEST(NoteOn, VelocityCurveAndVolume)
{
    struct Case
    {
        float depth; // p29
        float curve; // p101
        int velocity;
    };
    const Case cases[] = {{1.0f, 0.5f, 127}, {1.0f, 0.5f, 64},  {0.0f, 0.5f, 64}, {0.0f, 0.0f, 1},
                          {0.0f, 1.0f, 127}, {1.0f, 0.0f, 64},  {1.0f, 1.0f, 64}, {0.5f, 0.25f, 100},
                          {0.7f, 0.75f, 20}, {0.3f, 0.0f, 127}, {1.0f, 0.5f, 1}};
    for (const Case& c : cases)
    {
        auto rig = rigIn(PlayMode::Poly);
        rig->params[kVelocityParam] = c.depth;
        rig->params[kVelocityCurveParam] = c.curve;
        rig->on(81, c.velocity);
        const int v = rig->state.lastVoice;
        const float curve = curveOf(c.velocity, c.curve);
        const float volume = (1.0f - c.depth) + c.depth * curve;
        const std::string where = "depth " + std::to_string(c.depth) + " curve " + std::to_string(c.curve) +
                                  " velocity " + std::to_string(c.velocity);
        EXPECT_FLOAT_EQ(rig->state.velocityCurveValue[v], curve) << where;
        EXPECT_FLOAT_EQ(rig->state.velocityVolume[v], volume) << where;
        // The modulation source receives the curved velocity before the depth is applied, so it
        // still follows the keys when the depth is 0 and the volume stays at 1.
        EXPECT_FLOAT_EQ(rig->hooks.sourceValue(v, NoteModSource::Velocity), curve) << where;
        EXPECT_FLOAT_EQ(rig->hooks.sourceValue(v, NoteModSource::Note), 81.0f / 127.0f) << where;
    }
    // The documented corner values, exactly.
    auto rig = rigIn(PlayMode::Poly);
    rig->params[kVelocityParam] = 1.0f;
    rig->params[kVelocityCurveParam] = 0.5f;
    rig->on(60, 127);
    EXPECT_EQ(rig->state.velocityVolume[rig->state.lastVoice], 1.0f);
    // At curve 0.5 the exponent is 1, so the volume is simply the velocity over 127.
    rig->on(61, 64);
    EXPECT_FLOAT_EQ(rig->state.velocityVolume[rig->state.lastVoice], 64.0f / 127.0f);
    rig->params[kVelocityParam] = 0.0f;
    for (int velocity : {1, 64, 127})
    {
        rig->on(62, velocity);
        EXPECT_EQ(rig->state.velocityVolume[rig->state.lastVoice], 1.0f) << velocity;
    }
}

TEST(NoteOn, VoiceCountFollowsVoicesExceptAfterTheArpeggiator)
{
    for (int n = 1; n <= 16; ++n)
    {
        auto rig = rigIn(PlayMode::Poly);
        rig->setVoices(n);
        rig->on(60);
        EXPECT_EQ(rig->state.voiceCount, n);
    }
    struct Case
    {
        float value;
        int voices;
    };
    // The count is int(15.99 v) + 1. The last two values lie on either side of a step: 0.06 gives
    // 0.959, so 1 voice, and 0.07 gives 1.119, so 2 voices. The value 0.5 gives 7.995, which
    // truncates to 7 and so 8 voices.
    for (const Case c : {Case{0.0f, 1}, Case{1.0f, 16}, Case{0.5f, 8}, Case{0.06f, 1}, Case{0.07f, 2}})
    {
        auto rig = rigIn(PlayMode::Poly);
        rig->params[kVoicesParam] = c.value;
        rig->on(60);
        EXPECT_EQ(rig->state.voiceCount, c.voices) << c.value;
    }
    // The mode stored before the note decides: after an Arpeggiator note all 16 are used.
    for (PlayMode mode : kAllModes)
    {
        auto rig = rigIn(PlayMode::Arpeggiator);
        rig->setVoices(3);
        // Only the parameter changes here; the stored mode is still Arpeggiator. The first note
        // therefore uses 16 voices and stores the new mode, and the second note follows the
        // parameter and uses 3, unless the mode is still Arpeggiator.
        rig->setPlayMode(mode);
        rig->on(60);
        EXPECT_EQ(rig->state.voiceCount, 16) << static_cast<int>(mode);
        rig->on(62);
        EXPECT_EQ(rig->state.voiceCount, mode == PlayMode::Arpeggiator ? 16 : 3) << static_cast<int>(mode);
    }
}

TEST(NoteOn, LoweringTheVoiceCountReleasesTheVoicesItLeavesOut)
{
    auto rig = rigIn(PlayMode::Poly);
    rig->useVoices(16);
    for (int i = 0; i < 16; ++i)
        rig->on(40 + i);
    // This moves the parameter only. The stored count stays 16 until the next note-on compares the
    // two and releases voices 4 to 15.
    rig->setVoices(4);
    rig->on(80);
    EXPECT_EQ(rig->state.voiceCount, 4);
    // Voices 0..3 were all gated, so the voice after the last allocated (0) is stolen.
    EXPECT_EQ(rig->gatedVoices(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(rig->state.lastVoice, 1);
    EXPECT_EQ(rig->state.voiceNote[1], 80);
    // The voices left out are released before the gates are counted, and the new note is gated
    // afterwards, so the count is 4 and not 16.
    EXPECT_EQ(rig->state.gatedVoiceCount, 4);

    // Raising the count again releases nothing.
    rig->gateVoices({9});
    rig->setVoices(12);
    rig->on(81);
    EXPECT_EQ(rig->state.gate[9], 1);

    // Every play mode releases the voices beyond a lowered count.
    for (PlayMode mode : kAllModes)
    {
        // The stored mode has to be something other than Arpeggiator: after that mode the note
        // would use all 16 voices and the lowered count would not apply.
        auto r = rigIn(PlayMode::Poly);
        r->setPlayMode(mode);
        r->useVoices(16);
        r->gateVoices({2, 5, 11, 15});
        r->setVoices(5);
        r->on(60);
        for (int v = 5; v < kLanes; ++v)
            EXPECT_EQ(r->state.gate[v], 0) << static_cast<int>(mode) << " voice " << v;
    }
}

// A note-off clears the gate of each matching voice but writes the release velocity just once, to
// the last match. Note 60 releases voices 0 and 2 and writes to 2. Note 50 matches nothing, yet
// the value is still written, to voice 0.
TEST(NoteOff, PolyAndMonoReleaseEveryVoiceOfTheNoteBelowTheVoiceCount)
{
    struct Case
    {
        int note;
        std::vector<int> stillGated;
        int releaseVoice;
    };
    // Voices 0..5 play 60, 64, 60, 67, 64, 60; voice 5 lies beyond the voice count of 5.
    const Case cases[] = {
        {60, {1, 3, 4, 5}, 2},
        {64, {0, 2, 3, 5}, 4},
        {67, {0, 1, 2, 4, 5}, 3},
        {50, {0, 1, 2, 3, 4, 5}, 0},
    };
    for (PlayMode mode : {PlayMode::Poly, PlayMode::Mono})
        for (const Case& c : cases)
        {
            auto rig = rigIn(mode);
            // Only the stored count is set; the parameter still asks for 16. Voice 5 staying gated
            // for note 60 shows that a note-off goes by the stored count.
            rig->state.voiceCount = 5;
            const int notes[] = {60, 64, 60, 67, 64, 60};
            for (int v = 0; v < 6; ++v)
            {
                rig->state.voiceNote[v] = notes[v];
                rig->state.gate[v] = 1;
            }
            rig->off(c.note, 127);
            const std::string where =
                "mode " + std::to_string(static_cast<int>(mode)) + " note " + std::to_string(c.note);
            EXPECT_EQ(rig->gatedVoices(), c.stillGated) << where;
            EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::RelVelocity), std::vector<int>{c.releaseVoice})
                << where;
            EXPECT_EQ(rig->hooks.sourceValue(c.releaseVoice, NoteModSource::RelVelocity), 1.0f) << where;
        }
}

TEST(NoteOff, ReleaseVelocityIsScaledTo01)
{
    for (int velocity : {0, 1, 64, 127})
    {
        auto rig = rigIn(PlayMode::Poly);
        rig->on(60);
        rig->off(60, velocity);
        EXPECT_FLOAT_EQ(rig->hooks.sourceValue(rig->state.lastVoice, NoteModSource::RelVelocity),
                        velocity / 127.0f);
    }
}

// No note is playing, so the modes can only have been stored by the note-off itself, not by an
// earlier note-on.
TEST(NoteOff, StoresThePlayAndPortModes)
{
    auto rig = rigIn(PlayMode::Poly);
    rig->setPlayMode(PlayMode::Mono);
    rig->setPortMode(PortMode::HeldTime);
    rig->off(60);
    EXPECT_EQ(rig->state.playMode, static_cast<int32_t>(PlayMode::Mono));
    EXPECT_EQ(rig->state.portMode, static_cast<int32_t>(PortMode::HeldTime));
}

// The first unison voice is the one after the highest gated voice, and the others follow it, all
// modulo the voice count. Gates 0 and 5 of 6 voices give (5 + 1) mod 6 = 0, so voices 0 and 1
// start.
TEST(NoteOn, MonoPlacesItsUnisonVoicesAfterThePreviouslyGatedVoice)
{
    struct Case
    {
        int voices;
        int unison;
        std::initializer_list<int> gated;
        int lastVoice;
        std::vector<int> started; // in order
        // This is the highest voice gated before the note, or 0 when none was, which is why the
        // first note after silence starts on voice 1.
        int lastGatedVoice;
        // The last voice just steps on by one modulo the voice count, wherever the unison voices
        // go. In the third row it moves from 15 to 0 while voices 1 to 8 start.
        int lastVoiceAfter;
    };
    const Case cases[] = {
        {8, 3, {2, 3, 4}, 4, {5, 6, 7}, 4, 5},
        {8, 1, {}, 0, {1}, 0, 1}, // the first note after silence takes voice 1
        {16, 8, {}, 15, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 0},
        {4, 3, {3}, 2, {0, 1, 2}, 3, 3}, // wraps at the voice count
        {2, 3, {}, 0, {1, 0, 1}, 0, 1},  // more unison voices than voices: restarted in turn
        {1, 1, {0}, 0, {0}, 0, 0},
        {6, 2, {0, 5}, 1, {0, 1}, 5, 2}, // the highest gated voice counts
    };
    for (const Case& c : cases)
    {
        auto rig = rigWith(PlayMode::Mono, c.voices, c.gated, c.lastVoice);
        rig->setUnison(c.unison);
        rig->on(66);
        const std::string where =
            "voices " + std::to_string(c.voices) + " unison " + std::to_string(c.unison);
        EXPECT_EQ(rig->hooks.resetVoices(), c.started) << where;
        EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::Note), c.started) << where;
        EXPECT_EQ(rig->state.lastGatedVoice, c.lastGatedVoice) << where;
        EXPECT_EQ(rig->state.lastVoice, c.lastVoiceAfter) << where;
        // Earlier voices are released, so only the started ones may be gated. The started list can
        // repeat a voice, as in 1, 0, 1, so this loop lists each one once, in index order, to
        // match gatedVoices.
        std::vector<int> expectedGates;
        for (int v = 0; v < kLanes; ++v)
            for (int s : c.started)
                if (s == v)
                {
                    expectedGates.push_back(v);
                    break;
                }
        EXPECT_EQ(rig->gatedVoices(), expectedGates) << where;
        for (int v : c.started)
            EXPECT_EQ(rig->state.voiceNote[v], 66) << where;
    }
}

TEST(NoteOn, MonoUnisonGlidesOnlyOnItsFirstVoice)
{
    auto rig = rigIn(PlayMode::Mono);
    rig->useVoices(8);
    rig->setUnison(3);
    rig->setPortMode(PortMode::ConstTime);
    rig->params[kPortTimeParam] = 0.25f;
    rig->on(60); // voices 1, 2, 3
    rig->on(67); // voices 4, 5, 6
    EXPECT_EQ(rig->gatedVoices(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(rig->state.glidePitch[4], pitchOf(60));
    EXPECT_FLOAT_EQ(rig->state.glideRate[4], (pitchOf(67) - pitchOf(60)) / 8.0f);
    EXPECT_EQ(rig->state.glideDirection[4], 1.0f);
    for (int v : {5, 6})
    {
        // The other unison voices start at the target pitch with rate 0, so they sound the new
        // note at once while the first voice slides up to it.
        EXPECT_EQ(rig->state.glidePitch[v], pitchOf(67)) << v;
        EXPECT_EQ(rig->state.glideRate[v], 0.0f) << v;
        EXPECT_EQ(rig->state.glideDirection[v], 0.0f) << v;
    }
    // A note off releases all unison voices of the note.
    rig->off(67);
    EXPECT_TRUE(rig->gatedVoices().empty());
    // Three gates were cleared but only the last voice released, number 6, receives the release
    // velocity.
    EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::RelVelocity), std::vector<int>{6});
}

// One voice carries a whole phrase. Later notes change its pitch and glide without resetting its
// modulators, and releasing the newest key glides back to the one before it. The voice is released
// when the list of held notes empties.
TEST(Legato, HeldNotesMoveOneVoiceAndReleaseReturnsToThePreviousNote)
{
    auto rig = rigIn(PlayMode::Legato);
    rig->setPortMode(PortMode::ConstTime);
    rig->params[kPortTimeParam] = 0.25f;
    rig->state.lastVoice = 3;

    rig->on(60);
    EXPECT_EQ(rig->state.lastVoice, 4); // a new phrase begins on the next voice
    EXPECT_EQ(rig->heldNotes(), std::vector<int>{60});
    EXPECT_EQ(rig->hooks.resetVoices(), std::vector<int>{4});

    rig->on(64);
    EXPECT_EQ(rig->state.lastVoice, 4);
    EXPECT_EQ(rig->heldNotes(), (std::vector<int>{60, 64}));
    EXPECT_EQ(rig->hooks.resetVoices(), std::vector<int>{4}); // no restart of the envelopes
    EXPECT_EQ(rig->gatedVoices(), std::vector<int>{4});
    EXPECT_EQ(rig->state.voiceNote[4], 64);
    EXPECT_EQ(rig->state.voicePitch[4], pitchOf(64));
    EXPECT_EQ(rig->state.glidePitch[4], pitchOf(60));
    EXPECT_FLOAT_EQ(rig->state.glideRate[4], (pitchOf(64) - pitchOf(60)) / 8.0f);

    rig->off(64, 40);
    EXPECT_EQ(rig->heldNotes(), std::vector<int>{60});
    EXPECT_EQ(rig->gatedVoices(), std::vector<int>{4});
    EXPECT_EQ(rig->state.voiceNote[4], 60);
    EXPECT_EQ(rig->state.voicePitch[4], pitchOf(60));
    EXPECT_EQ(rig->state.glidePitch[4], pitchOf(64));
    // The return glide starts from the released note and takes the same 8 ticks: a third of an
    // octave down at about -0.042 per tick.
    EXPECT_FLOAT_EQ(rig->state.glideRate[4], (pitchOf(60) - pitchOf(64)) / 8.0f);
    EXPECT_EQ(rig->state.glideDirection[4], -1.0f);
    EXPECT_EQ(rig->state.lastPitch, pitchOf(60));
    // The voice stays gated, but the release velocity of the key let go is still written to it.
    EXPECT_EQ(rig->hooks.sourceValue(4, NoteModSource::RelVelocity), 40.0f / 127.0f);
    EXPECT_EQ(rig->hooks.resetVoices(), std::vector<int>{4});

    rig->off(60, 90);
    EXPECT_TRUE(rig->gatedVoices().empty());
    EXPECT_EQ(rig->state.legato.heldNoteCount, -1);
    EXPECT_EQ(rig->state.legato.heldNotes[0], -1);
    // The phrase's last note off writes no release velocity.
    EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::RelVelocity).size(), 1u);

    rig->on(62);
    EXPECT_EQ(rig->state.lastVoice, 5);
    EXPECT_EQ(rig->hooks.resetVoices(), (std::vector<int>{4, 5}));
}

TEST(Legato, TheLastNoteStillHeldSounds)
{
    struct Case
    {
        std::vector<int> pressed;
        int released;
        std::vector<int> held;
        int sounding; // -1: released
    };
    // Releasing a key removes all its entries and closes the gaps in the list, and the last
    // remaining entry sounds. From 60, 64, 67 without 60 that is still 67; from 60, 64, 60 without
    // 60 it is 64.
    const Case cases[] = {
        {{60, 64, 67}, 67, {60, 64}, 64},
        {{60, 64, 67}, 60, {64, 67}, 67},
        {{60, 64, 67}, 64, {60, 67}, 67},
        {{60, 64, 60}, 60, {64}, 64}, // every entry of the note goes
        {{60, 64}, 50, {60, 64}, 64}, // a key not held changes only the glide set-up
        {{60}, 50, {}, -1},           // with one note held any note off releases it
        {{60, 60}, 60, {}, -1},       // the only note, pressed twice: the list empties
        {{60, 60, 60}, 60, {}, -1},
    };
    for (const Case& c : cases)
    {
        auto rig = rigIn(PlayMode::Legato);
        for (int note : c.pressed)
            rig->on(note);
        const int voice = rig->state.lastVoice;
        rig->off(c.released, 64);
        std::string where = "released " + std::to_string(c.released) + " of";
        for (int note : c.pressed)
            where += ' ' + std::to_string(note);
        EXPECT_EQ(rig->heldNotes(), c.held) << where;
        EXPECT_EQ(rig->state.legato.heldNoteCount, static_cast<int>(c.held.size()) - 1) << where;
        // Freed entries go back to -1, so closing the gaps must not leave stale copies of notes
        // behind the end.
        for (int i = static_cast<int>(c.held.size()); i < kMaxHeldNotes; ++i)
            ASSERT_EQ(rig->state.legato.heldNotes[i], -1) << where << " entry " << i;
        if (c.sounding < 0)
        {
            EXPECT_TRUE(rig->gatedVoices().empty()) << where;
            EXPECT_TRUE(rig->hooks.sourceVoices(NoteModSource::RelVelocity).empty()) << where;
        }
        else
        {
            EXPECT_EQ(rig->gatedVoices(), std::vector<int>{voice}) << where;
            EXPECT_EQ(rig->state.voiceNote[voice], c.sounding) << where;
            EXPECT_EQ(rig->state.voicePitch[voice], pitchOf(c.sounding)) << where;
            // The release velocity is written whenever the phrase goes on, even if the key
            // released was not the one sounding or was not held at all.
            EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::RelVelocity), std::vector<int>{voice}) << where;
        }
        EXPECT_EQ(rig->hooks.resetVoices(), std::vector<int>{voice}) << where;
    }
}

TEST(Legato, NoteOnWithAHundredNotesHeldIsIgnored)
{
    auto rig = rigIn(PlayMode::Legato);
    for (int i = 0; i < kMaxHeldNotes; ++i)
        rig->on(10 + i);
    ASSERT_EQ(rig->state.legato.heldNoteCount, kMaxHeldNotes - 1);
    const int voice = rig->state.lastVoice;
    // The notes that filled the list are dropped from the records, so an empty list afterwards
    // proves that the ignored note called no hook, not even the one that stops the sequencer.
    rig->hooks.records.clear();
    const VoiceState before = rig->state;

    rig->on(120);
    EXPECT_TRUE(rig->hooks.records.empty());
    EXPECT_EQ(rig->state.legato.heldNoteCount, kMaxHeldNotes - 1);
    EXPECT_EQ(rig->state.legato.heldNotes[kMaxHeldNotes - 1], 109);
    EXPECT_EQ(rig->state.voiceNote[voice], 109);
    EXPECT_EQ(rig->state.lastPitch, before.lastPitch);
    EXPECT_EQ(rig->state.gatedVoiceCount, before.gatedVoiceCount);

    // Releasing the newest note returns to the one before it, and frees room for another.
    rig->off(109);
    EXPECT_EQ(rig->state.voiceNote[voice], 108);
    // The note-off freed one entry, so this note fills the list to its limit again and takes over
    // the voice.
    rig->on(121);
    EXPECT_EQ(rig->state.legato.heldNoteCount, kMaxHeldNotes - 1);
    EXPECT_EQ(rig->state.voiceNote[voice], 121);
}

TEST(Legato, NoteOffsLookOnlyAtVoicesBelowTheVoiceCount)
{
    auto rig = rigIn(PlayMode::Legato);
    rig->useVoices(4);
    rig->on(60);
    rig->gateVoices({7}); // a stray gate beyond the count
    rig->off(60);
    EXPECT_EQ(rig->gatedVoices(), std::vector<int>{7});
}

TEST(Legato, APhraseOnAVoiceBeyondALoweredCountBeginsAgainWithinIt)
{
    auto rig = rigIn(PlayMode::Legato);
    rig->useVoices(16);
    rig->state.lastVoice = 9;
    rig->on(60); // voice 10
    ASSERT_EQ(rig->state.lastVoice, 10);
    rig->setVoices(4);
    // Lowering the count releases voice 10, which leaves no gated voice for the phrase to move.
    // The note therefore starts a voice afresh, with a modulator reset, instead of gliding on a
    // silent one.
    rig->on(64);
    EXPECT_EQ(rig->state.voiceCount, 4);
    EXPECT_EQ(rig->gatedVoices(), std::vector<int>{3}); // (10 + 1) mod 4
    EXPECT_EQ(rig->hooks.resetVoices(), (std::vector<int>{10, 3}));
    // The held notes outlive the move to another voice, which is why releasing 64 below returns to
    // 60 on voice 3.
    EXPECT_EQ(rig->heldNotes(), (std::vector<int>{60, 64}));
    rig->off(64);
    EXPECT_EQ(rig->state.voiceNote[3], 60);
    rig->off(60);
    EXPECT_TRUE(rig->gatedVoices().empty());
}

TEST(Sequencer, NoteOnGatesVoiceZeroAndSetsEveryVoicesPitch)
{
    struct Case
    {
        float syncing; // p1359: int(2.99 v) == 1 waits for the grid
        bool syncStart;
    };
    // The values 0.34 and 0.33 lie on either side of the first step: 0.34 x 2.99 = 1.017 truncates
    // to 1 and waits, while 0.33 x 2.99 = 0.987 truncates to 0. The value 1.0 gives 2, which does
    // not wait.
    for (const Case c :
         {Case{0.0f, false}, Case{0.5f, true}, Case{0.34f, true}, Case{0.33f, false}, Case{1.0f, false}})
    {
        auto rig = rigIn(PlayMode::Sequencer);
        rig->useVoices(6);
        rig->params[kSequencerSyncingParam] = c.syncing;
        rig->params[kVelocityParam] = 1.0f;
        rig->params[kVelocityCurveParam] = 0.25f;
        rig->gateVoices({2, 4});
        rig->state.lastVoice = 5;
        // The last pitch and the glide rates get recognizable values first, because a sequencer
        // note must leave both as they were.
        rig->state.lastPitch = 0.75f;
        for (float& rate : rig->state.glideRate)
            rate = 0.125f;
        rig->on(45, 70);
        const std::string where = "syncing " + std::to_string(c.syncing);
        EXPECT_EQ(rig->gatedVoices(), std::vector<int>{0}) << where;
        EXPECT_EQ(rig->state.lastVoice, 0) << where;
        EXPECT_EQ(rig->hooks.resetVoices(), std::vector<int>{0}) << where;
        ASSERT_EQ(rig->hooks.count(Call::StartSequencer), 1) << where;
        for (const Record& r : rig->hooks.records)
        {
            if (r.call == Call::StartSequencer)
            {
                EXPECT_EQ(r.syncStart, c.syncStart) << where;
            }
        }
        const float curve = curveOf(70, 0.25f);
        for (int v = 0; v < kLanes; ++v)
        {
            // The pitch goes to all 16 voices, although just 6 are in use and voice 0 alone is
            // gated.
            EXPECT_EQ(rig->state.voicePitch[v], pitchOf(45)) << where << " voice " << v;
            EXPECT_EQ(rig->state.glidePitch[v], pitchOf(45)) << where << " voice " << v;
            EXPECT_EQ(rig->state.voiceNote[v], 45) << where << " voice " << v;
            EXPECT_FLOAT_EQ(rig->state.velocityCurveValue[v], curve) << where << " voice " << v;
            // With depth 1 the volume formula reduces to the curved velocity itself, so the same
            // expected value serves for both.
            EXPECT_FLOAT_EQ(rig->state.velocityVolume[v], curve) << where << " voice " << v;
            EXPECT_EQ(rig->state.glideRate[v], 0.125f) << where << " voice " << v;
            EXPECT_FLOAT_EQ(rig->hooks.sourceValue(v, NoteModSource::Velocity), curve) << where;
            EXPECT_FLOAT_EQ(rig->hooks.sourceValue(v, NoteModSource::Note), 45.0f / 127.0f) << where;
        }
        EXPECT_EQ(rig->state.lastPitch, 0.75f) << where;
    }
}

TEST(Sequencer, OnlyItsOwnNoteOffWithThePedalUpStopsIt)
{
    struct Case
    {
        int note;
        bool pedal;
        bool stops;
    };
    for (const Case c :
         {Case{45, false, true}, Case{46, false, false}, Case{45, true, false}, Case{46, true, false}})
    {
        auto rig = rigIn(PlayMode::Sequencer);
        rig->useVoices(6);
        rig->on(45);
        // An extra gated voice shows that stopping the sequence releases the other voices as well,
        // not just voice 0.
        rig->gateVoices({3});
        // A note-on in any mode begins by stopping the sequencer, so its records must go before
        // the stops made by the note-off can be counted.
        rig->hooks.records.clear();
        rig->holdPedalDown = c.pedal;
        rig->off(c.note, 127);
        const std::string where = "note " + std::to_string(c.note) + " pedal " + std::to_string(c.pedal);
        EXPECT_EQ(rig->hooks.count(Call::StopSequencer), c.stops ? 1 : 0) << where;
        EXPECT_EQ(rig->gatedVoices(), c.stops ? std::vector<int>{} : (std::vector<int>{0, 3})) << where;
        // The release velocity goes to the last voice in use when the sequence stops, else to voice 0.
        EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::RelVelocity), std::vector<int>{c.stops ? 5 : 0})
            << where;
    }
}

TEST(NoteOn, OutOfRangeNotesAndVelocitiesAreClamped)
{
    auto rig = rigIn(PlayMode::Poly);
    rig->params[kVelocityParam] = 1.0f;
    rig->params[kVelocityCurveParam] = 0.5f;
    rig->on(300, 500);
    EXPECT_EQ(rig->state.voiceNote[rig->state.lastVoice], 127);
    EXPECT_EQ(rig->state.velocityVolume[rig->state.lastVoice], 1.0f);
    // Velocity 0 does not act as a note-off here: the note takes a new voice and gets volume 0.
    rig->on(-4, -9);
    EXPECT_EQ(rig->state.voiceNote[rig->state.lastVoice], 0);
    EXPECT_EQ(rig->state.velocityVolume[rig->state.lastVoice], 0.0f);
    // The note clamps to 127, the same value that 300 was clamped to, so it matches and releases
    // voice 1. The velocity clamps to 127 as well, which gives exactly 1.
    rig->off(1000, 1000);
    EXPECT_EQ(rig->state.gate[1], 0);
    EXPECT_EQ(rig->hooks.sourceValue(1, NoteModSource::RelVelocity), 1.0f);
}

TEST(NoteState, StoredCountsFromOtherWritersNeverIndexOutsideTheArrays)
{
    // Values another writer may leave behind: every note call stays inside the arrays (checked under
    // the address sanitizer) and hands the hooks only voices 0..15.
    for (PlayMode mode : kAllModes)
        for (int stored : {-7, 0, 17, 1000, -1000})
        {
            auto rig = rigIn(mode);
            rig->state.voiceCount = stored;
            rig->state.lastVoice = stored;
            rig->state.legato.heldNoteCount = stored;
            rig->state.arp.arpNoteCount = stored;
            rig->off(60);
            // Values are put back between calls because a call may already have replaced them, and
            // each kind of note call should meet the out-of-range ones.
            rig->state.voiceCount = stored;
            rig->on(60);
            rig->state.lastVoice = stored;
            rig->off(61);
            rig->on(62);
            rig->off(60);
            for (const Record& r : rig->hooks.records)
                if (r.call == Call::ResetModulators || r.call == Call::SetSource)
                {
                    EXPECT_GE(r.voice, 0) << static_cast<int>(mode) << " stored " << stored;
                    EXPECT_LT(r.voice, kLanes) << static_cast<int>(mode) << " stored " << stored;
                }
        }
}

TEST(NoteState, ProgramChangeClearsGatesListsAndLastPitch)
{
    auto rig = rigIn(PlayMode::Legato);
    rig->on(60);
    rig->on(62);
    // These gates lie on voices the phrase did not use, so the check also covers voices that no
    // note of this test started.
    rig->gateVoices({0, 9, 15});
    rig->state.arp.arpNoteCount = 3;
    clearNotesForProgramChange(rig->state);
    EXPECT_TRUE(rig->gatedVoices().empty());
    EXPECT_EQ(rig->state.legato.heldNoteCount, -1);
    for (int i = 0; i < kMaxHeldNotes; ++i)
        ASSERT_EQ(rig->state.legato.heldNotes[i], -1) << i;
    EXPECT_EQ(rig->state.arp.arpNoteCount, 0);
    // With this marker in place the next note has no pitch to glide from and starts at its own.
    EXPECT_EQ(rig->state.lastPitch, kNoPreviousPitch);
}
