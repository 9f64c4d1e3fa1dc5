// Writes the demo song, resources/demo.mid: a 13-bar song in A minor at 112 BPM (about 28 s), as a
// format 1 Standard MIDI File with a conductor track and three parts:
//   channel 1: bass, eighth notes on the chord roots (program 1);
//   channel 2: pad, one sustained chord per bar, with a filter (CC 74) sweep and the mod wheel;
//   channel 3: melody from bar 3, program change at bar 9, one pitch bend.
// Everything is computed from fixed tables and a fixed-seed generator, so every run writes the same
// bytes. Usage: make_demo_midi OUT.mid

#include "tools/common/OutputFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kTicksPerQuarter = 480;
constexpr int kBar = 4 * kTicksPerQuarter;
constexpr int kEighth = kTicksPerQuarter / 2;
constexpr int kBars = 13;
constexpr uint32_t kTempoUsPerQuarter = 535714;   // 112 BPM
constexpr uint32_t kLastBarUsPerQuarter = 600000; // 100 BPM: the last bar slows down

struct TimedEvent
{
    uint32_t tick;
    int order; // keeps events at the same tick in the order they were added
    std::vector<uint8_t> bytes;
};

class Track
{
  public:
    void add(uint32_t tick, std::vector<uint8_t> bytes)
    {
        events.push_back({tick, count++, std::move(bytes)});
    }
    void note(uint32_t tick, uint32_t length, int channel, int key, int velocity)
    {
        add(tick, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)});
        // Note-off as a note-on with velocity 0, which lets running status carry through.
        add(tick + length, {uint8_t(0x90 | channel), uint8_t(key), 0});
    }
    void controller(uint32_t tick, int channel, int number, int value)
    {
        add(tick, {uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value)});
    }
    void program(uint32_t tick, int channel, int number)
    {
        add(tick, {uint8_t(0xC0 | channel), uint8_t(number)});
    }
    void meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data)
    {
        std::vector<uint8_t> bytes{0xFF, type, uint8_t(data.size())};
        bytes.insert(bytes.end(), data.begin(), data.end());
        add(tick, bytes);
    }
    void name(const char* text)
    {
        meta(0, 0x03, std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)));
    }

    // The MTrk chunk: delta times as variable-length numbers, running status for repeated channel
    // status bytes, and the end-of-track event at endTick.
    std::vector<uint8_t> chunk(uint32_t endTick)
    {
        std::stable_sort(events.begin(), events.end(),
                         [](const TimedEvent& a, const TimedEvent& b)
                         { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
        std::vector<uint8_t> body;
        uint32_t now = 0;
        uint8_t running = 0;
        for (const TimedEvent& e : events)
        {
            writeVlq(body, e.tick - now);
            now = e.tick;
            size_t first = 0;
            if (e.bytes[0] < 0xF0)
            {
                if (e.bytes[0] == running)
                    first = 1;
                running = e.bytes[0];
            }
            else
                running = 0;
            body.insert(body.end(), e.bytes.begin() + static_cast<long>(first), e.bytes.end());
        }
        writeVlq(body, endTick - now);
        for (uint8_t b : {0xFF, 0x2F, 0x00})
            body.push_back(b);
        std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
        writeBig32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    static void writeBig32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    }

  private:
    static void writeVlq(std::vector<uint8_t>& out, uint32_t v)
    {
        uint8_t groups[5];
        int n = 0;
        do
        {
            groups[n++] = v & 0x7F;
            v >>= 7;
        } while (v);
        while (n--)
            out.push_back(uint8_t(groups[n] | (n ? 0x80 : 0)));
    }

    std::vector<TimedEvent> events;
    int count = 0;
};

// A fixed-seed linear congruential generator (the constants of Numerical Recipes).
struct Lcg
{
    uint32_t state = 20240611;
    uint32_t next(uint32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 16) % range;
    }
};

// One chord per bar, as MIDI keys of a close voicing; the first key is the bass root.
struct Chord
{
    int root;
    int tones[4];
};

// Am F C G | Am F C G | Dm Am F E | Am
constexpr Chord kChords[kBars] = {
    {45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}, {48, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}},
    {45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}, {48, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}},
    {38, {57, 62, 65, 69}}, {45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}, {40, {56, 59, 64, 68}},
    {45, {57, 60, 64, 69}},
};

// Rhythms of one melody bar, in eighths per note (each sums to 8); 0 ends the list.
constexpr int kRhythms[][9] = {
    {2, 2, 1, 1, 2, 0}, {3, 1, 2, 2, 0}, {1, 1, 2, 1, 1, 2, 0}, {4, 2, 2, 0}, {2, 1, 1, 4, 0},
};

// A minor scale steps above A4 (69), two octaves, for the melody.
constexpr int kScale[] = {69, 71, 72, 74, 76, 77, 79, 81, 83, 84};
constexpr int kScaleSize = sizeof kScale / sizeof kScale[0];

void writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!writeOutputFile(path, bytes.data(), bytes.size()))
        std::exit(1);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: make_demo_midi OUT.mid\n");
        return 2;
    }
    const uint32_t end = kBars * kBar;
    Lcg random;

    Track conductor;
    conductor.name("Mirn demo");
    conductor.meta(0, 0x58, {4, 2, 24, 8}); // 4/4
    conductor.meta(
        0, 0x51,
        {uint8_t(kTempoUsPerQuarter >> 16), uint8_t(kTempoUsPerQuarter >> 8), uint8_t(kTempoUsPerQuarter)});
    conductor.meta((kBars - 1) * kBar, 0x51,
                   {uint8_t(kLastBarUsPerQuarter >> 16), uint8_t(kLastBarUsPerQuarter >> 8),
                    uint8_t(kLastBarUsPerQuarter)});

    Track bass;
    bass.name("Bass");
    bass.program(0, 0, 1);
    bass.controller(0, 0, 7, 110);
    for (int bar = 0; bar < kBars - 1; ++bar)
    {
        // root, root, octave, root, fifth, root, octave, fifth
        const int steps[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int i = 0; i < 8; ++i)
        {
            const int velocity = (i % 2 == 0 ? 96 : 78) + static_cast<int>(random.next(8));
            bass.note(bar * kBar + i * kEighth, kEighth - 40, 0, kChords[bar].root + steps[i], velocity);
        }
    }
    bass.note((kBars - 1) * kBar, kBar - 60, 0, kChords[kBars - 1].root, 100);

    Track pad;
    pad.name("Pad");
    pad.program(0, 1, 2);
    pad.controller(0, 1, 7, 90);
    pad.controller(0, 1, 10, 40);
    pad.controller(0, 1, 64, 127);
    for (int bar = 0; bar < kBars; ++bar)
    {
        const uint32_t start = bar * kBar;
        const uint32_t length = bar == kBars - 1 ? kBar - 60 : kBar - 10;
        for (int key : kChords[bar].tones)
            pad.note(start, length, 1, key, 64 + static_cast<int>(random.next(10)));
    }
    // Filter sweep up over the first eight bars and back down, every eighth note.
    for (uint32_t t = 0; t < end; t += kEighth)
    {
        const double phase = static_cast<double>(t) / (8 * kBar);
        const double up = phase < 1 ? phase : std::max(0.0, 1 - (phase - 1) * 1.6);
        pad.controller(t, 1, 74, 30 + static_cast<int>(up * 90));
    }
    // Mod wheel rises through bars 9 to 12 and falls back for the last bar.
    for (uint32_t t = 8 * kBar; t < 12 * kBar; t += kEighth)
        pad.controller(t, 1, 1, static_cast<int>((t - 8 * kBar) * 100 / (4 * kBar)));
    pad.controller(12 * kBar, 1, 1, 0);
    pad.controller(end - 30, 1, 64, 0);

    Track melody;
    melody.name("Melody");
    melody.program(0, 2, 3);
    melody.controller(0, 2, 10, 88);
    melody.program(8 * kBar, 2, 4);
    int degree = 4;
    for (int bar = 2; bar < kBars - 1; ++bar)
    {
        const int* rhythm = kRhythms[random.next(5)];
        uint32_t t = bar * kBar;
        for (int i = 0; rhythm[i]; ++i)
        {
            // A step up or down (or a small leap) through the scale, kept within its range; the
            // first note of a bar moves to the nearest tone of that bar's chord.
            degree += static_cast<int>(random.next(5)) - 2;
            degree = std::clamp(degree, 0, kScaleSize - 1);
            int key = kScale[degree];
            if (i == 0)
            {
                int best = key;
                for (int tone : kChords[bar].tones)
                    for (int octave : {12, 24})
                        if (std::abs(tone + octave - key) < std::abs(best - key) || best == key)
                            best = tone + octave;
                key = best;
            }
            const uint32_t length = static_cast<uint32_t>(rhythm[i]) * kEighth;
            melody.note(t, length - 30, 2, key, 88 + static_cast<int>(random.next(24)));
            t += length;
        }
    }
    // A last long note with a bend up a whole tone and back.
    const uint32_t last = (kBars - 1) * kBar;
    melody.note(last, kBar - 60, 2, 76, 100);
    for (int i = 0; i <= 8; ++i)
    {
        const int bend = 8192 + (i <= 4 ? i : 8 - i) * 1000;
        melody.add(last + kTicksPerQuarter + i * 60, {0xE2, uint8_t(bend & 0x7F), uint8_t(bend >> 7)});
    }

    std::vector<uint8_t> file{
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF};
    for (Track* track : {&conductor, &bass, &pad, &melody})
    {
        const std::vector<uint8_t> chunk = track->chunk(end);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    writeFile(argv[1], file);
    return 0;
}
