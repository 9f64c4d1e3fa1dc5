// The sequencer and the arpeggiator against a scripted host transport, through the plug-in's VST
// interface: the built Mirn.so is loaded with the host library, which reports each block's time
// info from a HostTimeline (tempo, position, transport start and stop, loops). Note starts are read
// after every sample through the instance's sample probe (a started voice's counter reads 0 on its
// first sample), and every script is rendered in blocks of 1, 64 and 4096 samples, which must give
// the same bytes and the same note starts.
//
// The expected samples are worked out here from the song's tempo and position. At 32768 Hz and 120
// BPM a quarter note is 16384 samples and a sixteenth 4096, so positions, step rates and swing
// factors of 0.75 and 1.5 are exact binary fractions and no expectation sits on a rounding edge.
// The engine's 16-sample ticks fall on the samples whose 1-based count is a multiple of 16 (sample
// indices 15, 31, ...). Script changes and MIDI come at multiples of 4096, the block starts that
// every block size tested shares, since a host reports its time and delivers its events per block.

#include "support/PluginSupport.h"

#include "host/HostTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testing_support::choice;
using testing_support::instanceOf;

namespace
{
constexpr double kRate = 32768.0;
constexpr double kTempo = 120.0;
constexpr int64_t kQuarter = 16384; // samples per quarter note at kTempo
constexpr int64_t kSixteenth = 4096;
constexpr int64_t kTickPeriod = 16;

// The first tick at or after sample (a sample index; ticks run at indices 15, 31, ...).
int64_t tickFrom(int64_t sample)
{
    return sample + (kTickPeriod - 1 - sample % kTickPeriod);
}

// The first tick at or after a real-valued sample position.
int64_t tickFrom(double sample)
{
    return tickFrom(static_cast<int64_t>(std::ceil(sample)));
}

// The sample at which a song playing at kTempo from startPpq at startSample reaches ppq.
double sampleOfPpq(double ppq, double startPpq, int64_t startSample)
{
    return static_cast<double>(startSample) + (ppq - startPpq) * 60.0 * kRate / kTempo;
}

// The first grid point (a multiple of a sixteenth, ppq x 4 whole) after the song position ppq.
double nextSixteenthAfter(double ppq)
{
    return (std::floor(ppq * 4.0) + 1.0) / 4.0;
}

struct NoteStart
{
    int64_t sample;
    int voice;
    int note;
    bool operator==(const NoteStart&) const = default;
};

// What the probe sees: the note starts, whether any gate is set, and the sequencer's voice gain,
// sample by sample.
struct Capture
{
    std::vector<NoteStart> starts;
    std::vector<uint8_t> gated;
    std::vector<float> seqGain;
};

void probe(const SynthPlugin& plugin, void* context)
{
    auto& capture = *static_cast<Capture*>(context);
    const auto sample = static_cast<int64_t>(capture.gated.size());
    bool gated = false;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        gated |= plugin.notes.gate[v] != 0;
        if (v < plugin.notes.voiceCount && plugin.timing.voiceCounter[v] == 0)
            capture.starts.push_back({sample, v, plugin.notes.voiceNote[v]});
    }
    capture.gated.push_back(gated ? 1 : 0);
    capture.seqGain.push_back(plugin.sequencerOut.seqVoiceGain);
}

struct Message
{
    int64_t sample; // a multiple of kSixteenth
    unsigned char status, data1, data2;
};

std::vector<Message> chord(int64_t sample, bool on, std::vector<int> notes = {64, 60, 67})
{
    std::vector<Message> m;
    for (int note : notes)
        m.push_back({sample, static_cast<unsigned char>(on ? 0x90 : 0x80), static_cast<unsigned char>(note),
                     static_cast<unsigned char>(on ? 100 : 0)});
    return m;
}

struct Script
{
    std::vector<std::pair<int, float>> settings;
    std::vector<Message> midi;
    int64_t frames = 0;
    // The song: playing or standing at startPpq, with its script of changes.
    double startPpq = 0.125;
    bool playing = true;
    std::function<void(vsthost::HostTimeline&)> changes;
    bool timeInfo = true; // false: the host answers no time info at all
    double rate = kRate;
    int program = -1; // a factory program to select first; -1: the init program
};

struct Rendered
{
    Capture capture;
    std::vector<float> left, right;
};

