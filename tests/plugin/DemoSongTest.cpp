// The bundled demo song, resources/demo.mid: its sections as the file holds them (one channel, a
// program change opening each section, nothing held or raised across a change, room for each
// section's tail) and as mirn-render plays them through the factory programs (every section heard,
// the whole in stereo).

#include "host/MidiFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
// The sections in the order the song plays them: where each starts (in quarter notes) and the
// factory program its program change selects, with that program's name; `steps` marks the
// sections whose program plays steps at the host's sixteenth notes (the sequencer, the arpeggiator).
struct DemoSection
{
    double startQuarter;
    int program;
    const char* name;
    bool steps = false;
};

constexpr DemoSection kSections[] = {
    {0, 8, "Warm Pad"},        {8, 13, "Electric Piano"},       {16, 2, "Acid Bass"},
    {24, 0, "Mirn Saw Lead"},  {32, 21, "Harp Pluck"},          {40, 19, "Glass Bell"},
    {48, 4, "FM Slap Bass"},   {56, 30, "Arp Sequence", true},  {64, 10, "Choir Pad"},
    {72, 14, "Organ Keys"},    {80, 24, "Step Sequence", true}, {88, 6, "Sync Lead"},
    {96, 25, "Saw Strings"},   {104, 26, "Brass Stab"},         {112, 31, "Rising FX"},
    {120, 12, "Spectral Pad"},
};
constexpr int kSectionCount = sizeof kSections / sizeof kSections[0];

constexpr double kMinSectionSeconds = 3;
constexpr double kMaxSectionSeconds = 6;
constexpr double kMaxSongSeconds = 90;
// A program change silences the voices and echoes at once: each section's last note must end this
// long before the next program change (or the song's end), so that its release can fade.
constexpr double kReleaseRoomSeconds = 0.5;
constexpr double kMinSectionDbfs = -30;
// What is still sounding in the last 100 ms before a program change cuts it: this far or more
// below the section's level.
constexpr double kTailBelowSectionDb = 12;
// A stepping section's level swings at the host's sixteenth-note rate: over its first seconds, the
// component of its level envelope at that rate is at least this fraction of the envelope's mean
// (a held chord gives about 0.01; the factory arpeggio about 0.27, the step sequence about 0.1).
constexpr double kStepSeconds = 3;
constexpr double kMinStepPulse = 0.05;
// Side over mid RMS of the whole render: clearly not mono.
constexpr double kMinSideOverMid = 0.2;
constexpr double kRenderTailSeconds = 2; // mirn-render renders this after the song's end

constexpr int kModWheel = 1;
constexpr int kHoldPedal = 64;

vsthost::MidiFileData readDemo()
{
    const std::string path = std::string(MIRN_SOURCE_DIR) + "/resources/demo.mid";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vsthost::MidiFileData song;
    std::string error;
    EXPECT_TRUE(vsthost::parseMidiFile(bytes.data(), bytes.size(), song, error)) << path << ": " << error;
    return song;
}

// The start of section i in seconds, and its end (the next section's start or the song's end).
double sectionStart(const vsthost::MidiFileData& song, int i)
{
    // Quarters to seconds through the tempo map.
    const double quarter = kSections[i].startQuarter;
    const vsthost::MidiTempoPoint* point = &song.tempoMap.front();
    for (const vsthost::MidiTempoPoint& p : song.tempoMap)
        if (p.quarters <= quarter)
            point = &p;
    return point->seconds + (quarter - point->quarters) * 60.0 / point->bpm;
}

double sectionEnd(const vsthost::MidiFileData& song, int i)
{
    return i + 1 < kSectionCount ? sectionStart(song, i + 1) : song.lengthSeconds;
}

bool isNoteOn(const vsthost::MidiFileEvent& e)
{
    return (e.status & 0xF0) == 0x90 && e.data2 > 0;
}

bool isNoteOff(const vsthost::MidiFileEvent& e)
{
    return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0);
}

struct Render
{
    int rate = 0;
    std::vector<float> left, right;
};

// Renders the demo with mirn-render (the factory programs, the file's own tempo and a playing
// transport, as demo.sh does).
Render renderDemo()
{
    const std::string folder = testing_support::scratchFolder("demo-song");
    const std::string wav = folder + "/demo.wav";
    const std::string command = std::string(MIRN_BINARY_DIR) + "/mirn-render '" + MIRN_SOURCE_DIR +
                                "/resources/demo.mid' '" + wav + "' >/dev/null 2>'" + folder + "/stderr.txt'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    Render render;
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    if (!file)
    {
        ADD_FAILURE() << "cannot read " << wav;
        return render;
    }
    EXPECT_EQ(info.channels, 2);
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    render.rate = info.samplerate;
    const size_t channels = static_cast<size_t>(info.channels);
    for (size_t i = 0; channels == 2 && i < static_cast<size_t>(info.frames); ++i)
    {
        render.left.push_back(frames[2 * i]);
        render.right.push_back(frames[2 * i + 1]);
    }
    return render;
}

