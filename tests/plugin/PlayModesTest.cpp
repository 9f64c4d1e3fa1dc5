// Voice allocation through the plug-in's VST interface: notes sent as MIDI to the loaded Mirn.so,
// and the voices they gate read from the instance after the block. Each case is a play mode with
// its settings, a sequence of notes, and the voices expected to hold which note.

#include "support/PluginSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using testing_support::choice;
using testing_support::instanceOf;

namespace
{
// A voice count v gives int(15.99 v) + 1 voices.
float voicesValue(int count)
{
    return (count - 1 + 0.5f) / 15.99f;
}

struct Note
{
    bool on;
    int note;
};

struct AllocationCase
{
    const char* name;
    std::vector<std::pair<int, float>> settings;
    std::vector<Note> notes;
    std::map<int, int> gatedVoices; // voice -> the note it holds; every other voice is not gated
};

// Plays the notes one per block, so each is performed before the next.
std::unique_ptr<vsthost::PluginHost> play(const AllocationCase& c)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 64);
    for (const auto& [index, value] : c.settings)
        host->setParameter(index, value);
    std::vector<float> left, right;
    for (const Note& n : c.notes)
    {
        host->sendMidi({vsthost::PluginHost::midiEvent(0, n.on ? 0x90 : 0x80, n.note, n.on ? 100 : 0)});
        host->process(left, right, 64);
    }
    return host;
}
} // namespace

TEST(PlayModes, VoiceAllocationFollowsThePlayMode)
{
    const float poly = choice(0, 4.01f), mono = choice(1, 4.01f), legato = choice(2, 4.01f);
    const std::vector<AllocationCase> cases = {
        {"Poly takes the voice after the last one",
         {{kPlayModeParam, poly}, {kVoicesParam, voicesValue(4)}},
         {{true, 60}, {true, 62}, {true, 64}},
         {{1, 60}, {2, 62}, {3, 64}}},
        {"Poly skips gated voices and wraps",
         {{kPlayModeParam, poly}, {kVoicesParam, voicesValue(4)}},
         {{true, 60}, {true, 62}, {true, 64}, {false, 60}, {true, 65}},
         {{0, 65}, {2, 62}, {3, 64}}},
        {"Poly steals the voice after the last one when all are gated",
         {{kPlayModeParam, poly}, {kVoicesParam, voicesValue(4)}},
         {{true, 60}, {true, 62}, {true, 64}, {true, 65}, {true, 67}},
         {{0, 65}, {1, 67}, {2, 62}, {3, 64}}},
        {"Poly at Voices 1.0 plays 16 voices",
         {{kPlayModeParam, poly}, {kVoicesParam, 1.0f}},
         {{true, 40},
          {true, 41},
          {true, 42},
          {true, 43},
          {true, 44},
          {true, 45},
          {true, 46},
          {true, 47},
          {true, 48},
          {true, 49},
          {true, 50},
          {true, 51},
          {true, 52},
          {true, 53},
          {true, 54},
          {true, 55},
          {true, 56}},
         {{0, 55},
          {1, 56},
          {2, 41},
          {3, 42},
          {4, 43},
          {5, 44},
          {6, 45},
          {7, 46},
          {8, 47},
          {9, 48},
          {10, 49},
          {11, 50},
          {12, 51},
          {13, 52},
          {14, 53},
          {15, 54}}},
        {"Mono starts after the previous note's voices, unison 3",
         {{kPlayModeParam, mono}, {kVoicesParam, 1.0f}, {kMonoUnisonParam, choice(2, 7.99f)}},
         {{true, 60}, {true, 62}},
         {{4, 62}, {5, 62}, {6, 62}}},
        {"Mono's first note after silence starts on voice 1",
         {{kPlayModeParam, mono}, {kVoicesParam, 1.0f}},
         {{true, 60}},
         {{1, 60}}},
        {"Legato moves one voice and returns to the held note",
         {{kPlayModeParam, legato}, {kVoicesParam, 1.0f}},
         {{true, 60}, {true, 64}, {false, 64}},
         {{1, 60}}},
        {"Legato releases when the last held note goes",
         {{kPlayModeParam, legato}, {kVoicesParam, 1.0f}},
         {{true, 60}, {true, 64}, {false, 64}, {false, 60}},
         {}},
    };
    for (const AllocationCase& c : cases)
    {
        auto host = play(c);
        const SynthPlugin& plugin = instanceOf(*host);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            const auto expected = c.gatedVoices.find(v);
            if (expected == c.gatedVoices.end())
            {
                EXPECT_EQ(plugin.notes.gate[v], 0) << c.name << ": voice " << v;
                continue;
            }
            EXPECT_EQ(plugin.notes.gate[v], 1) << c.name << ": voice " << v;
            EXPECT_EQ(plugin.notes.voiceNote[v], expected->second) << c.name << ": voice " << v;
        }
    }
}

