// Writes the demo song, resources/demo.mid: a 32-bar piece in A minor at 100 BPM (76.8 s) for the
// one instrument on one MIDI channel, a walk through the factory set in 16 sections of two bars
// (4.8 s) each. A program change opens every section; the chords run on through the sections:
//
//   Am F | C G | Dm Am | F E, four times, the last time closing Dm E | Am.
//
//   bars   program                part
//    1- 2   8 Warm Pad            chords
//    3- 4  13 Electric Piano      comping chords over a left-hand bass
//    5- 6   2 Acid Bass           sixteenth-note line with two slides
//    7- 8   0 Mirn Saw Lead       melody, the mod wheel raised on its long last note
//    9-10  21 Harp Pluck          broken chords over two octaves
//   11-12  19 Glass Bell          high figure
//   13-14   4 FM Slap Bass        syncopated line with octave pops
//   15-16  30 Arp Sequence        held chords that the arpeggiator plays
//   17-18  10 Choir Pad           chords
//   19-20  14 Organ Keys          rhythmic chords over a bass
//   21-22  24 Step Sequence       held roots that the step sequence plays
//   23-24   6 Sync Lead           the melody's answer, higher, the mod wheel on its last note
//   25-26  25 Saw Strings         chords with a moving top voice, a mod wheel swell
//   27-28  26 Brass Stab          stabs
//   29-30  31 Rising FX           one long rise onto the dominant
//   31-32  12 Spectral Pad        the closing A minor chord, a mod wheel swell
//
// A program change silences the sounding voices and clears the echoes at once, so each section's
// last note ends at least a beat (0.6 s) before the next section's program change, two beats for
// the pads, strings, leads and plucks, leaving their release and effect tails room to fade. At
// every program change no key is held and the mod wheel is back at 0.
// Format 1 Standard MIDI File: a conductor track (tempo, metre, key) and one part on channel 1.
// Everything comes from fixed tables, so every run writes the same bytes.
// Usage: make_demo_midi OUT.mid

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
constexpr int kSixteenth = kTicksPerQuarter / 4;
constexpr int kBar = 4 * kTicksPerQuarter;
constexpr int kSectionBars = 2;
constexpr int kSection = kSectionBars * kBar;
constexpr uint32_t kTempoUsPerQuarter = 600000; // 100 BPM
constexpr int kChannel = 0;                     // MIDI channel 1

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
    void note(uint32_t tick, uint32_t length, int key, int velocity)
    {
        add(tick, {uint8_t(0x90 | kChannel), uint8_t(key), uint8_t(std::clamp(velocity, 1, 127))});
        // Note-off as a note-on with velocity 0, which lets running status carry through.
        add(tick + length, {uint8_t(0x90 | kChannel), uint8_t(key), 0});
    }
    void controller(uint32_t tick, int number, int value)
    {
        add(tick, {uint8_t(0xB0 | kChannel), uint8_t(number), uint8_t(value)});
    }
    void program(uint32_t tick, int number) { add(tick, {uint8_t(0xC0 | kChannel), uint8_t(number)}); }
    void meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data)
    {
        std::vector<uint8_t> bytes{0xFF, type, uint8_t(data.size())};
        bytes.insert(bytes.end(), data.begin(), data.end());
        add(tick, bytes);
    }
    void text(uint32_t tick, uint8_t type, const std::string& text)
    {
        meta(tick, type, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // The MTrk chunk: delta times as variable-length numbers, running status for repeated channel
    // status bytes, and the end-of-track event at endTick.
    std::vector<uint8_t> chunk(uint32_t endTick)
    {
        // Note-offs sort before note-ons and other events of the same tick, so that a key struck
        // again at the tick it is released sounds again.
        const auto isNoteOff = [](const TimedEvent& e)
        { return (e.bytes[0] & 0xF0) == 0x90 && e.bytes.size() == 3 && e.bytes[2] == 0; };
        std::stable_sort(events.begin(), events.end(),
                         [&](const TimedEvent& a, const TimedEvent& b)
                         {
                             if (a.tick != b.tick)
                                 return a.tick < b.tick;
                             if (isNoteOff(a) != isNoteOff(b))
                                 return isNoteOff(a);
                             return a.order < b.order;
                         });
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

// A fixed-seed linear congruential generator (the constants of Numerical Recipes), for small
// velocity variations.
struct Lcg
{
    uint32_t state = 20240611;
    int next(int range)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
    }
};

// One chord of the progression: the root in the bass register, the root for a left hand or a pad's
// lowest voice, a close triad around middle C (voiced to move smoothly from chord to chord) and
// the chord's third above the root (3 minor, 4 major).
struct Chord
{
    int bass;
    int low;
    int triad[3];
    int third;
};

constexpr Chord kAm{45, 45, {57, 60, 64}, 3};
constexpr Chord kF{41, 41, {57, 60, 65}, 4};
constexpr Chord kC{36, 48, {55, 60, 64}, 4};
constexpr Chord kG{43, 43, {55, 59, 62}, 4};
constexpr Chord kDm{38, 50, {57, 62, 65}, 3};
constexpr Chord kE{40, 52, {56, 59, 64}, 4};

// The next tone up the A minor scale.
int scaleStepUp(int key)
{
    // From A: A, B, C, D, E, F and G are in the scale.
    static constexpr bool inScale[12] = {true,  false, true, true,  false, true,
                                         false, true,  true, false, true,  false};
    int next = key + 1;
    while (!inScale[(next - 9 + 120) % 12])
        ++next;
    return next;
}

// A note of a written part, in sixteenths from the section's start (the second bar starts at 16).
struct Note
{
    int start;
    int length;
    int key;
    int velocity;
};

// A mod wheel move, in sixteenths from the section's start: up from 0 to `top` from `start` to
// `peak`, then back down to 0 at `end`.
struct WheelMove
{
    int start;
    int peak;
    int end;
    int top;
};

// A written part: its notes and their count.
struct Written
{
    const Note* notes = nullptr;
    int count = 0;
};

template <size_t N> constexpr Written written(const Note (&notes)[N])
{
    return {notes, static_cast<int>(N)};
}

enum class Part
{
    Pad,
    Comping,
    AcidLine,
    Melody,
    BrokenChords,
    Figure,
    SlapLine,
    ArpChords,
    OrganChords,
    SequenceRoots,
    Strings,
    Stabs,
    Riser,
    ClosingChord,
};

struct Section
{
    int program;
    const char* name;
    Part part;
    Chord chords[kSectionBars];
    // The sixteenth (from the section's start) at which the part's last note ends; the rest of the
    // section is left to the release and the effects' tail.
    int end;
    Written written{}; // the notes of a written part (melodies, figures, a bass line's bar)
    WheelMove wheel{0, 0, 0, 0};
};

// Mirn Saw Lead over F | E: up to F and down, then back up onto E, held through half a bar.
constexpr Note kSawMelody[] = {
    {0, 4, 69, 108}, {4, 2, 72, 98},  {6, 2, 77, 104},  {8, 3, 76, 112},
    {11, 1, 74, 92}, {12, 2, 72, 96}, {14, 2, 74, 100}, {16, 8, 76, 116},
};
// Sync Lead over F | E: the answer, higher, rising to the fifth of E.
constexpr Note kSyncMelody[] = {
    {0, 2, 77, 108}, {2, 2, 76, 94},   {4, 2, 77, 100},  {6, 2, 81, 112},  {8, 3, 84, 120},
    {11, 1, 83, 92}, {12, 2, 81, 106}, {14, 2, 80, 102}, {16, 8, 83, 118},
};
// Glass Bell over C | G.
constexpr Note kBellFigure[] = {
    {0, 2, 72, 92},  {2, 2, 76, 84},  {4, 2, 79, 96},  {6, 4, 84, 110}, {10, 2, 79, 86},
    {12, 4, 76, 94}, {16, 2, 74, 90}, {18, 2, 79, 86}, {20, 2, 83, 98}, {22, 4, 86, 112},
};
// FM Slap Bass over Dm | Am, one bar played on each chord: a thumbed root, ghost notes and popped
// octaves (offsets from the root).
constexpr Note kSlapBar[] = {
    {0, 3, 0, 116},   {3, 1, 0, 76},  {4, 2, 12, 120}, {6, 2, 0, 100},   {8, 2, 10, 96},
    {10, 1, 12, 118}, {11, 1, 7, 88}, {12, 2, 0, 108}, {14, 1, 12, 114}, {15, 1, 3, 84},
};
// Acid Bass over Dm | Am, one bar played on each chord: a sixteenth-note line with accents and two
// slides, where a note runs into the next (offsets from the root).
constexpr Note kAcidBar[] = {
    {0, 1, 0, 120},   {2, 1, 12, 100}, {3, 1, 0, 84},   {5, 2, 10, 90},  {6, 1, 12, 108}, {8, 1, 0, 120},
    {10, 1, 12, 104}, {11, 1, 0, 82},  {12, 1, 3, 112}, {14, 2, 7, 100}, {15, 1, 12, 90},
};

const Section kSections[] = {
    {8, "Warm Pad", Part::Pad, {kAm, kF}, 24},
    {13, "Electric Piano", Part::Comping, {kC, kG}, 26},
    {2, "Acid Bass", Part::AcidLine, {kDm, kAm}, 28, written(kAcidBar)},
    {0, "Mirn Saw Lead", Part::Melody, {kF, kE}, 24, written(kSawMelody), {17, 24, 30, 110}},
    {21, "Harp Pluck", Part::BrokenChords, {kAm, kF}, 24},
    {19, "Glass Bell", Part::Figure, {kC, kG}, 26, written(kBellFigure)},
    {4, "FM Slap Bass", Part::SlapLine, {kDm, kAm}, 27, written(kSlapBar)},
    {30, "Arp Sequence", Part::ArpChords, {kF, kE}, 26},
    {10, "Choir Pad", Part::Pad, {kAm, kF}, 24},
    {14, "Organ Keys", Part::OrganChords, {kC, kG}, 27},
    {24, "Step Sequence", Part::SequenceRoots, {kDm, kAm}, 28},
    {6, "Sync Lead", Part::Melody, {kF, kE}, 24, written(kSyncMelody), {17, 24, 30, 120}},
    {25, "Saw Strings", Part::Strings, {kAm, kF}, 24, {}, {0, 14, 28, 90}},
    {26, "Brass Stab", Part::Stabs, {kC, kG}, 26},
    {31, "Rising FX", Part::Riser, {kDm, kE}, 24},
    {12, "Spectral Pad", Part::ClosingChord, {kAm, kAm}, 24, {}, {4, 20, 30, 100}},
};
constexpr int kSectionCount = sizeof kSections / sizeof kSections[0];

// Writes one section's part, its first bar from tick `at`.
void writeSection(Track& track, const Section& s, uint32_t at, Lcg& random)
{
    const auto tick = [at](int sixteenth) { return at + static_cast<uint32_t>(sixteenth * kSixteenth); };
    // A note from sixteenth `start` for `length` sixteenths, cut short by `gap` ticks so that a key
    // struck again is struck cleanly; the velocity varies a little.
    const auto play = [&](int start, int length, int key, int velocity, int gap = 10)
    {
        if (length * kSixteenth <= gap)
        {
            std::fprintf(stderr, "make_demo_midi: a note of %d sixteenths in \"%s\"\n", length, s.name);
            std::exit(1);
        }
        const uint32_t ticks = static_cast<uint32_t>(length * kSixteenth - gap);
        track.note(tick(start), ticks, key, velocity + random.next(7) - 3);
    };
    // The sixteenths of bar `bar` that the part may fill: all of the first bar, the second up to
    // the section's end.
    const auto room = [&s](int bar) { return bar == 0 ? 16 : s.end - 16; };
    // Rhythmic chords: each hit clipped to the bar's room.
    const auto hits = [&](int bar, const Note* list, int count, const int* keys, int keyCount, int gap)
    {
        for (int i = 0; i < count; ++i)
        {
            const int length = std::min(list[i].length, room(bar) - list[i].start);
            if (length <= 0)
                continue;
            for (int k = 0; k < keyCount; ++k)
                play(bar * 16 + list[i].start, length, keys[k], list[i].velocity, gap);
        }
    };

    switch (s.part)
    {
    case Part::Pad:
        // The chord over its root, with the root doubled on top.
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            play(bar * 16, room(bar), c.low, 76);
            for (int key : c.triad)
                play(bar * 16, room(bar), key, 72);
            play(bar * 16, room(bar), c.triad[0] + 12, 68);
        }
        break;
    case Part::Comping:
    {
        // Left hand: the root, held; right hand: the triad an octave up on beat 1, on the "and" of
        // beat 2 and on beat 4.
        const Note rhythm[] = {{0, 5, 0, 96}, {6, 5, 0, 84}, {12, 4, 0, 90}};
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            play(bar * 16, room(bar), c.low, 88);
            const int keys[3] = {c.triad[0] + 12, c.triad[1] + 12, c.triad[2] + 12};
            hits(bar, rhythm, 3, keys, 3, 10);
        }
        break;
    }
    case Part::AcidLine:
    case Part::SlapLine:
        // One bar's line (offsets from the root), on each bar's chord.
        for (int bar = 0; bar < kSectionBars; ++bar)
            for (int i = 0; i < s.written.count; ++i)
            {
                const Note& n = s.written.notes[i];
                if (n.start + n.length <= room(bar))
                    play(bar * 16 + n.start, n.length, s.chords[bar].bass + n.key, n.velocity, 20);
            }
        break;
    case Part::Melody:
    case Part::Figure:
        for (int i = 0; i < s.written.count; ++i)
        {
            const Note& n = s.written.notes[i];
            play(n.start, n.length, n.key, n.velocity, i + 1 < s.written.count ? 20 : 0);
        }
        break;
    case Part::BrokenChords:
        // The root held below; above it the chord up through two octaves and back in eighths,
        // each string left to ring for a quarter.
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            const int tones[6] = {c.triad[0],      c.triad[1],      c.triad[2],
                                  c.triad[0] + 12, c.triad[1] + 12, c.triad[2] + 12};
            const int order[8] = {0, 1, 2, 3, 4, 5, 4, 3};
            play(bar * 16, room(bar), c.low, 84);
            for (int i = 0; i < 8 && 2 * i < room(bar); ++i)
                play(bar * 16 + 2 * i, std::min(4, room(bar) - 2 * i), tones[order[i]], i == 0 ? 100 : 86, 0);
        }
        break;
    case Part::ArpChords:
        // The chord in root position, held: the arpeggiator plays its keys in turn.
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            const int root = c.bass + 12;
            for (int key : {root, root + c.third, root + 7})
                play(bar * 16, room(bar), key, 96);
        }
        break;
    case Part::OrganChords:
    {
        // Chords on the beat and pushed onto the "and"; the bass on beats 1 and 3.
        const Note rhythm[] = {{0, 3, 0, 100}, {3, 3, 0, 84}, {6, 2, 0, 92}, {8, 3, 0, 98}, {11, 5, 0, 86}};
        const Note bass[] = {{0, 8, 0, 96}, {8, 8, 0, 90}};
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            const int keys[3] = {c.triad[0] + 12, c.triad[1] + 12, c.triad[2] + 12};
            hits(bar, rhythm, 5, keys, 3, 10);
            hits(bar, bass, 2, &c.low, 1, 10);
        }
        break;
    }
    case Part::SequenceRoots:
        // One held key a bar: the step sequence plays its pattern from that note.
        for (int bar = 0; bar < kSectionBars; ++bar)
            play(bar * 16, room(bar), s.chords[bar].low, 104);
        break;
    case Part::Strings:
        // The chord over its root, under a top voice that moves a step up and back.
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            play(bar * 16, room(bar), c.low, 84);
            for (int key : c.triad)
                play(bar * 16, room(bar), key, 80);
            const int top = c.triad[2] + 12;
            const int half = room(bar) / 2, threeQuarters = room(bar) * 3 / 4;
            play(bar * 16, half, top, 92, 20);
            play(bar * 16 + half, threeQuarters - half, scaleStepUp(top), 96, 20);
            play(bar * 16 + threeQuarters, room(bar) - threeQuarters, top, 90, 0);
        }
        break;
    case Part::Stabs:
    {
        const Note rhythm[] = {
            {0, 2, 0, 116}, {3, 2, 0, 96}, {6, 2, 0, 100}, {10, 2, 0, 116}, {12, 2, 0, 96}};
        for (int bar = 0; bar < kSectionBars; ++bar)
        {
            const Chord& c = s.chords[bar];
            const int keys[4] = {c.low, c.triad[0] + 12, c.triad[1] + 12, c.triad[2] + 12};
            hits(bar, rhythm, 5, keys, 4, 40);
        }
        break;
    }
    case Part::Riser:
    {
        // One long rise on the dominant: its root in two octaves and its fifth between.
        const int root = s.chords[1].low;
        for (int key : {root, root + 7, root + 12})
            play(0, s.end, key, 110, 0);
        break;
    }
    case Part::ClosingChord:
    {
        // The tonic chord, spread from the low root to the octave above the triad.
        const Chord& c = s.chords[0];
        for (int key : {c.bass - 12, c.low, c.triad[0], c.triad[1], c.triad[2], c.triad[0] + 12})
            play(0, s.end, key, 84, 0);
        break;
    }
    }

    // The mod wheel, a value every sixteenth.
    const WheelMove& w = s.wheel;
    for (int i = w.start; i < w.end; ++i)
    {
        const int value = i <= w.peak ? w.top * (i - w.start) / std::max(1, w.peak - w.start)
                                      : w.top * (w.end - i) / (w.end - w.peak);
        track.controller(tick(i), 1, value);
    }
    if (w.end > w.start)
        track.controller(tick(w.end), 1, 0);
}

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
    const uint32_t end = kSectionCount * kSection;

    Track conductor;
    conductor.text(0, 0x03, "Mirn demo");
    conductor.meta(0, 0x58, {4, 2, 24, 8}); // 4/4
    conductor.meta(0, 0x59, {0, 1});        // A minor
    conductor.meta(
        0, 0x51,
        {uint8_t(kTempoUsPerQuarter >> 16), uint8_t(kTempoUsPerQuarter >> 8), uint8_t(kTempoUsPerQuarter)});

    Track part;
    part.text(0, 0x03, "Mirn");
    Lcg random;
    for (int i = 0; i < kSectionCount; ++i)
    {
        const Section& s = kSections[i];
        const uint32_t at = static_cast<uint32_t>(i * kSection);
        part.text(at, 0x06, s.name); // a marker with the program's name
        part.program(at, s.program);
        writeSection(part, s, at, random);
    }

    std::vector<uint8_t> file{
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF};
    for (Track* track : {&conductor, &part})
    {
        const std::vector<uint8_t> chunk = track->chunk(end);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    writeFile(argv[1], file);
    return 0;
}
