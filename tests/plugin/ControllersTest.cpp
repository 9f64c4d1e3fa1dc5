// MIDI controllers, learn, bank select, program change, pressure and pitch bend, sent as MIDI to
// the loaded Mirn.so; the results are read from its parameters and engine state.

#include "support/PluginSupport.h"

#include "formats/FxFormat.h"
#include "platform/MessageSink.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using testing_support::choice;
using testing_support::instanceOf;

namespace
{
// Makes the parameter value that stands for a parameter index in the learn target and the
// controller map. The added half puts it in the middle of the index's step, so float rounding
// cannot tip it into a neighbour: index 40 gives 40.5 / 3000 = 0.0135.
float tagOf(int index)
{
    return (index + 0.5f) / 3000.0f;
}

// A loaded plug-in running at 44.1 kHz in blocks of 32 samples, about 0.73 ms each. Tests drive it
// through the host as a sequencer would, and look into the instance behind it for state that no
// parameter shows.
struct Rig
{
    std::unique_ptr<vsthost::PluginHost> host = testing_support::loadPlugin();
    std::vector<float> left, right;

    Rig() { host->start(44100, 32); }
    SynthPlugin& plugin() { return instanceOf(*host); }
    // Sends one message and renders the block that performs it.
    void send(unsigned char status, unsigned char data1, unsigned char data2 = 0)
    {
        // Offset 0 places the event on the block's first sample, so its effect can be read as soon
        // as the block has been rendered.
        host->sendMidi({vsthost::PluginHost::midiEvent(0, status, data1, data2)});
        host->process(left, right, 32);
    }
    float sourceOfVoice(int voice, int source) { return plugin().modulation.modSourceExp[voice][source]; }
};
} // namespace

// The target is chosen first, then the latch is armed, and the next controller to arrive is bound
// to it. That same message already moves the target: 127 becomes 1.0. The command parameter drops
// back to 0 once it has been carried out.
TEST(Controllers, LatchBindsTheControllerAndDrivesTheTargetAtOnce)
{
    Rig rig;
    rig.host->setParameter(kMidiLearnTargetParam, tagOf(40));
    rig.host->setParameter(kMidiLatchCommand, kCommandTrigger);
    rig.send(0xB0, 7, 127);
    EXPECT_EQ(rig.host->getParameter(kMidiLatchCommand), 0.0f);
    EXPECT_EQ(rig.host->getParameter(kControllerMapBase + 7), tagOf(40));
    EXPECT_EQ(rig.host->getParameter(40), 1.0f);
    rig.send(0xB3, 7, 0); // any channel
    EXPECT_EQ(rig.host->getParameter(40), 0.0f);
    // The learned controller is the plug-in's own write: the host is not told.
    EXPECT_TRUE(rig.host->automation.empty());
}

// Unlatching works from the target, not from the controller: both entries that point at parameter
// 40 go to 0, the unbound value, while the one for 41 stays.
TEST(Controllers, UnlatchClearsEveryControllerBoundToTheTarget)
{
    Rig rig;
    rig.host->setParameter(kControllerMapBase + 7, tagOf(40));
    rig.host->setParameter(kControllerMapBase + 8, tagOf(40));
    rig.host->setParameter(kControllerMapBase + 9, tagOf(41));
    rig.host->setParameter(kMidiLearnTargetParam, tagOf(40));
    rig.host->setParameter(kMidiUnlatchCommand, kCommandTrigger);
    // Controller 100 is bound to nothing here, so the clearing cannot depend on which controller
    // happens to arrive.
    rig.send(0xB0, 100, 10);
    EXPECT_EQ(rig.host->getParameter(kMidiUnlatchCommand), 0.0f);
    EXPECT_EQ(rig.host->getParameter(kControllerMapBase + 7), 0.0f);
    EXPECT_EQ(rig.host->getParameter(kControllerMapBase + 8), 0.0f);
    EXPECT_EQ(rig.host->getParameter(kControllerMapBase + 9), tagOf(41));
}

TEST(Controllers, AMapEntryPastTheParametersDrivesNothing)
{
    Rig rig;
    rig.host->setParameter(kControllerMapBase + 20, 0.9f); // decodes to 2699
    // A snapshot of every parameter, taken after the map entry is set, so that the entry itself
    // does not count as a change.
    const std::vector<float> before = [&]
    {
        std::vector<float> v(kNumParams);
        for (int i = 0; i < kNumParams; ++i)
            v[i] = rig.host->getParameter(i);
        return v;
    }();
    rig.send(0xB0, 20, 99);
    for (int i = 0; i < kNumParams; ++i)
        ASSERT_EQ(rig.host->getParameter(i), before[i]) << i;
}