TEST(PlayModes, ALowerVoiceCountAtANoteOnClearsTheVoicesAboveIt)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 64);
    host->setParameter(kPlayModeParam, choice(0, 4.01f));
    host->setParameter(kVoicesParam, 1.0f);
    std::vector<float> left, right;
    for (int note : {60, 62, 64, 65, 67, 69})
    {
        host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, note, 100)});
        host->process(left, right, 64);
    }
    // Voices 1..6 hold notes; with 3 voices the next note must not leave 3..6 stranded.
    host->setParameter(kVoicesParam, voicesValue(3));
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 71, 100)});
    host->process(left, right, 64);
    const SynthPlugin& plugin = instanceOf(*host);
    EXPECT_EQ(plugin.notes.voiceCount, 3);
    for (int v = 3; v < kMaxVoices; ++v)
        EXPECT_EQ(plugin.notes.gate[v], 0) << "voice " << v;
}

TEST(PlayModes, ConstantTimeGlideTakesItsTicks)
{
    // Port Time p gives 2^(12 p) ticks of 16 samples: p = 1/3 gives 16 ticks, 256 samples.
    auto host = testing_support::loadPlugin();
    host->start(44100, 16);
    host->setParameter(kPlayModeParam, choice(1, 4.01f));
    host->setParameter(kVoicesParam, 1.0f);
    host->setParameter(kPortModeParam, choice(2, 4.99f));
    host->setParameter(kPortTimeParam, 1.0f / 3.0f);
    std::vector<float> left, right;
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 57, 100)});
    host->process(left, right, 16);
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 69, 100)});
    host->process(left, right, 16);
    const SynthPlugin& plugin = instanceOf(*host);
    const int voice = 2; // the second Mono note's voice
    ASSERT_EQ(plugin.notes.voiceNote[voice], 69);
    const double ticks = std::pow(2.0, 12.0 * (1.0 / 3.0));
    int ticksTaken = 0;
    for (; ticksTaken < 100 && plugin.notes.glidePitch[voice] < 1.0f; ++ticksTaken)
        host->process(left, right, 16);
    // One tick already ran in the note's block; the glide reaches the octave within a tick of T.
    EXPECT_NEAR(ticksTaken + 1, ticks, 1.0);
    EXPECT_EQ(plugin.notes.glidePitch[voice], 1.0f);
}

TEST(PlayModes, VolumeAttackLastsItsTimeAtEverySampleRate)
{
    // Attack 0 with "Global Env Attack" at its centre is the shortest attack, 2^1.4 ms; the attack
    // ends (the volume envelope enters its decay) that long after the note, within one 4-sample step.
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        auto host = testing_support::loadPlugin();
        host->start(rate, 1);
        const std::pair<int, float> settings[] = {
            {kPlayModeParam, choice(0, 4.01f)}, {kAttackTimeBase, 0.0f},   {kGlobalEnvAttackParam, 0.5f},
            {kGlobalEnvSpeedParam, 0.5f},       {kPreDelayTimeBase, 0.0f}, {kKeyToSpeedBase, 0.5f},
            {kVelocityToSpeedBase, 0.5f},       {kHoldTimeBase, 0.0f}};
        for (const auto& [index, value] : settings)
            host->setParameter(index, value);
        std::vector<float> left, right;
        host->sendMidi({vsthost::PluginHost::midiEvent(1, 0x90, 57, 127)});
        const SynthPlugin& plugin = instanceOf(*host);
        int samples = 0, voice = -1;
        for (; samples < 2000; ++samples)
        {
            host->process(left, right, 1);
            for (int v = 0; voice < 0 && v < kMaxVoices; ++v)
                if (plugin.notes.gate[v])
                    voice = v;
            if (voice >= 0 && plugin.envelopes.stage[kEnvelopeSlotVolume][voice] != 0)
                break;
        }
        const double attackSamples = std::pow(2.0, 1.4) * rate / 1000.0;
        // The hold of 2^0 ms follows the attack before the decay begins.
        const double holdSamples = rate / 1000.0;
        EXPECT_NEAR(samples, attackSamples + holdSamples, 4.0) << rate;
    }
}

TEST(PlayModes, TheArpeggiatorPlaysTheHeldNotesOnVoicesZeroToSeven)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 64);
    host->setParameter(kPlayModeParam, choice(4, 4.01f));
    std::vector<float> left, right;
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 60, 100),
                    vsthost::PluginHost::midiEvent(1, 0x90, 64, 100),
                    vsthost::PluginHost::midiEvent(2, 0x90, 67, 100)});
    const SynthPlugin& plugin = instanceOf(*host);
    std::map<int, int> started; // note (folded into one octave) -> times seen gated
    for (int block = 0; block < 44100 / 64; ++block)
    {
        host->process(left, right, 64);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            if (!plugin.notes.gate[v])
                continue;
            ASSERT_LT(v, 8) << "the arpeggiator plays voices 0 to 7 only";
            const int note = plugin.notes.voiceNote[v];
            ASSERT_TRUE(note % 12 == 0 || note % 12 == 4 || note % 12 == 7) << note;
            ++started[note % 12];
        }
    }
    EXPECT_EQ(started.size(), 3u); // every held note is played within the second
}
