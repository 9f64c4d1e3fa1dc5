/*
 * Feeds note-ons and note-offs to a rig in arpeggiator mode and checks the list of held notes that
 * results: the pressed order, the sorted copy, the count and the cleared entries behind it. State
 * is read from the rig's arp list, while arpeggiator restarts and other side effects are read from
 * the calls its hooks record. One test skips the note handling, fills a list by hand and calls
 * updateArpNoteList directly. Lists are mostly compared as text, so a mismatch prints both lists
 * in full.
 */
#include "engine/Notes.h"
#include "tests/engine/NoteRig.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

using namespace notetest;

namespace
{
using Pairs = std::vector<std::pair<int, int>>; // (note, velocity)

std::unique_ptr<NoteRig> arpRig()
{
    auto rig = std::make_unique<NoteRig>();
    rig->setPlayMode(PlayMode::Arpeggiator);
    return rig;
}

// Reads only the entries below the count, so values left behind the end do not show up here;
// expectClearedTail looks at those. The casts drop any fraction.
Pairs listOf(const ArpNoteList& list)
{
    Pairs pairs;
    for (int i = 0; i < list.arpNoteCount; ++i)
        pairs.emplace_back(static_cast<int>(list.arpNotes[i]), static_cast<int>(list.arpVelocities[i]));
    return pairs;
}

// The sorted arrays share arpNoteCount with the pressed-order arrays and have no count of their
// own.
Pairs sortedOf(const ArpNoteList& list)
{
    Pairs pairs;
    for (int i = 0; i < list.arpNoteCount; ++i)
        pairs.emplace_back(static_cast<int>(list.arpSortedNotes[i]),
                           static_cast<int>(list.arpSortedVelocities[i]));
    return pairs;
}

// The pair (64, 100) becomes "64(100) ", and an empty list becomes an empty string.
std::string describe(const Pairs& pairs)
{
    std::string text;
    for (const auto& [note, velocity] : pairs)
        text += std::to_string(note) + "(" + std::to_string(velocity) + ") ";
    return text;
}

// Every entry from the list's end up to 31 holds -1, note and velocity.
void expectClearedTail(const ArpNoteList& list, const std::string& where)
{
    for (int i = list.arpNoteCount; i < kMaxArpNotes; ++i)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run. A full list has no tail and passes without a check.
        ASSERT_EQ(list.arpNotes[i], -1.0f) << where << " entry " << i;
        ASSERT_EQ(list.arpVelocities[i], -1.0f) << where << " entry " << i;
    }
}
} // namespace