// Each pair is a controller number and the modulation source it feeds. The source is written for
// all voices, sounding or not, in both the exponential and the linear table; full scale gives
// exactly 1.0 in each.
TEST(Controllers, FixedControllersWriteTheirSourcesForEveryVoice)
{
    struct Case
    {
        int controller, source;
    };
    const Case cases[] = {{2, 19}, {4, 20}, {11, 21}, {16, 22}, {21, 27}, {84, 28}, {90, 34}};
    for (const Case& c : cases)
    {
        // A fresh instance per case, so a value left by an earlier controller cannot satisfy a
        // later check.
        Rig rig;
        rig.send(0xB0, static_cast<unsigned char>(c.controller), 127);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            ASSERT_EQ(rig.sourceOfVoice(v, c.source), 1.0f) << c.controller << " voice " << v;
            ASSERT_EQ(rig.plugin().modulation.modSourceLin[v][c.source], 1.0f);
        }
    }
    Rig rig;
    // The mod wheel is kept apart, as one value in the MIDI state: 64 / 127 is about 0.504.
    rig.send(0xB0, 1, 64);
    EXPECT_FLOAT_EQ(rig.plugin().midi.modWheel, 64.0f / 127.0f);
}

TEST(Controllers, PressureAndPitchBend)
{
    Rig rig;
    // Key pressure carries the note in its first data byte and the amount in its second; channel
    // pressure has only the amount. Note 30 is not playing, yet its pressure reaches every voice.
    rig.send(0xA0, 30, 127);
    rig.send(0xD0, 64);
    for (int v = 0; v < kMaxVoices; ++v)
    {
        EXPECT_EQ(rig.sourceOfVoice(v, 15), 1.0f);
        EXPECT_FLOAT_EQ(rig.sourceOfVoice(v, 14), 64.0f / 127.0f);
    }

    struct Bend
    {
        int value; // 14-bit
        float bendUp, bendDown, semitones, source;
    };
    // The two lists are offset by one, since "Bend Down" begins with an entry that follows the
    // upward range: one octave is index 12 upwards and 13 downwards.
    const float oneOctave = choice(12, 14.99f), twoSteps = choice(2, 14.99f), asUp = 0.0f;
    // The centre is 8192, so the downward side reaches its full range but the upward side stops
    // one step short. With two semitones up, 16383 gives 4 * (0.99994 - 0.5), about 1.9998
    // semitones, and a source of about 0.9999. The last case shows that a downward range of its
    // own replaces the upward one: -12, not -2.
    const Bend bends[] = {
        {8192, oneOctave, asUp, 0.0f, 0.0f},
        {0, oneOctave, asUp, -12.0f, -1.0f},
        {16383, twoSteps, asUp, 24.0f * (2.0f / 12) * (16383.0f / 16384.0f - 0.5f),
         16383.0f / 8192.0f - 1.0f},
        {0, twoSteps, choice(13, 15.99f), -12.0f, -1.0f}, // "Bend Down" index 13 is "1 Octave"
    };
    for (const Bend& b : bends)
    {
        rig.host->setParameter(kBendUpParam, b.bendUp);
        rig.host->setParameter(kBendDownParam, b.bendDown);
        // Pitch bend sends the low seven bits first: 8192 goes out as 0, 64 and 16383 as 127, 127.
        rig.send(0xE0, static_cast<unsigned char>(b.value & 0x7F), static_cast<unsigned char>(b.value >> 7));
        EXPECT_FLOAT_EQ(rig.plugin().pitchBendSemitones, b.semitones) << b.value;
        EXPECT_FLOAT_EQ(rig.sourceOfVoice(3, 16), b.source) << b.value;
    }
}

// Programs are numbered 0 to 31. A change to 32 must not wrap round to program 0, so the current
// one is moved away from 0 first.
TEST(Controllers, ProgramChangesBelow32Only)
{
    Rig rig;
    rig.send(0xC0, 31);
    EXPECT_EQ(rig.host->dispatch(effGetProgram), 31);
    rig.send(0xC0, 32);
    EXPECT_EQ(rig.host->dispatch(effGetProgram), 31);
}