Rendered render(const Script& script, int blockFrames)
{
    Rendered out;
    auto host = testing_support::loadPlugin();
    host->start(static_cast<float>(script.rate), blockFrames);
    if (script.program >= 0)
        host->dispatch(effSetProgram, 0, script.program);
    else
        host->setParameter(kInitCommand, kCommandTrigger);
    for (const auto& [index, value] : script.settings)
        host->setParameter(index, value);
    vsthost::HostTimeline song(script.rate, kTempo, script.startPpq, script.playing);
    if (script.changes)
        script.changes(song);
    host->timeline = &song;
    host->timeInfoAvailable = script.timeInfo;
    SynthPlugin& plugin = instanceOf(*host);
    plugin.random.seed(1226); // each instance seeds from the clock; "Random" must repeat here
    out.capture.gated.reserve(static_cast<size_t>(script.frames));
    out.capture.seqGain.reserve(static_cast<size_t>(script.frames));
    plugin.sampleProbe = probe;
    plugin.sampleProbeContext = &out.capture;

    std::vector<float> left, right;
    for (int64_t first = 0; first < script.frames; first += blockFrames)
    {
        const int frames = static_cast<int>(std::min<int64_t>(blockFrames, script.frames - first));
        std::vector<VstMidiEvent> events;
        for (const Message& m : script.midi)
        {
            EXPECT_EQ(m.sample % kSixteenth, 0) << "MIDI off the shared block starts";
            if (m.sample >= first && m.sample < first + frames)
                events.push_back(vsthost::PluginHost::midiEvent(static_cast<int>(m.sample - first), m.status,
                                                                m.data1, m.data2));
        }
        if (!events.empty())
            host->sendMidi(events);
        host->process(left, right, frames);
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    plugin.sampleProbe = nullptr;
    return out;
}

bool sameBytes(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Renders the script in blocks of 4096, 64 and 1; the three must agree byte for byte and start the
// same notes at the same samples. Returns the render in blocks of 4096.
Rendered renderInEveryBlockSize(const Script& script, const std::string& what)
{
    Rendered reference = render(script, 4096);
    for (int blockFrames : {64, 1})
    {
        const Rendered other = render(script, blockFrames);
        EXPECT_TRUE(sameBytes(reference.left, other.left) && sameBytes(reference.right, other.right))
            << what << ": the output in blocks of " << blockFrames << " differs from blocks of 4096";
        EXPECT_EQ(reference.capture.starts, other.capture.starts)
            << what << ": the note starts in blocks of " << blockFrames << " differ from blocks of 4096";
    }
    return reference;
}

// The note starts grouped by sample: sample -> the notes started there, in start order.
std::map<int64_t, std::vector<int>> startsBySample(const Capture& capture)
{
    std::map<int64_t, std::vector<int>> bySample;
    for (const NoteStart& s : capture.starts)
        bySample[s.sample].push_back(s.note);
    return bySample;
}

std::vector<int64_t> startSamples(const Capture& capture)
{
    std::vector<int64_t> samples;
    for (const auto& [sample, notes] : startsBySample(capture))
        samples.push_back(sample);
    return samples;
}

std::vector<int> startNotes(const Capture& capture)
{
    std::vector<int> notes;
    for (const NoteStart& s : capture.starts)
        notes.push_back(s.note);
    return notes;
}

// ---- Settings ----

float arpModeValue(int mode)
{
    return choice(mode, 19.99f);
}

// The arpeggiator following the host's tempo (ratio 1, one step per sixteenth) and waiting for its
// grid, "Up" over one octave, 32 steps of plain notes ("R" on, no rest, no slide, "Tune" 0, key
// velocity), each sounding for half its step.
std::vector<std::pair<int, float>> arpSettings(int mode = 0)
{
    std::vector<std::pair<int, float>> s = {
        {kPlayModeParam, choice(4, 4.01f)},
        {kTempoModeParam, 0.0f},
        {kTempoParam, choice(4, 8.99f)},
        {kArpSpeedParam, choice(4, 8.99f)},
        {kArpSyncParam, 0.0f},
        {kArpModeParam, arpModeValue(mode)},
        {kArpLatchParam, 0.0f},
        {kArpOctavesParam, 0.0f},
        {kArpLengthParam, 0.5f},
        {kArpSwingParam, 0.0f},
        {kArpNoStepsParam, 1.0f},
        {kVelKeyArpMixParam, 1.0f},
    };
    for (int step = 0; step < kArpStepCount; ++step)
    {
        s.push_back({kArpRetriggerLaneBase + step, 1.0f});
        s.push_back({kArpRestLaneBase + step, 0.0f});
        s.push_back({kArpVelocityLaneBase + step, 1.0f});
        s.push_back({kArpTuneLaneBase + step, 0.5f});
        s.push_back({kArpFreeLaneBase + step, 0.5f});
        s.push_back({kArpSlideLaneBase + step, 0.0f});
        s.push_back({kArpLengthLaneBase + step, 1.0f});
    }
    return s;
}

// The sequencer on the host's tempo (ratio 1, one step per sixteenth), 8 steps, each starting a
// note on the next of 4 voices, without swing, slide or smoothing delay.
std::vector<std::pair<int, float>> seqSettings(int syncing)
{
    std::vector<std::pair<int, float>> s = {
        {kPlayModeParam, choice(3, 4.01f)},
        {kTempoModeParam, 0.0f},
        {kTempoParam, choice(4, 8.99f)},
        {kSeqSpeedParam, choice(4, 8.99f)},
        {kGlobalSeqSpeedParam, choice(4, 8.99f)},
        {kSequencerSyncingParam, choice(syncing, 2.99f)},
        {kSeqLengthParam, choice(7, 31.99f)},
        {kSeqSwingParam, 0.0f},
        {kSeqSlideParam, 0.0f},
        {kSeqVolSmoothParam, 0.0f},
        {kVoicesParam, choice(3, 15.99f)},
    };
    for (int step = 0; step < kSeqStepCount; ++step)
    {
        s.push_back({kSeqRestLaneBase + step, 0.0f});
        s.push_back({kSeqRetriggerLaneBase + step, 1.0f});
        s.push_back({kSeqTuneLaneBase + step, 0.5f});
        s.push_back({kSeqVolumeLaneBase + step, 1.0f});
        s.push_back({kSeqFilterALaneBase + step, 0.5f});
        s.push_back({kSeqFilterBLaneBase + step, 0.5f});
        s.push_back({kSeqSlideLaneBase + step, 0.0f});
        s.push_back({kSeqFreeLaneBase + step, 0.5f});
    }
    return s;
}

std::vector<std::pair<int, float>> with(std::vector<std::pair<int, float>> base,
                                        const std::vector<std::pair<int, float>>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// A note off that names no held note, sent first: in the Arpeggiator play mode every note off with
// the latch off hands "Arp Mode" to the render loop's choice between the one-note and chord ticks.
const Message kHandOverMode{0, 0x80, 100, 0};

// The standard arpeggio: the song plays from quarter 0.125 (half a sixteenth off the grid), so its
// sixteenths begin at samples 2048 + 4096 k; the chord 64, 60, 67 is pressed at 8192, half a
// sixteenth in. A running tick found the list empty before (the first grid point, at 2048), so the
// order starts from its first note.
constexpr int64_t kChordAt = 2 * kSixteenth;
int64_t firstArpTick()
{
    const double songAtChord = 0.125 + static_cast<double>(kChordAt) / kQuarter;
    return tickFrom(sampleOfPpq(nextSixteenthAfter(songAtChord), 0.125, 0));
}
} // namespace

TEST(HostSync, EveryArpModePlaysOnTheSixteenthsOfThePlayingHost)
{
    struct Case
    {
        int mode;
        std::vector<int> notes; // one per step; empty: any of the held notes
    };
    // Keys pressed 64, 60, 67 (sorted 60, 64, 67).
    const Case cases[] = {
        {0, {64, 60, 67, 64, 60, 67}}, // Up
        {1, {67, 60, 64, 67, 60, 64}}, // Down
        {2, {60, 67, 60, 64, 60, 67}}, // Up/Down: indices 1, 2, 1, 0, 1, 2
        {3, {60, 64, 60, 67, 60, 64}}, // Down/Up: from the top 1, 0, 1, 2, 1, 0
        {4, {}},                       // Random
        {5, {60, 64, 67, 60, 64, 67}}, // Ordered
        {6, {67, 64, 60, 67, 64, 60}}, // Rev. Ordered
        {7, {64, 67, 64, 60, 64, 67}}, // Ordered Up/Down
        {8, {64, 60, 64, 67, 64, 60}}, // Ordered Down/Up
        {9, {}},                       // Chord: all three at every step
    };
    constexpr int kSteps = 6;
    const int64_t first = firstArpTick();
    ASSERT_EQ(first, 10255); // the grid point at 10240 (quarter 0.75), its first tick
    for (const Case& c : cases)
    {
        Script script;
        script.settings = arpSettings(c.mode);
        script.midi = {kHandOverMode};
        for (const Message& m : chord(kChordAt, true))
            script.midi.push_back(m);
        script.frames = first + (kSteps - 1) * kSixteenth + 100;
        const std::string what = "mode " + std::to_string(c.mode);
        const Rendered r = renderInEveryBlockSize(script, what);

        std::vector<int64_t> expectedSamples;
        for (int k = 0; k < kSteps; ++k)
            expectedSamples.push_back(first + k * kSixteenth);
        EXPECT_EQ(startSamples(r.capture), expectedSamples) << what;
        const auto bySample = startsBySample(r.capture);
        if (c.mode == 9)
        {
            for (const auto& [sample, notes] : bySample)
                EXPECT_EQ(std::multiset<int>(notes.begin(), notes.end()), (std::multiset<int>{60, 64, 67}))
                    << what << " at " << sample;
        }
        else if (c.notes.empty())
        {
            for (const auto& [sample, notes] : bySample)
            {
                ASSERT_EQ(notes.size(), 1u) << what << " at " << sample;
                EXPECT_TRUE(notes[0] == 60 || notes[0] == 64 || notes[0] == 67) << what << ": " << notes[0];
            }
        }
        else
        {
            EXPECT_EQ(startNotes(r.capture), c.notes) << what;
        }
        for (const NoteStart& s : r.capture.starts)
            EXPECT_LT(s.voice, 8) << what;
        // "Arp Length" 0.5: the gates close within each step's second half.
        EXPECT_TRUE(r.capture.gated[first + kSixteenth / 2 - kTickPeriod]) << what;
        EXPECT_FALSE(r.capture.gated[first + kSixteenth / 2 + kTickPeriod]) << what;
    }
}

TEST(HostSync, SwingLatchAndLanesKeepTheArpeggioOnItsClock)
{
    const int64_t first = firstArpTick();
    // Swing 1: the steps last 4/3 and 2/3 of a sixteenth (factors 0.75 and 1.5 on 256 ticks per
    // sixteenth: 1024 and 512 thirds of a tick), a long one first (the swing index flips to 1 as step
    // 0 plays). The first running tick moves the clock from -1 tick-step by 1.5 tick-steps (the
    // factor before the flip), so step 0 is under way by a third of a tick (half a tick-step at 0.75)
    // when it plays. Every later step plays at the first tick its boundary has reached.
    std::vector<int64_t> swung = {first};
    int64_t boundaryThirds = -1;
    for (int k = 0; k < 6; ++k)
    {
        boundaryThirds += k % 2 == 0 ? 1024 : 512;
        swung.push_back(first + kTickPeriod * ((boundaryThirds + 2) / 3));
    }
    ASSERT_EQ(swung[2] - swung[0], 2 * kSixteenth); // each pair of steps lasts two sixteenths

    std::vector<int64_t> plain;
    for (int k = 0; k < 7; ++k)
        plain.push_back(first + k * kSixteenth);
    const int64_t releaseAt = 4 * kSixteenth; // the keys go up after steps 0 and 1 (10255, 14351)

    // The lanes: 4 steps; step 1 a rest (its "R" on), step 2 a tie ("R" off), step 3 an octave up.
    const float octaveUp = (12.0f + 36.0f + 0.5f) / 72.99f;
    const std::vector<std::pair<int, float>> lanes = {{kArpNoStepsParam, choice(3, 31.99f)},
                                                      {kArpLengthParam, 1.0f},
                                                      {kArpRestLaneBase + 1, 1.0f},
                                                      {kArpRetriggerLaneBase + 2, 0.0f},
                                                      {kArpTuneLaneBase + 3, octaveUp}};
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> settings;
        bool release; // the keys go up at releaseAt
        std::vector<int64_t> samples;
        std::vector<int> notes; // empty: not checked
    };
    const Case cases[] = {
        {"Up with swing",
         with(arpSettings(0), {{kArpSwingParam, 1.0f}}),
         false,
         swung,
         {64, 60, 67, 64, 60, 67, 64}},
        {"Chord with swing", with(arpSettings(9), {{kArpSwingParam, 1.0f}}), false, swung, {}},
        {"latched keys play on after their release",
         with(arpSettings(0), {{kArpLatchParam, 1.0f}}),
         true,
         plain,
         {64, 60, 67, 64, 60, 67, 64}},
        {"released keys end the arpeggio", arpSettings(0), true, {plain[0], plain[1]}, {64, 60}},
        {"lanes: a rest, a tie and a transposed step",
         with(arpSettings(0), lanes),
         false,
         {plain[0], plain[3], plain[4]},
         {64, 72, 67}},
    };
    for (const Case& c : cases)
    {
        Script script;
        script.settings = c.settings;
        script.midi = {kHandOverMode};
        for (const Message& m : chord(kChordAt, true))
            script.midi.push_back(m);
        if (c.release)
            for (const Message& m : chord(releaseAt, false))
                script.midi.push_back(m);
        script.frames = first + 6 * kSixteenth + 100;
        const Rendered r = renderInEveryBlockSize(script, c.what);
        EXPECT_EQ(startSamples(r.capture), c.samples) << c.what;
        if (!c.notes.empty())
        {
            EXPECT_EQ(startNotes(r.capture), c.notes) << c.what;
        }
        if (std::string(c.what) == "released keys end the arpeggio")
        {
            // The first tick after the release closes the last note, and nothing sounds after it.
            const int64_t closed = tickFrom(releaseAt) + 1;
            for (int64_t s = closed; s < script.frames; ++s)
                ASSERT_FALSE(r.capture.gated[s]) << c.what << " at " << s;
        }
        if (std::string(c.what).rfind("lanes", 0) == 0)
        {
            // The rest closes every gate at its step; the tie starts nothing, so the silence lasts
            // until step 3.
            EXPECT_TRUE(r.capture.gated[plain[1] - 1]);
            for (int64_t s = plain[1]; s < plain[3]; ++s)
                ASSERT_FALSE(r.capture.gated[s]) << "at " << s;
            EXPECT_TRUE(r.capture.gated[plain[3]]);
        }
    }
}

TEST(HostSync, TheArpeggiatorFollowsTransportStartStopLoopsAndTempo)
{
    struct Case
    {
        const char* what;
        Script script;
        std::vector<int64_t> samples;
        std::vector<int> notes;
    };
    std::vector<Case> cases;
    {
        // Standing still, the arpeggio plays from the first tick after the keys. When the song
        // starts it goes on on its own clock, not pulled to the song's grid (2048 + 4096 k from the
        // start at 16384). Keys released at 24576 and pressed again at 32768 while the song plays
        // wait for its next sixteenth (34816); after the song stops at 40960, keys pressed again at
        // 49152 play at once.
        Case c{"stopped, started, stopped", {}, {}, {}};
        c.script.settings = arpSettings(0);
        c.script.playing = false;
        c.script.changes = [](vsthost::HostTimeline& song)
        {
            song.play(4 * kSixteenth);
            song.stop(10 * kSixteenth);
        };
        c.script.midi = {kHandOverMode};
        for (const auto& part :
             {chord(kChordAt, true), chord(6 * kSixteenth, false), chord(8 * kSixteenth, true),
              chord(11 * kSixteenth, false), chord(12 * kSixteenth, true)})
            c.script.midi.insert(c.script.midi.end(), part.begin(), part.end());
        c.script.frames = 15 * kSixteenth;
        const int64_t stopped = tickFrom(kChordAt);
        // The song at the second chord: quarter 0.125 + (32768 - 16384) / 16384 = 1.125.
        const int64_t waited = tickFrom(sampleOfPpq(nextSixteenthAfter(1.125), 0.125, 4 * kSixteenth));
        const int64_t again = tickFrom(12 * kSixteenth);
        EXPECT_EQ(waited, 34831);
        c.samples = {stopped,
                     stopped + kSixteenth,
                     stopped + 2 * kSixteenth,
                     stopped + 3 * kSixteenth,
                     waited,
                     waited + kSixteenth,
                     waited + 2 * kSixteenth,
                     again,
                     again + kSixteenth,
                     again + 2 * kSixteenth};
        c.notes = {64, 60, 67, 64, 64, 60, 67, 64, 60, 67};
        cases.push_back(c);
    }
    {
        // A host that gives no time info at all: the arpeggio plays as with the transport stopped.
        Case c{"no time info", {}, {}, {}};
        c.script.settings = arpSettings(0);
        c.script.timeInfo = false;
        c.script.midi = {kHandOverMode};
        const auto keys = chord(kChordAt, true);
        c.script.midi.insert(c.script.midi.end(), keys.begin(), keys.end());
        c.script.frames = 5 * kSixteenth;
        const int64_t first = tickFrom(kChordAt);
        c.samples = {first, first + kSixteenth, first + 2 * kSixteenth};
        c.notes = {64, 60, 67};
        cases.push_back(c);
    }
    {
        // "Arp Sync" off: the playing song's grid is not waited for.
        Case c{"Arp Sync off", {}, {}, {}};
        c.script.settings = with(arpSettings(0), {{kArpSyncParam, 1.0f}});
        c.script.midi = {kHandOverMode};
        const auto keys = chord(kChordAt, true);
        c.script.midi.insert(c.script.midi.end(), keys.begin(), keys.end());
        c.script.frames = 5 * kSixteenth;
        const int64_t first = tickFrom(kChordAt);
        c.samples = {first, first + kSixteenth, first + 2 * kSixteenth};
        c.notes = {64, 60, 67};
        cases.push_back(c);
    }
    for (bool loop : {true, false})
    {
        // The song loops over quarters 0.125 .. 2.125 (32768 samples). Keys pressed at the loop's
        // end: the jump back counts as a passed sixteenth, so the arpeggio starts at the first tick
        // after it; without the loop it would wait for quarter 2.25. Later loops do not move it.
        Case c{loop ? "a loop starts the waiting arpeggio" : "the same song without the loop", {}, {}, {}};
        c.script.settings = arpSettings(0);
        if (loop)
            c.script.changes = [](vsthost::HostTimeline& song) { song.setCycle(0.125, 2.125); };
        c.script.midi = {kHandOverMode};
        const auto keys = chord(2 * kQuarter, true);
        c.script.midi.insert(c.script.midi.end(), keys.begin(), keys.end());
        c.script.frames = 5 * kQuarter;
        const int64_t first =
            loop ? tickFrom(2 * kQuarter) : tickFrom(sampleOfPpq(2.25, 0.125, 0)); // 32783 or 34831
        for (int64_t s = first; s < c.script.frames; s += kSixteenth)
            c.samples.push_back(s);
        for (size_t k = 0; k < c.samples.size(); ++k)
            c.notes.push_back(std::vector<int>{64, 60, 67}[k % 3]);
        cases.push_back(c);
    }
    {
        // The tempo doubles at 20480. A running arpeggio takes the new step length at its next
        // note start (whose engine update reads the block's tempo): a sixteenth of 240 BPM, 2048
        // samples.
        Case c{"a tempo change", {}, {}, {}};
        c.script.settings = arpSettings(0);
        c.script.changes = [](vsthost::HostTimeline& song) { song.setTempo(5 * kSixteenth, 240.0); };
        c.script.midi = {kHandOverMode};
        const auto keys = chord(kChordAt, true);
        c.script.midi.insert(c.script.midi.end(), keys.begin(), keys.end());
        c.script.frames = 9 * kSixteenth;
        const int64_t first = firstArpTick();
        int64_t s = first;
        while (s < c.script.frames)
        {
            c.samples.push_back(s);
            const double tempoThen = s >= 5 * kSixteenth ? 240.0 : kTempo;
            s += static_cast<int64_t>(60.0 * kRate / (4.0 * tempoThen));
        }
        EXPECT_EQ(c.samples[4] - c.samples[3], 2048);
        for (size_t k = 0; k < c.samples.size(); ++k)
            c.notes.push_back(std::vector<int>{64, 60, 67}[k % 3]);
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        const Rendered r = renderInEveryBlockSize(c.script, c.what);
        EXPECT_EQ(startSamples(r.capture), c.samples) << c.what;
        EXPECT_EQ(startNotes(r.capture), c.notes) << c.what;
    }
}

TEST(HostSync, TheSequencerWaitsForTheGridAndRunsOnItsOwnClock)
{
    // The sequencer's note on starts voice 0 at once; while it waits for the host's grid it stays
    // silent (gain 0) at step 0. The tick that passes the grid point already moves the clock one
    // tick into step 0, so step k begins 256 k - 1 ticks after it: on the tick before the grid
    // point of sixteenth k. Each step starts the next of the 4 voices.
    struct Case
    {
        const char* what;
        Script script;
        int64_t syncTick;                   // the first tick with the sequence audible
        std::vector<int64_t> silentSamples; // samples at which the gain is 0
        std::vector<int64_t> samples;       // note starts
    };
    std::vector<Case> cases;
    auto stepsFrom = [](int64_t syncTick, int64_t until)
    {
        std::vector<int64_t> steps;
        for (int64_t k = 1; syncTick + (256 * k - 1) * kTickPeriod < until; ++k)
            steps.push_back(syncTick + (256 * k - 1) * kTickPeriod);
        return steps;
    };
    const std::vector<Message> key = {{kChordAt, 0x90, 60, 100}};
    {
        Case c{"Syncing On, playing", {}, firstArpTick(), {}, {}};
        c.script.settings = seqSettings(1);
        c.script.midi = key;
        c.script.frames = 8 * kSixteenth;
        c.silentSamples = {tickFrom(kChordAt), c.syncTick - 1};
        c.samples = {kChordAt};
        for (int64_t s : stepsFrom(c.syncTick, c.script.frames))
            c.samples.push_back(s);
        cases.push_back(c);
    }
    {
        // Lanes: step 2 a rest (releases the note, starts none), step 3 a tie (neither flag); the
        // other steps keep to the grid.
        Case c{"Syncing On, a rest and a tie", {}, firstArpTick(), {}, {}};
        c.script.settings =
            with(seqSettings(1), {{kSeqRestLaneBase + 2, 1.0f}, {kSeqRetriggerLaneBase + 3, 0.0f}});
        c.script.midi = key;
        c.script.frames = 8 * kSixteenth;
        c.silentSamples = {c.syncTick - 1};
        c.samples = {kChordAt};
        const std::vector<int64_t> steps = stepsFrom(c.syncTick, c.script.frames);
        for (size_t k = 0; k < steps.size(); ++k)
            if (k + 1 != 2 && k + 1 != 3)
                c.samples.push_back(steps[k]);
        cases.push_back(c);
    }
    {
        // The loop's jump back passes the sync point as a sixteenth would.
        Case c{"Syncing On, a loop", {}, tickFrom(2 * kQuarter), {}, {}};
        c.script.settings = seqSettings(1);
        c.script.changes = [](vsthost::HostTimeline& song) { song.setCycle(0.125, 2.125); };
        c.script.midi = {{2 * kQuarter, 0x90, 60, 100}};
        c.script.frames = 4 * kQuarter;
        c.silentSamples = {};
        c.samples = {2 * kQuarter};
        for (int64_t s : stepsFrom(c.syncTick, c.script.frames))
            c.samples.push_back(s);
        cases.push_back(c);
    }
    {
        // Syncing Off ignores the grid: the clock starts at the first tick after the note.
        Case c{"Syncing Off", {}, tickFrom(kChordAt), {}, {}};
        c.script.settings = seqSettings(0);
        c.script.midi = key;
        c.script.frames = 6 * kSixteenth;
        c.samples = {kChordAt};
        for (int64_t s : stepsFrom(c.syncTick, c.script.frames))
            c.samples.push_back(s);
        cases.push_back(c);
    }
    {
        // Syncing Auto with the song standing off the grid: the sequence runs at once. When the song
        // starts at 20480 it goes back to step 0, silent, until the song's next sixteenth (22528),
        // and from there runs in step with the song. Going back to step 0 starts no note.
        Case c{"Syncing Auto, stopped then started", {}, 0, {}, {}};
        c.script.settings = seqSettings(2);
        c.script.playing = false;
        c.script.changes = [](vsthost::HostTimeline& song) { song.play(5 * kSixteenth); };
        c.script.midi = key;
        c.script.frames = 9 * kSixteenth;
        const int64_t runsAt = tickFrom(kChordAt);
        const int64_t started = tickFrom(5 * kSixteenth);
        c.syncTick = tickFrom(sampleOfPpq(0.25, 0.125, 5 * kSixteenth));
        EXPECT_EQ(c.syncTick, 22543);
        c.silentSamples = {started, c.syncTick - 1};
        c.samples = {kChordAt};
        for (int64_t s : stepsFrom(runsAt, started))
            c.samples.push_back(s);
        for (int64_t s : stepsFrom(c.syncTick, c.script.frames))
            c.samples.push_back(s);
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        const Rendered r = renderInEveryBlockSize(c.script, c.what);
        EXPECT_EQ(startSamples(r.capture), c.samples) << c.what;
        for (int64_t s : c.silentSamples)
            EXPECT_EQ(r.capture.seqGain[s], 0.0f) << c.what << " at " << s;
        EXPECT_GT(r.capture.seqGain[c.syncTick], 0.5f) << c.what;
        // Voices in turn: 0 for the key, then 1, 2, 3, 0, ...
        for (size_t k = 0; k < r.capture.starts.size(); ++k)
        {
            EXPECT_EQ(r.capture.starts[k].voice, static_cast<int>(k % 4)) << c.what << " start " << k;
            EXPECT_EQ(r.capture.starts[k].note, 60) << c.what;
        }
    }
}

TEST(HostSync, SequencerSwingAlternatesShortAndLongStepsFromTheGrid)
{
    // "Seq Swing" 1: the factors 1.5 and 0.75 make steps of 2/3 and 4/3 of a sixteenth, the short
    // one first (the swing phase starts at 0). The clock's position is 0 one tick before the sync
    // tick, so step k begins at the first tick at or after that tick plus the boundary of step k.
    Script script;
    script.settings = with(seqSettings(1), {{kSeqSwingParam, 1.0f}});
    script.midi = {{kChordAt, 0x90, 60, 100}};
    script.frames = 8 * kSixteenth;
    const int64_t syncTick = firstArpTick();
    std::vector<int64_t> expected = {kChordAt};
    int64_t boundaryThirds = 0; // in thirds of a sixteenth
    for (int k = 1;; ++k)
    {
        boundaryThirds += (k % 2 == 1) ? 2 : 4;
        const int64_t tick = tickFrom(syncTick - kTickPeriod + (boundaryThirds * kSixteenth + 2) / 3);
        if (tick >= script.frames)
            break;
        expected.push_back(tick);
    }
    const Rendered r = renderInEveryBlockSize(script, "sequencer swing");
    EXPECT_EQ(startSamples(r.capture), expected);
}

TEST(HostSync, RendersAreTheSameInEveryBlockSizeAtCommonRatesAndTempi)
{
    // Rates and tempi whose sixteenths are no whole number of samples, factory sounds, swing,
    // sliding steps, tempo changes, jumps, stops and starts: only the bytes are compared.
    struct Case
    {
        const char* what;
        double rate;
        int program;
        std::vector<std::pair<int, float>> settings;
    };
    const Case cases[] = {
        {"arpeggio at 44100 Hz", 44100.0, 0,
         with(arpSettings(7),
              {{kArpSwingParam, 0.4f}, {kArpOctavesParam, 0.5f}, {kArpSlideLaneBase + 2, 1.0f}})},
        {"chords at 48000 Hz", 48000.0, 3,
         with(arpSettings(9), {{kArpSwingParam, 0.7f}, {kArpLengthParam, 0.0f}})},
        {"sequence at 44100 Hz", 44100.0, 5,
         with(seqSettings(2), {{kSeqSwingParam, 0.3f}, {kSeqSlideLaneBase + 1, 1.0f}})},
    };
    for (const Case& c : cases)
    {
        Script script;
        script.rate = c.rate;
        script.program = c.program;
        script.settings = c.settings;
        // A loop's jump lands where the song reaches its end, in general inside a block; jumps by
        // relocation stand in for it here, at shared block starts.
        script.changes = [](vsthost::HostTimeline& song)
        {
            song.setTempo(3 * kSixteenth, 133.0);
            song.locate(8 * kSixteenth, 1.0);
            song.stop(12 * kSixteenth);
            song.play(14 * kSixteenth);
            song.setTempo(16 * kSixteenth, 97.5);
            song.locate(18 * kSixteenth, 0.3);
        };
        script.midi = {kHandOverMode};
        for (const auto& part :
             {chord(kSixteenth, true), chord(9 * kSixteenth, false), chord(10 * kSixteenth, true, {62, 69})})
            script.midi.insert(script.midi.end(), part.begin(), part.end());
        script.frames = 20 * kSixteenth;
        const Rendered r = renderInEveryBlockSize(script, c.what);
        EXPECT_GT(r.capture.starts.size(), 10u) << c.what;
        float peak = 0;
        for (float v : r.left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.001f) << c.what << ": it sounds";
    }
}

// The Gator synced to the host ("Sync" "On") steps on the song's position at every sample: eighth
// steps of an alternating pattern cut the held chord at the same samples in any block size, also
// across a jump of the song position.
TEST(HostSync, TheSyncedGatorStepsOnTheSongPositionInEveryBlockSize)
{
    Script script;
    script.settings = {{kFxTypeParamA, choice(11, 19.99f)},   // "Gator"
                       {kFxSlotBase + kFxMixOffset, 1.0f},    // wet only
                       {kFxParamBaseA + 0, 0.5f},             // "Speed"
                       {kFxParamBaseA + 1, 0.0f},             // "Smoothing": least
                       {kFxParamBaseA + 3, 21845.0f / 65535.8984375f},
                       {kFxParamBaseA + 4, 43690.0f / 65535.8984375f},
                       {kFxParamBaseA + 6, choice(1, 2.99f)}}; // "Sync" "On"
    script.midi = chord(0, true);
    script.frames = 16 * kSixteenth;
    script.changes = [](vsthost::HostTimeline& song) { song.locate(8 * kSixteenth, 0.5); };
    const Rendered rendered = renderInEveryBlockSize(script, "synced gator");
    // The gate opens and closes within blocks of 4096: the left side is silent in some spans of 64
    // samples and sounds in others of the same block.
    int silentSpans = 0, soundingSpans = 0;
    for (int64_t span = 4096; span + 64 <= script.frames; span += 64)
    {
        float peak = 0;
        for (int64_t i = span; i < span + 64; ++i)
            peak = std::max(peak, std::fabs(rendered.left[static_cast<size_t>(i)]));
        (peak < 1e-4f ? silentSpans : soundingSpans) += 1;
    }
    EXPECT_GT(silentSpans, 8);
    EXPECT_GT(soundingSpans, 8);
}

