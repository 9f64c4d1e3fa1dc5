// The engine through the plug-in's VST interface: the built Mirn.so is loaded with the host
// library, played with MIDI, and its engine state is traced after every sample through the
// instance's sample probe. The trace must not depend on the host's block size, on how events are
// split across blocks, or on the render loop's run length; notes start at their sample; and the
// play modes allocate voices as the note handling says.

#include "support/PluginSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testing_support::choice;
using testing_support::instanceOf;

namespace
{
// What one sample leaves of the engine: gates, the nine envelope outputs, the glide pitch and the
// six phase increments of every voice.
struct TraceSample
{
    uint8_t gate[kMaxVoices];
    float envelopeOutput[kEnvelopesPerVoice][kMaxVoices];
    float glidePitch[kMaxVoices];
    int32_t phaseIncrement[kOscillators][kMaxVoices];
};

void recordSample(const SynthPlugin& plugin, void* context)
{
    auto& trace = *static_cast<std::vector<TraceSample>*>(context);
    TraceSample s;
    std::memcpy(s.gate, plugin.notes.gate, sizeof s.gate);
    std::memcpy(s.envelopeOutput, plugin.envelopes.envelopeOutput, sizeof s.envelopeOutput);
    std::memcpy(s.glidePitch, plugin.notes.glidePitch, sizeof s.glidePitch);
    std::memcpy(s.phaseIncrement, plugin.voiceControl.phaseIncrement, sizeof s.phaseIncrement);
    trace.push_back(s);
}

// A MIDI message to be performed at an absolute sample.
struct TimedMessage
{
    int sample;
    unsigned char status, data1, data2;
};

// Plays messages through a freshly loaded instance in blocks of blockFrames. Each message is queued
// queueEarly blocks before the one that holds its sample (with the offset that still performs it
// there), so some events cross block boundaries while they count down.
struct Player
{
    std::unique_ptr<vsthost::PluginHost> host = testing_support::loadPlugin();
    std::vector<TraceSample> trace;

    Player(const std::vector<std::pair<int, float>>& settings, int runLimit)
    {
        host->start(44100, 512);
        for (const auto& [index, value] : settings)
            host->setParameter(index, value);
        SynthPlugin& plugin = instanceOf(*host);
        plugin.renderRunLimit = runLimit;
        plugin.sampleProbe = recordSample;
        plugin.sampleProbeContext = &trace;
    }

    void play(const std::vector<TimedMessage>& messages, int totalFrames, int blockFrames, int queueEarly)
    {
        trace.reserve(totalFrames);
        std::vector<float> left, right;
        for (int start = 0; start < totalFrames; start += blockFrames)
        {
            std::vector<VstMidiEvent> events;
            for (const TimedMessage& m : messages)
            {
                const int due = m.sample / blockFrames; // the block that performs it
                const int queuedIn = due - (m.sample % 3 == 0 ? queueEarly : 0);
                if (std::max(queuedIn, 0) * blockFrames != start)
                    continue;
                // An offset d is performed d samples into the block it was queued in.
                events.push_back(
                    vsthost::PluginHost::midiEvent(m.sample - start, m.status, m.data1, m.data2));
            }
            if (!events.empty())
                host->sendMidi(events);
            host->process(left, right, std::min(blockFrames, totalFrames - start));
        }
    }
};

// A phrase of chords, single notes and releases at distinct samples.
std::vector<TimedMessage> phrase()
{
    std::vector<TimedMessage> m;
    const int notes[] = {60, 64, 67, 72, 55, 48, 76, 79, 62, 65, 69, 71, 74, 50, 53, 57, 59, 81};
    int t = 3;
    for (int i = 0; i < 18; ++i)
    {
        m.push_back({t, 0x90, static_cast<unsigned char>(notes[i]), static_cast<unsigned char>(40 + 5 * i)});
        t += 37 + 53 * (i % 5);
        if (i % 3 == 2)
        {
            m.push_back({t, 0x80, static_cast<unsigned char>(notes[i - 2]), 64});
            t += 29;
        }
    }
    for (int i = 0; i < 18; i += 2)
    {
        m.push_back({t, 0x80, static_cast<unsigned char>(notes[i]), 0});
        t += 211;
    }
    return m;
}

struct ModeCase
{
    const char* name;
    std::vector<std::pair<int, float>> settings;
};

const std::vector<ModeCase>& modeCases()
{
    static const std::vector<ModeCase> cases = {
        {"Poly", {{kPlayModeParam, choice(0, 4.01f)}, {kVoicesParam, 1.0f}}},
        {"Poly, 5 voices, const rate glide",
         {{kPlayModeParam, choice(0, 4.01f)},
          {kVoicesParam, 0.26f},
          {kPortModeParam, choice(1, 4.99f)},
          {kPortTimeParam, 0.3f}}},
        {"Mono, unison 3, const time glide",
         {{kPlayModeParam, choice(1, 4.01f)},
          {kMonoUnisonParam, choice(2, 7.99f)},
          {kPortModeParam, choice(2, 4.99f)},
          {kPortTimeParam, 0.4f}}},
        {"Legato, held time glide",
         {{kPlayModeParam, choice(2, 4.01f)}, {kPortModeParam, choice(4, 4.99f)}, {kPortTimeParam, 0.35f}}},
        // The sequencer on the internal tempo, starting at once (no wait for the host's grid).
        {"Sequencer",
         {{kPlayModeParam, choice(3, 4.01f)},
          {kSequencerSyncingParam, 0.0f},
          {kTempoModeParam, 1.0f},
          {kTempoParam, 0.8f}}},
        // The arpeggiator with the host's transport stopped: its clock runs from the first tick.
        {"Arpeggiator", {{kPlayModeParam, choice(4, 4.01f)}, {kTempoModeParam, 1.0f}, {kTempoParam, 0.8f}}},
    };
    return cases;
}

bool sameTrace(const std::vector<TraceSample>& a, const std::vector<TraceSample>& b, std::string& where)
{
    if (a.size() != b.size())
    {
        where = "length " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(TraceSample)) != 0)
        {
            where = "sample " + std::to_string(i);
            return false;
        }
    return true;
}
} // namespace