TEST(Controllers, HoldPedalAndAllNotesOff)
{
    Rig rig;
    rig.host->setParameter(kPlayModeParam, choice(4, 4.01f)); // Arpeggiator
    rig.send(0x90, 60, 100);
    rig.send(0x90, 64, 100);
    ASSERT_EQ(rig.plugin().notes.arp.arpNoteCount, 2);
    // 64 is the lowest value that counts as pedal down, and 63 below the highest that counts as
    // up.
    rig.send(0xB0, 64, 64); // down
    EXPECT_EQ(rig.plugin().midi.holdPedal, 1);
    rig.send(0x80, 60, 0); // the pedal keeps the list whole
    EXPECT_EQ(rig.plugin().notes.arp.arpNoteCount, 2);
    // Key 64 has not been released at this point, yet lifting the pedal drops it from the list
    // together with 60.
    rig.send(0xB0, 64, 63); // up: the list empties
    EXPECT_EQ(rig.plugin().midi.holdPedal, 0);
    EXPECT_EQ(rig.plugin().notes.arp.arpNoteCount, 0);

    // All notes off empties the Legato list and the arpeggiator list too.
    for (int controller : {120, 123})
    {
        Rig legato;
        legato.host->setParameter(kPlayModeParam, choice(2, 4.01f));
        legato.send(0x90, 60, 100);
        // With two keys down, releasing the newer one would normally return to 60. That makes the
        // late note off below a real test: an entry left in the list would open a gate again.
        legato.send(0x90, 64, 100);
        legato.send(0xB0, static_cast<unsigned char>(controller), 0);
        for (int v = 0; v < kMaxVoices; ++v)
            EXPECT_EQ(legato.plugin().notes.gate[v], 0) << controller;
        EXPECT_EQ(legato.plugin().notes.legato.heldNoteCount, -1) << controller;
        legato.send(0x80, 64, 0); // a late note off finds nothing to return to
        for (int v = 0; v < kMaxVoices; ++v)
            EXPECT_EQ(legato.plugin().notes.gate[v], 0) << controller;

        Rig arp;
        arp.host->setParameter(kPlayModeParam, choice(4, 4.01f));
        arp.send(0x90, 60, 100);
        arp.send(0xB0, static_cast<unsigned char>(controller), 0);
        EXPECT_EQ(arp.plugin().notes.arp.arpNoteCount, 0) << controller;
    }
}

TEST(Controllers, HoldPedalInEveryPlayMode)
{
    // Poly, Mono and Legato: the pedal holds a released key's voice at its level, and lets it
    // release when it goes up. Sequencer: the sequence runs on past the key's release until the
    // pedal goes up. (The Arpeggiator's list is in HoldPedalAndAllNotesOff.)
    const auto loudest = [](SynthPlugin& plugin)
    {
        // The highest volume envelope among the voices, so the test need not know which voice took
        // the note.
        float level = 0;
        for (int v = 0; v < kMaxVoices; ++v)
            level = std::max(level, plugin.envelopes.envelopeOutput[kEnvelopeSlotVolume][v]);
        return level;
    };
    for (int mode : {0, 1, 2})
    {
        Rig rig;
        // The settings below are laid over the init program, so they have to come after it.
        rig.host->setParameter(kInitCommand, kCommandTrigger);
        rig.host->setParameter(kPlayModeParam, choice(mode, 4.01f));
        rig.host->setParameter(kAttackTimeBase + kEnvelopeSlotVolume, 0.0f);
        rig.host->setParameter(kDecayTimeBase + kEnvelopeSlotVolume, 0.0f);
        rig.host->setParameter(kSustainLevelBase + kEnvelopeSlotVolume, 0.8f);
        rig.host->setParameter(kReleaseTimeBase + kEnvelopeSlotVolume, 0.5f); // 2^7 ms
        rig.send(0x90, 60, 100);
        for (int block = 0; block < 100; ++block)
            rig.host->process(rig.left, rig.right, 32);
        // The level reached after 100 blocks, about 73 ms, is the reference for the next check; it
        // must be well above zero for a ratio to mean anything.
        const float held = loudest(rig.plugin());
        ASSERT_GT(held, 0.5f) << "mode " << mode;
        rig.send(0xB0, 64, 127);
        rig.send(0x80, 60, 0);
        // 400 blocks are about 290 ms, more than twice the 128 ms release, so a voice that ignored
        // the pedal would have fallen far below 90 % by now.
        for (int block = 0; block < 400; ++block)
            rig.host->process(rig.left, rig.right, 32);
        EXPECT_GT(loudest(rig.plugin()), 0.9f * held) << "mode " << mode << ": held by the pedal";
        rig.send(0xB0, 64, 0);
        // About 0.73 s, several release times, for the level to fall under 0.01.
        for (int block = 0; block < 1000; ++block)
            rig.host->process(rig.left, rig.right, 32);
        EXPECT_LT(loudest(rig.plugin()), 0.01f) << "mode " << mode << ": released with the pedal";
    }

    Rig rig;
    rig.host->setParameter(kPlayModeParam, choice(3, 4.01f));
    rig.send(0x90, 60, 100);
    ASSERT_EQ(rig.plugin().sequencerOut.sequencerRunning, 1);
    rig.send(0xB0, 64, 64);
    rig.send(0x80, 60, 0);
    EXPECT_EQ(rig.plugin().sequencerOut.sequencerRunning, 1);
    rig.send(0xB0, 64, 63);
    EXPECT_EQ(rig.plugin().sequencerOut.sequencerRunning, 0);
}

