/*
 * Reads a MIDI file from memory into one time-ordered list of channel events, with a tempo map to
 * place them in seconds. parseMidiFile checks the header and walks the chunks, and a TrackReader
 * for each track collects events and tempo changes in ticks. Seconds can be worked out only after
 * the last track, because a tempo change in one track governs the ticks of all of them. buildClock
 * then merges the changes into a TickClock, which stamps the events and the track ends. tempoAt
 * and quartersAt answer later questions from the finished map alone.
 */
#include "MidiFile.h"

#include <algorithm>
#include <cstdio>

namespace vsthost
{
namespace
{
constexpr double kDefaultBpm = 120;     // tempo of a file without FF 51 events
constexpr uint32_t kMaxVlqBytes = 4;    // a variable-length quantity holds at most 28 bits
constexpr size_t kChunkHeaderBytes = 8; // four-character id and a 32-bit big-endian length
constexpr size_t kHeaderDataBytes = 6;  // format, track count, division
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEscape = 0xF7;

uint32_t readBig32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readBig16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The numbers are taken as long so that they match the %ld and %lX in the patterns whatever
// integer type the caller holds. A pattern with one placeholder leaves b unused, and text beyond
// 159 characters is cut.
std::string format(const char* pattern, long a, long b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Data bytes that follow a channel status byte.
int dataBytesOf(uint8_t status)
{
    // The low four bits are the channel and do not affect the length: 0xC5 gives 1, 0x93 gives 2.
    const uint8_t type = status & 0xF0;
    return (type == 0xC0 || type == 0xD0) ? 1 : 2;
}

// A tempo change as found in a track. It is kept in ticks because its time in seconds depends on
// the earlier changes of every track.
struct TempoEvent
{
    uint64_t tick;
    int track;
    double bpm;
};

// Reads one MTrk body [pos, end): channel events into events, tempo metas into tempos.
class TrackReader
{
  public:
    // The caller must have checked that begin to end lies inside the buffer; the reader tests only
    // against end. Reading moves pos, so one reader serves for one pass.
    TrackReader(const uint8_t* bytes, size_t begin, size_t end, int track)
        : bytes(bytes), pos(begin), end(end), track(track)
    {
    }

    // Appends to both vectors, which may already hold other tracks' entries, and can leave some
    // entries behind when it fails. endTick is set only on success.
    bool read(std::vector<MidiFileEvent>& events, std::vector<TempoEvent>& tempos, uint64_t& endTick,
              std::string& error)
    {
        uint64_t tick = 0;
        uint8_t running = 0; // running status: the last channel status byte, 0 when none yet
        while (pos < end)
        {
            uint32_t delta = 0;
            if (!readVlq(delta, error))
                return false;
            // Each event stores its distance from the one before, so the sum is the absolute tick.
            // 64 bits leave room for many 28-bit steps.
            tick += delta;
            if (pos >= end)
                return fail(error, "track %ld ends inside an event");
            const uint8_t lead = bytes[pos];
            if (lead == kMetaEvent)
            {
                ++pos;
                if (pos >= end)
                    return fail(error, "track %ld ends inside a meta event");
                const uint8_t type = bytes[pos++];
                uint32_t length = 0;
                if (!readVlq(length, error) || !need(length, error, "meta event"))
                    return false;
                // The three bytes are microseconds per quarter note: 07 A1 20 is 500000, which
                // gives 60e6 / 500000 = 120 BPM.
                if (type == kMetaTempo && length == 3)
                {
                    const uint32_t usPerQuarter =
                        (uint32_t(bytes[pos]) << 16) | (uint32_t(bytes[pos + 1]) << 8) | bytes[pos + 2];
                    // A zero tempo would stop time; such an event is ignored.
                    if (usPerQuarter > 0)
                        tempos.push_back({tick, track, 60e6 / usPerQuarter});
                }
                // Skips the whole body by its stated length, whatever the type, so meta events
                // that are not used here do not upset the reading.
                pos += length;
                if (type == kMetaEndOfTrack)
                    break; // anything after the end-of-track event is not part of the track
            }
            else if (lead == kSysexStart || lead == kSysexEscape)
            {
                ++pos;
                uint32_t length = 0;
                if (!readVlq(length, error) || !need(length, error, "sysex event"))
                    return false;
                pos += length;
            }
            else if (lead > kSysexStart)
            {
                // F0, F7 and FF were handled above, so this catches F1 to F6 and F8 to FE.
                error = format("track %ld: status byte 0x%02lX cannot appear in a file", track, lead);
                return false;
            }
            else
            {
                uint8_t status = lead;
                if (lead & 0x80)
                {
                    ++pos;
                    // Kept for later events that leave out their status byte. After 90 3C 64, the
                    // bytes 00 3E 64 are a delta of 0 and a second 0x90 event. In that case pos
                    // stays put, because lead is already the first data byte.
                    running = lead;
                }
                else if (running == 0)
                    return fail(error, "track %ld: a data byte without a status byte");
                else
                    status = running;
                const int count = dataBytesOf(status);
                if (!need(static_cast<uint32_t>(count), error, "channel event"))
                    return false;
                MidiFileEvent event;
                event.tick = tick;
                event.track = track;
                event.status = status;
                event.data1 = bytes[pos];
                event.data2 = count == 2 ? bytes[pos + 1] : 0;
                // Joining the bytes with OR tests both top bits at once; for one-byte events data2
                // is 0 and adds nothing.
                if ((event.data1 | event.data2) & 0x80)
                    return fail(error, "track %ld: a channel event's data byte is above 127");
                pos += static_cast<size_t>(count);
                events.push_back(event);
            }
        }
        endTick = tick;
        return true;
    }

  private:
    bool fail(std::string& error, const char* pattern)
    {
        error = format(pattern, track);
        return false;
    }

    bool need(uint32_t count, std::string& error, const char* what)
    {
        // Compares with the bytes left instead of adding count to pos, so a huge length from the
        // file cannot wrap the sum. This relies on pos never passing end.
        if (count > end - pos)
        {
            error = "track " + std::to_string(track) + " ends inside a " + what;
            return false;
        }
        return true;
    }

    // Collects seven bits per byte, highest first, until a byte with a clear top bit: 81 48 gives
    // 1 * 128 + 72 = 200. A fourth byte that still has its top bit set is an error.
    bool readVlq(uint32_t& value, std::string& error)
    {
        value = 0;
        for (uint32_t i = 0; i < kMaxVlqBytes; ++i)
        {
            if (pos >= end)
                return fail(error, "track %ld ends inside a variable-length number");
            const uint8_t byte = bytes[pos++];
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                return true;
        }
        return fail(error, "track %ld: a variable-length number longer than 4 bytes");
    }

    const uint8_t* bytes;
    size_t pos;
    size_t end;
    int track;
};

// Tick -> seconds through a tempo map built from points at known ticks.
struct TickClock
{
    // Runs parallel to points: ticks[i] belongs to points[i]. The first tick is 0 and the ticks
    // strictly increase, which the search in seconds() needs.
    std::vector<uint64_t> ticks; // tick of each tempo map point
    std::vector<MidiTempoPoint> points;
    double ticksPerQuarter = 0; // > 0 for PPQ files
    double ticksPerSecond = 0;  // > 0 for SMPTE files

    double seconds(uint64_t tick) const
    {
        // Must come first: with SMPTE timing ticksPerQuarter is 0 and the division below would
        // fail. Tempo has no effect on time in this case.
        if (ticksPerSecond > 0)
            return static_cast<double>(tick) / ticksPerSecond;
        // upper_bound finds the first point after tick, so the one before it is in force. The
        // entry at tick 0 makes sure there is one.
        const size_t i =
            static_cast<size_t>(std::upper_bound(ticks.begin(), ticks.end(), tick) - ticks.begin()) - 1;
        // With 480 ticks per quarter and a last point at tick 480, 0.5 s and 60 BPM, tick 960
        // gives 0.5 + 1 * 60 / 60 = 1.5 s.
        return points[i].seconds +
               static_cast<double>(tick - ticks[i]) / ticksPerQuarter * 60.0 / points[i].bpm;
    }
};

TickClock buildClock(std::vector<TempoEvent> tempos, int division, double ticksPerSecond, double fixedBpm)
{
    TickClock clock;
    clock.ticksPerQuarter = division;
    clock.ticksPerSecond = ticksPerSecond;
    clock.ticks.push_back(0);
    // This first point holds until a tempo event replaces or follows it. A fixed tempo leaves it
    // as the only point, so the file's own tempo events are ignored.
    clock.points.push_back({0, 0, fixedBpm > 0 ? fixedBpm : kDefaultBpm});
    if (fixedBpm > 0)
        return clock;
    // Tempo events of all tracks in time order; at equal ticks the later track wins.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
    for (const TempoEvent& t : tempos)
    {
        // Asks the clock while it is still being built. That works because the events are sorted,
        // so all points that affect this tick are already in place.
        const double seconds = clock.seconds(t.tick);
        const MidiTempoPoint& last = clock.points.back();
        // Derived from seconds rather than ticks, so the same formula also serves SMPTE files.
        // last refers into points and must not be used after the push_back below, which may move
        // the elements.
        const double quarters = last.quarters + (seconds - last.seconds) * last.bpm / 60.0;
        if (t.tick == clock.ticks.back())
        {
            // Only the tempo changes, as no time has passed since the point was made. An event at
            // tick 0 replaces the default tempo this way.
            clock.points.back().bpm = t.bpm;
            continue;
        }
        clock.ticks.push_back(t.tick);
        clock.points.push_back({seconds, quarters, t.bpm});
    }
    return clock;
}

size_t pointIndexAt(const std::vector<MidiTempoPoint>& map, double seconds)
{
    // The map must not be empty when the result is used as an index; both callers check that
    // first. A time before the first point gives index 0.
    const auto after = std::upper_bound(map.begin(), map.end(), seconds,
                                        [](double s, const MidiTempoPoint& p) { return s < p.seconds; });
    return after == map.begin() ? 0 : static_cast<size_t>(after - map.begin()) - 1;
}
} // namespace

bool parseMidiFile(const uint8_t* bytes, size_t size, MidiFileData& out, std::string& error,
                   double fixedTempoBpm)
{
    out = {};
    error.clear();
    MidiFileData read; // moved into out only when the whole file was read
    if (!bytes || size < kChunkHeaderBytes + kHeaderDataBytes ||
        std::string(reinterpret_cast<const char*>(bytes), 4) != "MThd")
    {
        error = "not a MIDI file (no MThd header)";
        return false;
    }
    const uint32_t headerLength = readBig32(bytes + 4);
    // A header longer than six bytes is accepted; its extra bytes are skipped when pos is set to
    // the first chunk.
    if (headerLength < kHeaderDataBytes || headerLength > size - kChunkHeaderBytes)
    {
        error = "bad MThd header length " + std::to_string(headerLength);
        return false;
    }
    const uint16_t fileFormat = readBig16(bytes + 8);
    const uint16_t declaredTracks = readBig16(bytes + 10);
    const uint16_t division = readBig16(bytes + 12);
    if (fileFormat > 1)
    {
        error = "MIDI file format " + std::to_string(fileFormat) + " is not supported (only 0 and 1)";
        return false;
    }
    if (declaredTracks == 0)
    {
        error = "the MIDI file has no tracks";
        return false;
    }
    double ticksPerSecond = 0;
    if (division & 0x8000)
    {
        // SMPTE timing: the high byte is minus the frame rate (24, 25, 29 = 29.97 drop-frame, 30),
        // the low byte the ticks per frame.
        const int fps = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0)
        {
            error = format("bad SMPTE time division (%ld frames/s, %ld ticks/frame)", fps, ticksPerFrame);
            return false;
        }
        // For example, a division of 0xE728 has the high byte -25 and the low byte 40, so 25 * 40
        // = 1000 ticks per second.
        ticksPerSecond = (fps == 29 ? 29.97 : fps) * ticksPerFrame;
    }
    else if (division == 0)
    {
        error = "bad time division 0 ticks per quarter note";
        return false;
    }