TEST(ArpNoteList, NoteOnsAndOffsKeepThePressedOrderAndASortedCopy)
{
    struct Step
    {
        bool on;
        int note;
        int velocity;
    };
    struct Case
    {
        std::vector<Step> steps;
        Pairs list;
        Pairs sorted;
    };
    const Case cases[] = {
        {{{true, 64, 100}, {true, 60, 90}, {true, 67, 80}},
         {{64, 100}, {60, 90}, {67, 80}},
         {{60, 90}, {64, 100}, {67, 80}}},
        {{{true, 64, 100}, {true, 60, 90}, {true, 67, 80}, {false, 60, 0}},
         {{64, 100}, {67, 80}},
         {{64, 100}, {67, 80}}},
        {{{true, 67, 1}, {true, 64, 2}, {true, 60, 3}},
         {{67, 1}, {64, 2}, {60, 3}},
         {{60, 3}, {64, 2}, {67, 1}}},
        // Equal notes keep their order when sorted; a note off removes every entry of the note.
        {{{true, 62, 10}, {true, 50, 20}, {true, 62, 30}},
         {{62, 10}, {50, 20}, {62, 30}},
         {{50, 20}, {62, 10}, {62, 30}}},
        {{{true, 62, 10}, {true, 50, 20}, {true, 62, 30}, {false, 62, 0}}, {{50, 20}}, {{50, 20}}},
        // Notes 0 and 1 are not kept, nor counted.
        {{{true, 0, 50}, {true, 70, 60}, {true, 1, 70}, {true, 2, 80}},
         {{70, 60}, {2, 80}},
         {{2, 80}, {70, 60}}},
        {{{true, 64, 5}, {false, 64, 0}}, {}, {}},
        {{{true, 64, 5}, {false, 65, 0}}, {{64, 5}}, {{64, 5}}},
    };
    for (const Case& c : cases)
    {
        // A new rig for each case, so no held notes carry over from the case before.
        auto rig = arpRig();
        std::string where;
        for (const Step& s : c.steps)
        {
            where += (s.on ? '+' : '-') + std::to_string(s.note) + " ";
            if (s.on)
                rig->on(s.note, s.velocity);
            else
                rig->off(s.note);
        }
        const ArpNoteList& list = rig->state.arp;
        EXPECT_EQ(list.arpNoteCount, static_cast<int>(c.list.size())) << where;
        EXPECT_EQ(describe(listOf(list)), describe(c.list)) << where;
        EXPECT_EQ(describe(sortedOf(list)), describe(c.sorted)) << where;
        expectClearedTail(list, where);
        // No voice is started by the note handling in this mode.
        EXPECT_TRUE(rig->gatedVoices().empty()) << where;
        EXPECT_TRUE(rig->hooks.resetVoices().empty()) << where;
    }
}

TEST(ArpNoteList, TheFirstNoteOfAnEmptyListRestartsTheArpeggiator)
{
    struct Step
    {
        bool on;
        int note;
        bool restarts;
    };
    // The list is empty before the first 60, before 72 and before 40, and those three restart.
    // Notes 0 and 1 are also played on an empty list, but they are not kept and so must not
    // restart, nor may they stop the following 72 from doing so.
    const Step steps[] = {{true, 60, true}, {true, 64, false},  {false, 60, false}, {false, 64, false},
                          {true, 0, false}, {true, 1, false},   {true, 72, true},   {true, 1, false},
                          {true, 0, false}, {false, 72, false}, {true, 40, true}};
    // One rig serves all the steps, because each expectation depends on the notes still held from
    // the earlier ones.
    auto rig = arpRig();
    for (const Step& s : steps)
    {
        // Set to 5 before every step so that a restart, which puts it to 0, can be told from a
        // step that leaves it alone.
        rig->state.lastVoice = 5;
        const int before = rig->hooks.count(Call::RestartArp);
        if (s.on)
            rig->on(s.note);
        else
            rig->off(s.note);
        const std::string where = (s.on ? '+' : '-') + std::to_string(s.note);
        EXPECT_EQ(rig->hooks.count(Call::RestartArp) - before, s.restarts ? 1 : 0) << where;
        EXPECT_EQ(rig->state.lastVoice, s.restarts ? 0 : 5) << where;
    }
    // The clock restarts after the engine update that makes the new step length current.
    bool updated = false;
    for (const Record& r : rig->hooks.records)
    {
        if (r.call == Call::UpdateEngine)
            updated = true;
        if (r.call == Call::RestartArp)
        {
            EXPECT_TRUE(updated);
            // Cleared after each restart, so an engine update counts for one restart only and the
            // next one needs its own.
            updated = false;
        }
    }
}

