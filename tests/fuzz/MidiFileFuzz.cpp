// Fuzz target: the MIDI file reader over any bytes, once with the file's own tempo map and once with
// a fixed tempo. A refused file must give a reason and no data; a read one must hold what the reader
// promises: channel messages only, in time order, timed by a tempo map that starts at 0 s.

#include "FuzzCheck.h"

#include "host/MidiFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fuzzsupport::fuzzCheck;

namespace
{
constexpr double kFixedTempoBpm = 90;

// Each event takes at least two bytes of a track: its delta time and one data byte (running status).
constexpr size_t kMinEventBytes = 2;

void checkTempoMap(const std::vector<vsthost::MidiTempoPoint>& map)
{
    fuzzCheck(!map.empty() && map.front().seconds == 0 && map.front().quarters == 0,
              "the tempo map starts at 0 s");
    for (size_t i = 0; i < map.size(); ++i)
    {
        fuzzCheck(std::isfinite(map[i].bpm) && map[i].bpm > 0, "every tempo is a positive number");
        fuzzCheck(std::isfinite(map[i].seconds) && std::isfinite(map[i].quarters), "tempo points are finite");
        if (i > 0)
            fuzzCheck(map[i].seconds >= map[i - 1].seconds && map[i].quarters >= map[i - 1].quarters,
                      "tempo points are in time order");
    }
}

void checkEvents(const vsthost::MidiFileData& data, size_t size)
{
    fuzzCheck(data.events.size() <= size / kMinEventBytes, "no more events than the bytes can hold");
    for (size_t i = 0; i < data.events.size(); ++i)
    {
        const vsthost::MidiFileEvent& e = data.events[i];
        fuzzCheck(e.status >= 0x80 && e.status <= 0xEF, "events are channel messages");
        fuzzCheck(e.data1 < 0x80 && e.data2 < 0x80, "data bytes are 0..127");
        const uint8_t type = e.status & 0xF0;
        fuzzCheck((type != 0xC0 && type != 0xD0) || e.data2 == 0, "one-data-byte messages carry data2 0");
        fuzzCheck(e.track >= 0 && e.track < data.trackCount, "events name a track that was read");
        fuzzCheck(std::isfinite(e.seconds) && e.seconds >= 0 && e.seconds <= data.lengthSeconds,
                  "event times lie within the file's length");
        fuzzCheck(std::isfinite(vsthost::tempoAt(data.tempoMap, e.seconds)) &&
                      std::isfinite(vsthost::quartersAt(data.tempoMap, e.seconds)),
                  "tempo and position are finite at every event");
        if (i == 0)
            continue;
        const vsthost::MidiFileEvent& before = data.events[i - 1];
        fuzzCheck(e.tick >= before.tick && e.seconds >= before.seconds, "events are in time order");
        fuzzCheck(e.tick != before.tick || e.track >= before.track, "equal ticks keep track order");
    }
}

// Reads the bytes; returns whether they were read, after checking what the reader gave.
bool readAndCheck(const uint8_t* bytes, size_t size, double fixedTempoBpm, vsthost::MidiFileData& data)
{
    std::string error = "left from before";
    const bool ok = vsthost::parseMidiFile(bytes, size, data, error, fixedTempoBpm);
    if (!ok)
    {
        fuzzCheck(!error.empty(), "a refused file gives a reason");
        fuzzCheck(data.events.empty() && data.tempoMap.empty() && data.trackCount == 0,
                  "a refused file gives no data");
        return false;
    }
    fuzzCheck(error.empty(), "a read file gives no error");
    fuzzCheck(data.format == 0 || data.format == 1, "only formats 0 and 1 are read");
    fuzzCheck(data.trackCount >= 1, "a read file has a track");
    fuzzCheck((data.division > 0) != (data.ticksPerSecondSmpte > 0), "a file counts ticks one way");
    fuzzCheck(std::isfinite(data.lengthSeconds) && data.lengthSeconds >= 0, "the length is finite");
    checkTempoMap(data.tempoMap);
    checkEvents(data, size);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vsthost::MidiFileData own;
    const bool read = readAndCheck(data, size, 0, own);

    vsthost::MidiFileData fixed;
    fuzzCheck(readAndCheck(data, size, kFixedTempoBpm, fixed) == read,
              "a fixed tempo does not change whether a file is read");
    if (!read)
        return 0;
    fuzzCheck(fixed.tempoMap.size() == 1 && fixed.tempoMap[0].bpm == kFixedTempoBpm,
              "a fixed tempo is the whole tempo map");
    fuzzCheck(fixed.events.size() == own.events.size(), "a fixed tempo keeps every event");
    for (size_t i = 0; i < own.events.size(); ++i)
        fuzzCheck(fixed.events[i].tick == own.events[i].tick &&
                      fixed.events[i].status == own.events[i].status,
                  "a fixed tempo keeps the events' ticks and order");
    return 0;
}