    std::vector<TempoEvent> tempos;
    std::vector<uint64_t> trackEnds;
    size_t pos = kChunkHeaderBytes + headerLength;
    int tracks = 0;
    // Chunks with another id are stepped over without being counted, and reading stops once the
    // declared number of tracks is reached.
    while (tracks < declaredTracks && size - pos >= kChunkHeaderBytes)
    {
        const uint32_t length = readBig32(bytes + pos + 4);
        const bool isTrack = std::string(reinterpret_cast<const char*>(bytes + pos), 4) == "MTrk";
        pos += kChunkHeaderBytes;
        // Keeps pos within size, on which both the reader's range and the subtraction in the loop
        // condition depend.
        if (length > size - pos)
        {
            error = "truncated file: a chunk of " + std::to_string(length) + " bytes has only " +
                    std::to_string(size - pos) + " left";
            return false;
        }
        if (isTrack)
        {
            uint64_t endTick = 0;
            TrackReader reader(bytes, pos, pos + length, tracks);
            if (!reader.read(read.events, tempos, endTick, error))
                return false;
            trackEnds.push_back(endTick);
            ++tracks;
        }
        pos += length;
    }
    if (tracks < declaredTracks)
    {
        error = format("truncated file: %ld of %ld tracks present", tracks, declaredTracks);
        return false;
    }

