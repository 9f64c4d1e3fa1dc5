// The MIDI file reader over small hand-built files: what it reads, and how it refuses broken bytes.

#include "host/MidiFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using vsthost::MidiFileData;
using vsthost::parseMidiFile;

namespace
{
using Bytes = std::vector<uint8_t>;

// The length field says 6, for three 16-bit numbers with the top byte first: division 480 becomes
// 01 E0. The track count is written as given and need not match the chunks joined on later, which
// the bad cases use.
Bytes header(int format, int tracks, int division)
{
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            uint8_t(format),
            uint8_t(tracks >> 8),
            uint8_t(tracks),
            uint8_t(division >> 8),
            uint8_t(division)};
}

// A track chunk around the given body (delta times and events, as written in the file).
Bytes track(const Bytes& body)
{
    // The length is taken from the body, so it is right for every chunk built here; a case that
    // needs a wrong one has to damage the finished bytes.
    const uint32_t n = static_cast<uint32_t>(body.size());
    Bytes out{'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    for (uint8_t b : body)
        out.push_back(b);
    return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// Ticks and seconds count from the start of the song, while the file stores each delta from the
// event before. status keeps the channel in its low four bits, and data2 is 0 for messages with
// one data byte.
struct Expected
{
    uint64_t tick;
    double seconds;
    int track;
    uint8_t status, data1, data2;
};

struct GoodCase
{
    const char* name;
    Bytes file;
    // 0 leaves the file's own tempo in force; 240 means 240 BPM throughout.
    double fixedTempo;
    std::vector<Expected> events;
    double lengthSeconds;
};

// Delta times carry seven bits per byte, and a set top bit means that another byte follows: 0x83
// 0x60 is 3 * 128 + 96 = 480 ticks, 0x87 0x40 is 960. A tempo event (FF 51 03) gives microseconds
// per quarter note in three bytes: 07 A1 20 is 500000, or 120 BPM, and 03 D0 90 is 250000, or 240
// BPM.
std::vector<GoodCase> goodCases()
{
    // In the tempo map case tick 1440 lies one quarter after the change at tick 960, so it falls
    // at 1 + 0.25 s. In the fixed tempo case the file asks for 60 BPM, which would put tick 480 at
    // 1 s; 240 BPM puts it at 0.25 s. The SMPTE division 0xE728 holds -25 in its top byte and 40
    // in its low byte, and the delta 0x83 0x74 is 500 ticks, half a second without any tempo.
    return {
        {"format 0, default tempo 120 (480 ticks = 0.5 s)",
         join({header(0, 1, 480),
               track({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 0, 0x90, 60, 100}, {480, 0.5, 0, 0x80, 60, 0}},
         0.5},
        {"format 1: tempo map in track 0 times the notes of track 1",
         join({header(1, 2, 480),
               // 120 BPM at 0, 240 BPM from tick 960 (1 s)
               track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x87, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0,
                      0x90, 0x00, 0xFF, 0x2F, 0x00}),
               track({0x00, 0x91, 64,   90,   0x87, 0x40, 0x81, 64,   0,    0x83, 0x60, 0x91,
                      67,   80,   0x83, 0x60, 0x81, 67,   0,    0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 1, 0x91, 64, 90},
          {960, 1.0, 1, 0x81, 64, 0},
          {1440, 1.25, 1, 0x91, 67, 80},
          {1920, 1.5, 1, 0x81, 67, 0}},
         1.5},
        {"a fixed tempo replaces the file's tempo map",
         join({header(1, 2, 480), track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
               track({0x83, 0x60, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00})}),
         240,
         {{480, 0.25, 1, 0x90, 60, 100}},
         0.25},
        {"running status, also across a meta event",
         join({header(0, 1, 96), track({0x00, 0x90, 60,  100, 0x00, 64, 101, 0x60, 60,   0,    0x00, 0xFF,
                                        0x01, 0x02, 'h', 'i', 0x00, 64, 0,   0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 0, 0x90, 60, 100},
          {0, 0, 0, 0x90, 64, 101},
          {96, 0.5, 0, 0x90, 60, 0},
          {96, 0.5, 0, 0x90, 64, 0}},
         0.5},
        {"one-data-byte messages and running status after them",
         join({header(0, 1, 96), track({0x00, 0xC3, 5, 0x00, 7, 0x00, 0xD3, 0x40, 0x00, 0xE3, 0x00, 0x40,
                                        0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 0, 0xC3, 5, 0},
          {0, 0, 0, 0xC3, 7, 0},
          {0, 0, 0, 0xD3, 0x40, 0},
          {0, 0, 0, 0xE3, 0x00, 0x40}},
         0},
        {"sysex (F0 and F7) and text metas are skipped",
         join({header(0, 1, 96),
               track({0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7, 0x00, 0xF7, 0x02, 0x01, 0x02, 0x00, 0xFF,
                      0x03, 0x03, 'B',  'a',  's',  0x00, 0xB0, 7,    99,   0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 0, 0xB0, 7, 99}},
         0},
        {"an unknown chunk before the track is skipped",
         join({header(0, 1, 96), Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xAA, 0xBB},
               track({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 0, 0x90, 60, 1}},
         0},
        {"bytes after the end-of-track event are not read",
         join({header(0, 1, 96), track({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 61, 1})}),
         0,
         {{0, 0, 0, 0x90, 60, 1}},
         0},
        {"a track without an end-of-track event ends with its chunk",
         join({header(0, 1, 96), track({0x00, 0x90, 60, 1, 0x60, 0x80, 60, 0})}),
         0,
         {{0, 0, 0, 0x90, 60, 1}, {96, 0.5, 0, 0x80, 60, 0}},
         0.5},
        {"a rest before the end-of-track event counts in the length",
         join({header(0, 1, 96), track({0x00, 0x90, 60, 1, 0x60, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 0, 0x90, 60, 1}},
         0.5},
        {"SMPTE division: 25 frames/s x 40 ticks/frame = 1000 ticks/s",
         join({header(0, 1, 0xE728), track({0x83, 0x74, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{500, 0.5, 0, 0x90, 60, 1}},
         0.5},
        {"tracks merge in time order; equal ticks keep track order",
         join({header(1, 2, 96), track({0x60, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00}),
               track({0x00, 0x91, 50, 1, 0x60, 0x91, 51, 1, 0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {{0, 0, 1, 0x91, 50, 1}, {96, 0.5, 0, 0x90, 60, 1}, {96, 0.5, 1, 0x91, 51, 1}},
         0.5},
    };
}

struct BadCase
{
    const char* name;
    Bytes file;
    const char* errorPart; // text the error message must contain
};

std::vector<BadCase> badCases()
{
    const Bytes goodTrack = track({0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
    Bytes truncatedChunk = join({header(0, 1, 96), goodTrack});
    // The chunk still claims a body of 8 bytes, but only 5 are left.
    truncatedChunk.resize(truncatedChunk.size() - 3);
    Bytes shortHeader = header(0, 1, 96);
    // Byte 7 is the low byte of the length field; all 14 header bytes stay in place, so only the
    // stated length is wrong.
    shortHeader[7] = 4;
    // The final 0x81 and 0x85 have the top bit set and so promise a byte that never comes. FF FF
    // FF FF 7F would be a number of five bytes. Division 0xEC28 has -20 in its top byte, which is
    // no SMPTE frame rate. The sysex announces 16 bytes where one follows, and the meta event 5
    // where two follow.
    return {
        {"empty file", {}, "not a MIDI file"},
        {"wrong magic", join({Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, goodTrack}),
         "not a MIDI file"},
        {"header length below 6", join({shortHeader, goodTrack}), "header length"},
        {"format 2", join({header(2, 1, 96), goodTrack}), "format 2"},
        {"zero tracks", header(1, 0, 96), "no tracks"},
        {"division 0", join({header(0, 1, 0), goodTrack}), "division"},
        {"bad SMPTE frame rate", join({header(0, 1, 0xEC28), goodTrack}), "SMPTE"},
        {"truncated chunk", truncatedChunk, "truncated"},
        {"fewer tracks than the header says", join({header(1, 3, 96), goodTrack, goodTrack}),
         "2 of 3 tracks"},
        {"header only", header(0, 1, 96), "0 of 1 tracks"},
        {"a delta time runs off the end", join({header(0, 1, 96), track({0x00, 0x90, 60, 100, 0x81})}),
         "variable-length"},
        {"a delta time longer than 4 bytes",
         join({header(0, 1, 96), track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1})}), "longer than 4 bytes"},
        {"a meta length runs off the end", join({header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x85})}),
         "variable-length"},
        {"a meta event longer than its track",
         join({header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x05, 'a', 'b'})}), "meta event"},
        {"a sysex longer than its track", join({header(0, 1, 96), track({0x00, 0xF0, 0x10, 0x01})}), "sysex"},
        {"a channel event cut short", join({header(0, 1, 96), track({0x00, 0x90, 60})}), "channel event"},
        {"a delta time with no event after it", join({header(0, 1, 96), track({0x00, 0x90, 60, 1, 0x10})}),
         "inside an event"},
        {"a data byte before any status", join({header(0, 1, 96), track({0x00, 0x3C, 0x40})}),
         "without a status"},
        {"a data byte above 127", join({header(0, 1, 96), track({0x00, 0x90, 60, 0x85})}), "above 127"},
        {"a system status byte in a track", join({header(0, 1, 96), track({0x00, 0xF2, 0x00, 0x00})}),
         "0xF2"},
    };
}
} // namespace

TEST(MidiFile, ReadsEventsAndTimes)
{
    for (const GoodCase& c : goodCases())
    {
        SCOPED_TRACE(c.name);
        MidiFileData data;
        std::string error;
        ASSERT_TRUE(parseMidiFile(c.file.data(), c.file.size(), data, error, c.fixedTempo)) << error;
        EXPECT_TRUE(error.empty());
        // The loop below indexes both lists, so a different count has to end the test here.
        ASSERT_EQ(data.events.size(), c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Expected& want = c.events[i];
            const vsthost::MidiFileEvent& got = data.events[i];
            EXPECT_EQ(got.tick, want.tick);
            EXPECT_NEAR(got.seconds, want.seconds, 1e-9);
            EXPECT_EQ(got.track, want.track);
            EXPECT_EQ(got.status, want.status);
            EXPECT_EQ(got.data1, want.data1);
            EXPECT_EQ(got.data2, want.data2);
        }
        EXPECT_NEAR(data.lengthSeconds, c.lengthSeconds, 1e-9);
    }
}

TEST(MidiFile, RefusesBrokenFilesWithAReason)
{
    for (const BadCase& c : badCases())
    {
        SCOPED_TRACE(c.name);
        MidiFileData data;
        std::string error;
        EXPECT_FALSE(parseMidiFile(c.file.data(), c.file.size(), data, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // Some of these files hold a whole note before the damage, such as the one whose next
        // delta time is cut off; a refused file must not hand out those events.
        EXPECT_TRUE(data.events.empty());
    }
}

// The delta 0x8B 0x20 is 11 * 128 + 32 = 1440 ticks. Two quarters at 120 BPM take the first second
// up to tick 960, and one quarter at 60 BPM takes the next second up to tick 1440.
TEST(MidiFile, TempoMapGivesTempoAndQuarterPositions)
{
    // 120 BPM, 60 BPM from tick 960 (1 s), 180 BPM from tick 1440 (2 s); the tempo events sit in
    // two different tracks, as format 1 allows.
    const Bytes file =
        join({header(1, 2, 480),
              track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                     0x00, 0xFF, 0x2F, 0x00}),
              track({0x8B, 0x20, 0xFF, 0x51, 0x03, 0x05, 0x16, 0x15, 0x00, 0xFF, 0x2F, 0x00})});
    MidiFileData data;
    std::string error;
    ASSERT_TRUE(parseMidiFile(file.data(), file.size(), data, error)) << error;
    // One entry per tempo event, gathered from both tracks; the event at tick 0 does not come on
    // top of an entry for the default tempo.
    ASSERT_EQ(data.tempoMap.size(), 3u);
    // Half a second at 60 BPM adds half a quarter, 2 + 0.5 = 2.5, and one second at 180 BPM adds
    // three, 3 + 3 = 6. At the very moment of a change, as at 1.0 and 2.0, the new tempo already
    // holds.
    const struct
    {
        double seconds, bpm, quarters;
    } points[] = {{0, 120, 0}, {0.5, 120, 1}, {1.0, 60, 2}, {1.5, 60, 2.5}, {2.0, 180, 3}, {3.0, 180, 6}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.seconds);
        // 05 16 15 is 333333 microseconds, a third of a second rounded down, so the last tempo is
        // about 180.0002 BPM and needs a wider tolerance.
        EXPECT_NEAR(vsthost::tempoAt(data.tempoMap, p.seconds), p.bpm, 1e-3);
        EXPECT_NEAR(vsthost::quartersAt(data.tempoMap, p.seconds), p.quarters, 1e-4);
    }
}

// Every prefix and every single-byte change of a valid file is either read or refused with a
// reason; none reads out of bounds (the sanitizer build checks that) or hangs.
TEST(MidiFile, DamagedCopiesOfAGoodFileNeverMisbehave)
{
    // This case has two tracks, a tempo map and two-byte delta times, so the damage reaches many
    // kinds of field.
    const Bytes good = goodCases()[1].file;
    for (size_t n = 0; n < good.size(); ++n)
    {
        // The prefix gets a buffer of its own, so a read past its end leaves the allocation;
        // inside good's longer buffer it would go unnoticed.
        Bytes prefix(good.begin(), good.begin() + static_cast<long>(n));
        MidiFileData data;
        std::string error;
        // Being read is no failure here, as a damaged copy can still be a valid file; only a
        // refusal without a message is.
        if (!parseMidiFile(prefix.data(), prefix.size(), data, error))
        {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    // The four values lie at the edges of the top bit: 0x7F is the largest data byte, 0x80 the
    // smallest byte that counts as a status or as a continued number. Where a byte already has the
    // value, the file is unchanged.
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t value : {0x00, 0x7F, 0x80, 0xFF})
        {
            // Starting from a fresh copy keeps the damage to one byte at a time.
            Bytes changed = good;
            changed[i] = value;
            MidiFileData data;
            std::string error;
            if (!parseMidiFile(changed.data(), changed.size(), data, error))
            {
                EXPECT_FALSE(error.empty()) << i;
            }
        }
}