struct Levels
{
    double rms = 0; // of both channels together
    double peak = 0;
    double side = 0; // RMS of (L - R) / 2
    double mid = 0;  // RMS of (L + R) / 2
};

Levels measure(const Render& r, double fromSeconds, double toSeconds)
{
    const size_t from = std::min(r.left.size(), static_cast<size_t>(std::llround(fromSeconds * r.rate)));
    const size_t to = std::min(r.left.size(), static_cast<size_t>(std::llround(toSeconds * r.rate)));
    double sum = 0, side = 0, mid = 0;
    Levels levels;
    for (size_t i = from; i < to; ++i)
    {
        const double l = r.left[i], rt = r.right[i];
        sum += l * l + rt * rt;
        side += 0.25 * (l - rt) * (l - rt);
        mid += 0.25 * (l + rt) * (l + rt);
        levels.peak = std::max({levels.peak, std::fabs(l), std::fabs(rt)});
    }
    const double n = std::max<double>(1, static_cast<double>(to - from));
    levels.rms = std::sqrt(sum / (2 * n));
    levels.side = std::sqrt(side / n);
    levels.mid = std::sqrt(mid / n);
    return levels;
}

// The envelope (RMS of 2.5 ms frames) of a stretch of the render, and the magnitude of its
// component at `hertz` relative to its mean: how strongly the level swings at that rate.
double pulseAt(const Render& r, double fromSeconds, double toSeconds, double hertz)
{
    const size_t frame = static_cast<size_t>(r.rate / 400);
    const size_t from = static_cast<size_t>(std::llround(fromSeconds * r.rate));
    const size_t to = std::min(r.left.size(), static_cast<size_t>(std::llround(toSeconds * r.rate)));
    double sum = 0, re = 0, im = 0;
    for (size_t start = from; start + frame <= to; start += frame)
    {
        double energy = 0;
        for (size_t i = start; i < start + frame; ++i)
            energy += r.left[i] * r.left[i] + r.right[i] * r.right[i];
        const double level = std::sqrt(energy / (2.0 * static_cast<double>(frame)));
        const double phase = 2 * M_PI * hertz * static_cast<double>(start - from) / r.rate;
        sum += level;
        re += level * std::cos(phase);
        im += level * std::sin(phase);
    }
    return sum > 0 ? std::hypot(re, im) / sum : 0;
}

double dbfs(double rms)
{
    return 20 * std::log10(std::max(rms, 1e-12));
}
} // namespace

TEST(DemoSong, EachSectionOpensWithItsProgramChangeOnOneChannel)
{
    const vsthost::MidiFileData song = readDemo();
    ASSERT_FALSE(song.events.empty());
    EXPECT_GE(kSectionCount, 12);
    EXPECT_LE(kSectionCount, 16);
    EXPECT_LE(song.lengthSeconds, kMaxSongSeconds);

    // The program changes, in order, at the declared section starts; all events on channel 1.
    std::vector<const vsthost::MidiFileEvent*> changes;
    for (const vsthost::MidiFileEvent& e : song.events)
    {
        EXPECT_EQ(e.status & 0x0F, 0)
            << "an event on channel " << (e.status & 0x0F) + 1 << " at " << e.seconds << " s";
        if ((e.status & 0xF0) == 0xC0)
            changes.push_back(&e);
    }
    ASSERT_EQ(changes.size(), static_cast<size_t>(kSectionCount));
    EXPECT_EQ(&song.events.front(), changes.front())
        << "the first program change comes before any other event";
    for (int i = 0; i < kSectionCount; ++i)
    {
        SCOPED_TRACE(kSections[i].name);
        EXPECT_EQ(changes[i]->data1, kSections[i].program);
        EXPECT_NEAR(vsthost::quartersAt(song.tempoMap, changes[i]->seconds), kSections[i].startQuarter, 1e-6);
        const double seconds = sectionEnd(song, i) - sectionStart(song, i);
        EXPECT_GE(seconds, kMinSectionSeconds);
        EXPECT_LE(seconds, kMaxSectionSeconds);
    }

    // Per section: notes are played; at the next program change no key is held, the mod wheel is
    // back at 0, the pitch bend at its centre and the hold pedal up; the last note ends early
    // enough for its release.
    int held[128] = {};
    int wheel = 0, bend = 8192, pedal = 0;
    size_t next = 0;
    for (int i = 0; i < kSectionCount; ++i)
    {
        SCOPED_TRACE(kSections[i].name);
        const double end = sectionEnd(song, i);
        int notes = 0;
        double lastNoteOff = sectionStart(song, i);
        // Events up to, but not including, the next section's program change.
        for (++next; next < song.events.size() && (song.events[next].status & 0xF0) != 0xC0; ++next)
        {
            const vsthost::MidiFileEvent& e = song.events[next];
            EXPECT_LT(e.seconds, end + 1e-9);
            if (isNoteOn(e))
            {
                ++notes;
                ++held[e.data1];
            }
            else if (isNoteOff(e))
            {
                held[e.data1] = std::max(0, held[e.data1] - 1);
                lastNoteOff = std::max(lastNoteOff, e.seconds);
            }
            else if ((e.status & 0xF0) == 0xB0 && e.data1 == kModWheel)
                wheel = e.data2;
            else if ((e.status & 0xF0) == 0xB0 && e.data1 == kHoldPedal)
                pedal = e.data2;
            else if ((e.status & 0xF0) == 0xE0)
                bend = e.data1 | e.data2 << 7;
        }
        EXPECT_GT(notes, 0);
        EXPECT_EQ(std::count_if(std::begin(held), std::end(held), [](int n) { return n > 0; }), 0)
            << "keys still held at the section's end";
        std::fill(std::begin(held), std::end(held), 0);
        EXPECT_EQ(wheel, 0);
        EXPECT_EQ(bend, 8192);
        EXPECT_LT(pedal, 64);
        EXPECT_LE(lastNoteOff, end - kReleaseRoomSeconds);
    }
}

