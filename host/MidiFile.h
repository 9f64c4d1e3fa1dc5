#pragma once
// A Standard MIDI File reader: a pure function from the file's bytes to its channel events in time
// order, each with its absolute time in ticks and in seconds.
//
// Formats 0 and 1 are read (format 2, a set of unrelated songs, is refused). Running status,
// variable-length quantities, sysex (F0/F7) and meta (FF) events are understood; sysex and meta
// events are skipped except the tempo (FF 51) and end-of-track (FF 2F) metas. Tempo changes from
// every track form one tempo map, as format 1 requires. Chunks other than MThd/MTrk are skipped.
// A broken or truncated file gives false and a one-line reason; the reader never reads past the
// given bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vsthost
{
// One channel message (note, controller, program change, pressure, pitch bend).
struct MidiFileEvent
{
    uint64_t tick = 0;  // absolute time in ticks from the start of the file
    double seconds = 0; // the same time through the tempo map
    int track = 0;      // index of the MTrk chunk the event came from, from 0
    uint8_t status = 0; // 0x80..0xEF: message type in the high nibble, channel in the low one
    uint8_t data1 = 0;  // 0..127
    uint8_t data2 = 0;  // 0..127; 0 for the one-data-byte messages (0xC0, 0xD0)
};

// A point of the tempo map: from this time on, the tempo is bpm quarter notes per minute.
struct MidiTempoPoint
{
    double seconds = 0;
    double quarters = 0; // position in quarter notes at that time
    double bpm = 120;
};

struct MidiFileData
{
    int format = 0;                    // 0 or 1
    int trackCount = 0;                // MTrk chunks read
    int division = 0;                  // ticks per quarter note; 0 when the file counts SMPTE frames instead
    double ticksPerSecondSmpte = 0;    // for SMPTE timing: frames per second x ticks per frame
    std::vector<MidiFileEvent> events; // sorted by tick; equal ticks keep track order, then file order
    std::vector<MidiTempoPoint> tempoMap; // at least one point, at 0 s; sorted by time
    double lengthSeconds = 0; // end of the longest track (its end-of-track event or its last event)
};

// Reads a whole file image. fixedTempoBpm > 0 replaces the file's tempo map by that one tempo
// (ticks are then timed as if the file held only that tempo; SMPTE-timed files keep their clock).
// Without a tempo event the tempo is 120 BPM, as the file format defines.
// Returns false with error set to a short reason when the bytes are not a readable format 0/1 file.
bool parseMidiFile(const uint8_t* bytes, size_t size, MidiFileData& out, std::string& error,
                   double fixedTempoBpm = 0);

// Tempo (BPM) and position in quarter notes at a time in seconds, from a tempo map as above.
double tempoAt(const std::vector<MidiTempoPoint>& map, double seconds);
double quartersAt(const std::vector<MidiTempoPoint>& map, double seconds);
} // namespace vsthost
