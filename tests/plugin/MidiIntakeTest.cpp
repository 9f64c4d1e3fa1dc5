// MIDI intake into the event pool, through the dispatcher of the loaded module and in-process.

#include "support/PluginSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
SynthPlugin& pluginOf(vsthost::PluginHost& host)
{
    return *static_cast<SynthPlugin*>(host.effect()->object);
}

int busyEntries(const SynthPlugin& plugin)
{
    int busy = 0;
    for (int i = 1; i < kEventPoolSize; ++i)
        busy += plugin.midi.eventPool[i].deltaFrames != kEventFree;
    return busy;
}
} // namespace

TEST(MidiIntake, ThreeHundredEventsKeepTwoHundredFifty)
{
    auto host = testing_support::loadPlugin();
    std::vector<VstMidiEvent> events;
    for (int i = 0; i < 300; ++i)
        events.push_back(vsthost::PluginHost::midiEvent(1000 + i, 0x90, 60, 100));
    host->sendMidi(events);
    const SynthPlugin& plugin = pluginOf(*host);
    EXPECT_EQ(plugin.midi.eventCount, 250);
    EXPECT_EQ(busyEntries(plugin), 250);
    EXPECT_EQ(plugin.midi.eventPool[0].deltaFrames, kEventFree); // entry 0 is never used
    EXPECT_EQ(plugin.midi.eventPool[1].deltaFrames, 1000);
    EXPECT_EQ(plugin.midi.eventPool[250].deltaFrames, 1249);
    // Closing the instance with all of them queued must free every entry (checked by LeakSanitizer).
    host->closeInstance();
}

TEST(MidiIntake, CopiesEveryFieldAndIgnoresOtherTypes)
{
    auto plugin = testing_support::makePlugin();
    VstMidiEvent note = vsthost::PluginHost::midiEvent(7, 0x93, 64, 90);
    note.flags = kVstMidiEventIsRealtime;
    note.noteLength = 480;
    note.noteOffset = 12;
    note.midiData[3] = 5;
    note.detune = -20;
    note.noteOffVelocity = 33;
    note.reserved2 = 9;
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;

    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[2];
    } list{2, 0, {reinterpret_cast<VstEvent*>(&sysex), reinterpret_cast<VstEvent*>(&note)}};
    EXPECT_EQ(plugin->processEvents(reinterpret_cast<VstEvents*>(&list)), 1);
    ASSERT_EQ(plugin->midi.eventCount, 1);
    const VstMidiEvent& entry = plugin->midi.eventPool[1];
    EXPECT_EQ(entry.type, kVstMidiType);
    EXPECT_EQ(entry.deltaFrames, 7);
    EXPECT_EQ(entry.flags, kVstMidiEventIsRealtime);
    EXPECT_EQ(entry.noteLength, 480);
    EXPECT_EQ(entry.noteOffset, 12);
    EXPECT_EQ(static_cast<unsigned char>(entry.midiData[0]), 0x93);
    EXPECT_EQ(entry.midiData[1], 64);
    EXPECT_EQ(entry.midiData[2], 90);
    EXPECT_EQ(entry.midiData[3], 5);
    EXPECT_EQ(entry.detune, -20);
    EXPECT_EQ(entry.noteOffVelocity, 33);
    EXPECT_EQ(entry.reserved2, 9);

    // Only SysEx: nothing changes, still answered with 1.
    list.numEvents = 1;
    EXPECT_EQ(plugin->processEvents(reinterpret_cast<VstEvents*>(&list)), 1);
    EXPECT_EQ(plugin->midi.eventCount, 1);
}

TEST(MidiIntake, BadListsAreIgnored)
{
    auto plugin = testing_support::makePlugin();
    EXPECT_EQ(plugin->processEvents(nullptr), 1);
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[2];
    } list{-5, 0, {nullptr, nullptr}};
    EXPECT_EQ(plugin->processEvents(reinterpret_cast<VstEvents*>(&list)), 1);
    list.numEvents = 2; // null event pointers are skipped
    EXPECT_EQ(plugin->processEvents(reinterpret_cast<VstEvents*>(&list)), 1);
    EXPECT_EQ(plugin->midi.eventCount, 0);
}

TEST(MidiIntake, NegativeDeltaIsDueAtOnceAndNeverSticks)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 64);
    host->sendMidi({vsthost::PluginHost::midiEvent(-99, 0x90, 60, 100),
                    vsthost::PluginHost::midiEvent(-1, 0x80, 60, 0)});
    const SynthPlugin& plugin = pluginOf(*host);
    EXPECT_EQ(plugin.midi.eventCount, 2);
    EXPECT_EQ(plugin.midi.eventPool[1].deltaFrames, 0);
    std::vector<float> l, r;
    host->process(l, r, 1);
    EXPECT_EQ(plugin.midi.eventCount, 0);
    EXPECT_EQ(busyEntries(plugin), 0);
}

TEST(MidiIntake, EventsDrainAtTheirSampleAndAcrossBlocks)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 64);
    const SynthPlugin& plugin = pluginOf(*host);
    host->sendMidi({vsthost::PluginHost::midiEvent(10, 0x90, 60, 100),
                    vsthost::PluginHost::midiEvent(100, 0x80, 60, 0)});
    std::vector<float> l, r;
    // An event is performed at its own offset: a delta of 10 at the eleventh sample (sample 10),
    // after ten samples that count it down.
    host->process(l, r, 10);
    EXPECT_EQ(plugin.midi.eventCount, 2);
    host->process(l, r, 1);
    EXPECT_EQ(plugin.midi.eventCount, 1);
    EXPECT_EQ(plugin.midi.eventPool[1].deltaFrames, kEventFree);
    host->process(l, r, 64); // the second outlasts its block and carries on
    EXPECT_EQ(plugin.midi.eventCount, 1);
    host->process(l, r, 64);
    EXPECT_EQ(plugin.midi.eventCount, 0);
    // With the pool empty, the next event goes into entry 1 again.
    host->sendMidi({vsthost::PluginHost::midiEvent(5, 0x90, 61, 100)});
    EXPECT_EQ(plugin.midi.eventPool[1].deltaFrames, 5);
}