    const TickClock clock =
        buildClock(std::move(tempos), ticksPerSecond > 0 ? 0 : division, ticksPerSecond, fixedTempoBpm);
    // Events were appended track by track, so a stable sort keeps file order within a track and
    // track order between tracks at equal ticks. A note-off written before a note-on at the same
    // tick stays before it.
    std::stable_sort(read.events.begin(), read.events.end(),
                     [](const MidiFileEvent& a, const MidiFileEvent& b) { return a.tick < b.tick; });
    for (MidiFileEvent& event : read.events)
        event.seconds = clock.seconds(event.tick);
    // The length runs to the latest track end, which may lie after the last channel event.
    for (uint64_t endTick : trackEnds)
        read.lengthSeconds = std::max(read.lengthSeconds, clock.seconds(endTick));
    read.format = fileFormat;
    read.trackCount = tracks;
    read.division = ticksPerSecond > 0 ? 0 : division;
    read.ticksPerSecondSmpte = ticksPerSecond;
    read.tempoMap = clock.points;
    out = std::move(read);
    return true;
}

double tempoAt(const std::vector<MidiTempoPoint>& map, double seconds)
{
    return map.empty() ? kDefaultBpm : map[pointIndexAt(map, seconds)].bpm;
}

double quartersAt(const std::vector<MidiTempoPoint>& map, double seconds)
{
    if (map.empty())
        return seconds * kDefaultBpm / 60.0;
    const MidiTempoPoint& p = map[pointIndexAt(map, seconds)];
    // Within a tempo segment quarters grow linearly: 2 s after a point at 4 quarters and 90 BPM
    // gives 4 + 2 * 90 / 60 = 7.
    return p.quarters + (seconds - p.seconds) * p.bpm / 60.0;
}
} // namespace vsthost