TEST(ArpNoteList, ANoteOnWithThirtyTwoNotesListedIsIgnored)
{
    auto rig = arpRig();
    // Presses 100 down to 69 with velocities 1 to 32. The last note pressed is thus the lowest,
    // and the sorted copy is the pressed order reversed.
    for (int i = 0; i < kMaxArpNotes; ++i)
        rig->on(100 - i, i + 1);
    ASSERT_EQ(rig->state.arp.arpNoteCount, kMaxArpNotes);
    // Emptied so that any record found below must come from the extra note-on.
    rig->hooks.records.clear();
    rig->on(20, 127);
    EXPECT_TRUE(rig->hooks.records.empty());
    EXPECT_EQ(rig->state.arp.arpNoteCount, kMaxArpNotes);
    EXPECT_EQ(rig->state.arp.arpNotes[kMaxArpNotes - 1], 69.0f);
    EXPECT_EQ(rig->state.arp.arpSortedNotes[0], 69.0f);
    EXPECT_EQ(rig->state.arp.arpSortedVelocities[0], 32.0f);
    EXPECT_EQ(rig->state.arp.arpSortedNotes[kMaxArpNotes - 1], 100.0f);
    // One released note makes room again.
    rig->off(80);
    // Note 80 was at index 20 of the pressed order. The entries after it move down by one, which
    // frees the last index for note 20.
    rig->on(20, 127);
    EXPECT_EQ(rig->state.arp.arpNoteCount, kMaxArpNotes);
    EXPECT_EQ(rig->state.arp.arpNotes[kMaxArpNotes - 1], 20.0f);
    EXPECT_EQ(rig->state.arp.arpSortedNotes[0], 20.0f);
}

TEST(ArpNoteList, LatchAndHoldPedalKeepTheListAtANoteOff)
{
    struct Case
    {
        float latch;
        bool pedal;
        bool removes;
    };
    // Latch counts as on from 0.5, so 0.49 still removes the note. Either latch or the pedal alone
    // is enough to keep it.
    for (const Case c : {Case{0.0f, false, true}, Case{0.49f, false, true}, Case{0.5f, false, false},
                         Case{1.0f, false, false}, Case{0.0f, true, false}, Case{1.0f, true, false}})
    {
        auto rig = arpRig();
        rig->params[kArpLatchParam] = c.latch;
        rig->params[kArpModeParam] = 0.3f; // int(19.99 x 0.3) = 5
        // A marker that differs from the 5 the parameter gives. Where the list is kept it must
        // still read 17 at the end, so the note-ons must not store the mode either.
        rig->state.arp.arpDispatchMode = 17;
        rig->on(60, 10);
        rig->on(62, 20);
        rig->holdPedalDown = c.pedal;
        rig->off(60, 99);
        const std::string where = "latch " + std::to_string(c.latch) + " pedal " + std::to_string(c.pedal);
        EXPECT_EQ(describe(listOf(rig->state.arp)),
                  describe(c.removes ? Pairs{{62, 20}} : Pairs{{60, 10}, {62, 20}}))
            << where;
        // arpMode is stored only by a note off that changes the list.
        EXPECT_EQ(rig->state.arp.arpDispatchMode, c.removes ? 5 : 17) << where;
        // The release velocity of the Arpeggiator mode goes to voice 0.
        EXPECT_EQ(rig->hooks.sourceVoices(NoteModSource::RelVelocity), std::vector<int>{0}) << where;
        // Expected in every case, including those where the note stays in the list.
        EXPECT_FLOAT_EQ(rig->hooks.sourceValue(0, NoteModSource::RelVelocity), 99.0f / 127.0f) << where;
    }
}

TEST(ArpNoteList, ArpModeCodeCoversTheWholeRange)
{
    struct Case
    {
        float value;
        int mode;
    };
    // Worked with int(19.99 v): 0.45 gives 8.9955 and so 8, 0.46 gives 9.1954 and so 9, and 1.0
    // gives 19, not 20.
    for (const Case c : {Case{0.0f, 0}, Case{0.45f, 8}, Case{0.46f, 9}, Case{0.5f, 9}, Case{1.0f, 19}})
    {
        auto rig = arpRig();
        rig->params[kArpModeParam] = c.value;
        // No note was pressed before, so a note-off on an empty list is enough to store the mode.
        rig->off(60);
        EXPECT_EQ(rig->state.arp.arpDispatchMode, c.mode) << c.value;
    }
}