TEST(DemoSong, SectionsNameTheFactoryPrograms)
{
    const auto host = testing_support::loadPlugin();
    ASSERT_TRUE(host);
    for (const DemoSection& s : kSections)
        EXPECT_EQ(host->getString(effGetProgramNameIndexed, s.program), s.name) << s.program;
}

TEST(DemoSong, EverySectionIsHeardAndTheWholeIsStereo)
{
    const vsthost::MidiFileData song = readDemo();
    ASSERT_FALSE(song.events.empty());
    const Render render = renderDemo();
    ASSERT_GT(render.rate, 0);
    EXPECT_EQ(render.left.size(),
              static_cast<size_t>(std::llround((song.lengthSeconds + kRenderTailSeconds) * render.rate)));

    // The table of sections: level, peak, side over mid, the last 100 ms before the next program
    // change against the section's level, and the level's swing at the sixteenth-note rate.
    std::printf(
        "      start s  program               RMS dBFS   peak  side/mid  last 100 ms dB  16th swing\n");
    for (int i = 0; i < kSectionCount; ++i)
    {
        SCOPED_TRACE(kSections[i].name);
        const double start = sectionStart(song, i), end = sectionEnd(song, i);
        const Levels section = measure(render, start, end);
        const double lastDb = dbfs(measure(render, end - 0.1, end).rms) - dbfs(section.rms);
        const double sixteenthsPerSecond = 4 * vsthost::tempoAt(song.tempoMap, start) / 60;
        const double pulse = pulseAt(render, start, start + kStepSeconds, sixteenthsPerSecond);
        std::printf("  %2d %7.2f  %2d %-18s %8.1f  %5.3f  %8.3f  %14.1f  %10.3f\n", i + 1, start,
                    kSections[i].program, kSections[i].name, dbfs(section.rms), section.peak,
                    section.side / std::max(section.mid, 1e-12), lastDb, pulse);
        EXPECT_GE(dbfs(section.rms), kMinSectionDbfs);
        if (kSections[i].steps)
        {
            EXPECT_GE(pulse, kMinStepPulse) << "no steps at the host's sixteenth notes";
        }
        if (i + 1 < kSectionCount)
        {
            EXPECT_LE(lastDb, -kTailBelowSectionDb) << "still sounding when the next program change cuts it";
        }
    }
    EXPECT_TRUE(
        std::all_of(render.left.begin(), render.left.end(), [](float s) { return std::isfinite(s); }) &&
        std::all_of(render.right.begin(), render.right.end(), [](float s) { return std::isfinite(s); }));
    const Levels whole = measure(render, 0, song.lengthSeconds + kRenderTailSeconds);
    const double sideOverMid = whole.side / std::max(whole.mid, 1e-12);
    std::printf("  whole demo: RMS %.1f dBFS, peak %.3f, side/mid %.3f\n", dbfs(whole.rms), whole.peak,
                sideOverMid);
    EXPECT_GE(sideOverMid, kMinSideOverMid);
}