TEST(Controllers, BankSelectLoadsTheNthBankOfTheFolder)
{
    const std::string root = testing_support::scratchFolder("bank-select");
    std::filesystem::create_directories(root + "/config/Tolm/Mirn");
    std::filesystem::create_directories(root + "/banks");
    std::ofstream(root + "/config/Tolm/Mirn/settings.txt") << "Bank=" << root << "/banks\n";
    // Set before either instance is made, so that both find the bank folder through the settings
    // file written above.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);

    // Two valid banks, made from the factory bank with program 0 renamed; a broken third.
    platform::ResourceView factory;
    ASSERT_TRUE(platform::findResource("BANK", 10200, factory));
    for (const char* name : {"a", "b"})
    {
        std::vector<uint8_t> image(factory.data, factory.data + factory.size);
        // The name field of program 0 follows directly after that program's header.
        char* programName = reinterpret_cast<char*>(fxformat::bankProgramImage(image.data(), 0) +
                                                    fxformat::kProgramHeaderSize);
        // The whole field is cleared, so no tail of a longer factory name remains behind the new
        // one.
        std::memset(programName, 0, fxformat::kNameSize);
        std::snprintf(programName, fxformat::kNameSize, "Bank %s", name);
        // The unnamed stream closes at the end of the statement, so the file is complete before an
        // instance reads it.
        std::ofstream(root + "/banks/" + name + ".fxb", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    std::ofstream(root + "/banks/c.fxb") << "not a bank";

    Rig rig;
    const auto programName = [&]
    {
        char name[kVstMaxProgNameLen] = {};
        rig.host->dispatch(effGetProgramName, 0, 0, name);
        return std::string(name);
    };
    // The value counts from 0 through the files in name order, so 1 is b.fxb. Starting with the
    // second bank shows that the number is used, not just the first file found.
    rig.send(0xB0, 0, 1);
    EXPECT_EQ(programName(), "Bank b");
    EXPECT_EQ(rig.host->dispatch(effGetProgram), 0);
    rig.send(0xB0, 0, 0);
    EXPECT_EQ(programName(), "Bank a");
    rig.send(0xB0, 0, 2); // broken: nothing changes
    EXPECT_EQ(programName(), "Bank a");
    rig.send(0xB0, 0, 3); // no fourth bank
    EXPECT_EQ(programName(), "Bank a");

    // An instance made in this process shares the test's message queue: the broken bank queues its
    // message from the audio thread, the missing one none.
    auto plugin = testing_support::makePlugin();
    char text[256];
    // Empties the queue first, so that a message left by earlier work in this process is not taken
    // for the broken bank's.
    while (platform::takeMessage(text, sizeof text))
    {
    }
    testing_support::queueMidi(*plugin, 0xB0, 0, 2);
    testing_support::render(*plugin, 32);
    ASSERT_TRUE(platform::takeMessage(text, sizeof text));
    EXPECT_STREQ(text, "Invalid .fxb file!");
    testing_support::queueMidi(*plugin, 0xB0, 0, 3);
    testing_support::render(*plugin, 32);
    EXPECT_EQ(platform::pendingMessageCount(), 0u);
    // A good bank still loads after the two failed selects.
    testing_support::queueMidi(*plugin, 0xB0, 0, 1);
    testing_support::render(*plugin, 32);
    char name[kVstMaxProgNameLen] = {};
    plugin->getProgramName(name);
    EXPECT_STREQ(name, "Bank b");
}

TEST(Controllers, AllNotesOffSilencesALatchedArpeggio)
{
    Rig rig;
    rig.host->setParameter(kPlayModeParam, choice(4, 4.01f));
    rig.host->setParameter(kArpLatchParam, 1.0f);
    rig.send(0x90, 60, 100);
    rig.send(0x90, 67, 100);
    rig.send(0x80, 60, 0);
    rig.send(0x80, 67, 0); // latched: the arpeggio goes on
    // Waits up to 200 blocks, about 145 ms, for a step to open a gate after both keys are up.
    // Without this the silence checked later could come from an arpeggio that never ran.
    bool playing = false;
    for (int block = 0; block < 200 && !playing; ++block)
    {
        rig.host->process(rig.left, rig.right, 32);
        for (int v = 0; v < kMaxVoices; ++v)
            playing |= rig.plugin().notes.gate[v] != 0;
    }
    ASSERT_TRUE(playing);

    rig.send(0xB0, 123, 0); // this block takes the controller at its first sample: 32 samples margin
    // From then on, sample by sample for a second: no gate.
    int gatedSamples = 0;
    rig.plugin().sampleProbeContext = &gatedSamples;
    // The probe captures nothing and reaches the counter through the context pointer. It sees
    // gates that open and close within one block, which a check between blocks would miss.
    rig.plugin().sampleProbe = [](const SynthPlugin& plugin, void* context)
    {
        for (int v = 0; v < kMaxVoices; ++v)
            if (plugin.notes.gate[v])
            {
                // Returning at the first open gate counts a sample once, however many voices are
                // gated.
                ++*static_cast<int*>(context);
                return;
            }
    };
    for (int block = 0; block < 44100 / 32; ++block)
        rig.host->process(rig.left, rig.right, 32);
    // Taken off before the counter it points to goes out of scope.
    rig.plugin().sampleProbe = nullptr;
    EXPECT_EQ(gatedSamples, 0);
}

TEST(Controllers, MidiFuzzLeavesNoStuckNoteAfterAllNotesOff)
{
    // Random channel messages, every controller with learn latched now and then, bank selects at
    // every index and program changes, in every play mode, while the host's time info jumps about
    // (transport, positions and tempi, also broken ones, or none at all); then all notes off.
    std::mt19937 rng(1226);
    const double positions[] = {0.0, 0.25, 3.1, -2.0, 1e12, 1e300, std::nan(""), INFINITY};
    const double tempi[] = {120.0, 0.0, -60.0, 1e300, 400.0, 3.5, std::nan("")};
    for (int round = 0; round < 8; ++round)
    {
        Rig rig;
        // Eight rounds over five modes: each mode runs at least once, and modes 0 to 2 a second
        // time with other messages.
        rig.host->setParameter(kPlayModeParam, choice(round % 5, 4.01f));
        for (int message = 0; message < 400; ++message)
        {
            // Note on and controllers are listed twice, so each comes up in 2 of 9 messages on
            // average.
            const unsigned char statuses[] = {0x80, 0x90, 0x90, 0xA0, 0xB0, 0xB0, 0xC0, 0xD0, 0xE0};
            const unsigned char status =
                statuses[rng() % std::size(statuses)] | static_cast<unsigned char>(rng() % 16);
            if (rng() % 50 == 0)
            {
                rig.host->setParameter(kMidiLearnTargetParam, tagOf(static_cast<int>(rng() % kNumParams)));
                rig.host->setParameter(rng() % 2 ? kMidiLatchCommand : kMidiUnlatchCommand, kCommandTrigger);
            }
            if (rng() % 8 == 0)
            {
                rig.host->playing = rng() % 2 != 0;
                rig.host->ppqPos = positions[rng() % std::size(positions)];
                rig.host->tempo = tempi[rng() % std::size(tempi)];
                rig.host->timeInfoAvailable = rng() % 4 != 0;
            }
            // The offset, 0 to 31, falls anywhere inside the 32-sample block, so events also
            // arrive in mid-block.
            rig.host->sendMidi({vsthost::PluginHost::midiEvent(static_cast<int>(rng() % 32), status,
                                                               static_cast<unsigned char>(rng() % 128),
                                                               static_cast<unsigned char>(rng() % 128))});
            rig.host->process(rig.left, rig.right, 32);
            // Checked after every message, so a failure names the message after which the output
            // stopped being finite.
            for (size_t i = 0; i < rig.left.size(); ++i)
                ASSERT_TRUE(std::isfinite(rig.left[i]) && std::isfinite(rig.right[i]))
                    << round << " " << message;
        }
        // The hold pedal up and all notes off: nothing may sound on after them.
        rig.send(0xB0, 64, 0);
        // Sent after the pedal is up, so that no held state is left to keep a note alive.
        rig.send(0xB0, 123, 0);
        rig.host->process(rig.left, rig.right, 32);
        // The transport stays as the last random change left it. The gates must remain shut for
        // 100 blocks, about 73 ms, so a sequencer or arpeggiator that restarts a note within that
        // time is caught too.
        for (int block = 0; block < 100; ++block)
        {
            rig.host->process(rig.left, rig.right, 32);
            for (int v = 0; v < kMaxVoices; ++v)
                ASSERT_EQ(rig.plugin().notes.gate[v], 0) << "round " << round << " voice " << v;
        }
    }
}