TEST(ArpNoteList, EntriesLeftBehindAnEmptiedListAreNotTakenBackIn)
{
    // Emptying the list elsewhere (latch change, pedal release, program change) sets the count to 0
    // and leaves the old entries in place.
    auto rig = arpRig();
    rig->on(64, 1);
    rig->on(60, 2);
    rig->on(67, 3);
    // Entries 0 to 2 still hold 64, 60 and 67. The next note takes entry 0, and entries 1 and 2
    // must then read -1 instead of returning to the list.
    rig->state.arp.arpNoteCount = 0;
    rig->on(72, 4);
    EXPECT_EQ(describe(listOf(rig->state.arp)), describe({{72, 4}}));
    EXPECT_EQ(describe(sortedOf(rig->state.arp)), describe({{72, 4}}));
    expectClearedTail(rig->state.arp, "after reuse");
    // One restart for 64 and one for 72, since a count of 0 makes the list empty whatever the
    // entries hold.
    EXPECT_EQ(rig->hooks.count(Call::RestartArp), 2);
}

TEST(ArpNoteList, UpdateDropsLowNotesAndSortsByExchange)
{
    struct Case
    {
        Pairs entries;
        Pairs list;
        Pairs sorted;
    };
    // In the six-entry case, notes 1 and 0 drop out and the count falls to 4. The three equal
    // notes must keep velocities 1, 3, 6 in the sorted copy; swapping the 2 directly with the
    // first 3 would give 3, 1, 6.
    const Case cases[] = {
        {{}, {}, {}},
        {{{5, 1}}, {{5, 1}}, {{5, 1}}},
        {{{1, 1}, {0, 2}}, {}, {}},
        {{{9, 1}, {8, 2}, {7, 3}, {6, 4}},
         {{9, 1}, {8, 2}, {7, 3}, {6, 4}},
         {{6, 4}, {7, 3}, {8, 2}, {9, 1}}},
        {{{3, 1}, {1, 2}, {3, 3}, {2, 4}, {0, 5}, {3, 6}},
         {{3, 1}, {3, 3}, {2, 4}, {3, 6}},
         {{2, 4}, {3, 1}, {3, 3}, {3, 6}}},
        {{{127, 127}, {2, 0}}, {{127, 127}, {2, 0}}, {{2, 0}, {127, 127}}},
    };
    for (const Case& c : cases)
    {
        ArpNoteList list;
        // The filler 50 is a note that would be kept, so an entry wrongly read from beyond the
        // count would appear in the result, and one left uncleared would fail the tail check.
        for (int i = 0; i < kMaxArpNotes; ++i)
        {
            list.arpNotes[i] = 50.0f; // stale entries beyond the list
            list.arpVelocities[i] = 50.0f;
        }
        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            list.arpNotes[i] = static_cast<float>(c.entries[i].first);
            list.arpVelocities[i] = static_cast<float>(c.entries[i].second);
        }
        list.arpNoteCount = static_cast<int>(c.entries.size());
        updateArpNoteList(list);
        const std::string where = describe(c.entries);
        EXPECT_EQ(list.arpNoteCount, static_cast<int>(c.list.size())) << where;
        EXPECT_EQ(describe(listOf(list)), describe(c.list)) << where;
        EXPECT_EQ(describe(sortedOf(list)), describe(c.sorted)) << where;
        expectClearedTail(list, where);
    }
}

TEST(ArpNoteList, AllSixteenVoicesAreInUseAfterAnArpeggiatorNote)
{
    auto rig = arpRig();
    rig->useVoices(3);
    rig->on(60);
    EXPECT_EQ(rig->state.voiceCount, 3); // the mode stored before this note was Poly
    rig->on(62);
    // The first note left the count at 3; by the second, the stored mode is the arpeggiator's and
    // the count goes to 16.
    EXPECT_EQ(rig->state.voiceCount, 16);
}