TEST(EngineTrace, IsTheSameForEveryBlockSizeEventSplitAndRunLength)
{
    constexpr int kFrames = 3 * 4096;
    const auto messages = phrase();
    for (const ModeCase& mode : modeCases())
    {
        Player reference(mode.settings, 1);
        reference.play(messages, kFrames, 1, 0);
        ASSERT_EQ(reference.trace.size(), static_cast<size_t>(kFrames));
        // The phrase reaches the engine: voices are gated, envelopes move, oscillators get their
        // increments and pitches change.
        bool gated = false, moved = false, tuned = false, glided = false;
        for (const TraceSample& s : reference.trace)
            for (int v = 0; v < kMaxVoices; ++v)
            {
                gated |= s.gate[v] != 0;
                moved |= s.envelopeOutput[0][v] > 0.0f;
                tuned |= s.phaseIncrement[0][v] != 0;
                glided |= s.glidePitch[v] != reference.trace.back().glidePitch[v];
            }
        EXPECT_TRUE(gated && moved && tuned && glided) << mode.name;

        struct Run
        {
            int blockFrames, queueEarly, runLimit;
        };
        const Run runs[] = {{1, 0, 16},  {7, 1, 64},   {64, 2, 1},   {64, 1, 16},
                            {512, 1, 1}, {512, 0, 16}, {512, 1, 64}, {4096, 1, 16}};
        for (const Run& run : runs)
        {
            Player player(mode.settings, run.runLimit);
            player.play(messages, kFrames, run.blockFrames, run.queueEarly);
            std::string where;
            EXPECT_TRUE(sameTrace(reference.trace, player.trace, where))
                << mode.name << ", blocks of " << run.blockFrames << ", queued " << run.queueEarly
                << " early, runs of " << run.runLimit << ": differs at " << where;
        }
    }
}

TEST(EngineTrace, NotesStartAtTheirOffset)
{
    for (int offset : {0, 1, 5, 300, 511})
    {
        Player player({{kPlayModeParam, choice(0, 4.01f)}}, 64);
        player.host->sendMidi({vsthost::PluginHost::midiEvent(offset, 0x90, 60, 100)});
        std::vector<float> left, right;
        player.host->process(left, right, 512);
        const int expected = offset;
        int first = -1;
        for (size_t i = 0; i < player.trace.size() && first < 0; ++i)
            for (int v = 0; v < kMaxVoices; ++v)
                if (player.trace[i].gate[v])
                    first = static_cast<int>(i);
        EXPECT_EQ(first, expected) << "offset " << offset;
    }
}
