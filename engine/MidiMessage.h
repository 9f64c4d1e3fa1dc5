#pragma once
// A queued MIDI event's bytes as the engine's handlers see them, and which handler performs it.
// The channel is dropped, so all 16 channels act alike, and the data bytes are cut to 7 bits, so
// no out-of-range value reaches a handler.

#include <cstdint>

struct MidiMessage
{
    uint8_t status = 0; // byte 0 AND 0xF0
    uint8_t data1 = 0;  // byte 1 AND 0x7F, 0..127
    uint8_t data2 = 0;  // byte 2 AND 0x7F, 0..127
};

// The handler a message goes to. None: consumed without effect (system messages 0xF0..0xFF and the
// malformed statuses 0x00..0x7F).
enum class MidiHandler
{
    None,
    NoteOn,          // data1 note, data2 velocity 1..127
    NoteOff,         // data1 note, data2 release velocity (0 for a note on with velocity 0)
    PolyPressure,    // "Poly Aftertouch"
    ControlChange,   // data1 controller, data2 value
    ProgramChange,   // data1 program
    ChannelPressure, // "Ch. Aftertouch"
    PitchBend        // data1 low 7 bits, data2 high 7 bits
};

// Decodes bytes 0 to 2 of a VstMidiEvent's midiData; byte 3 is not read.
constexpr MidiMessage decodeMidiMessage(const char (&midiData)[4])
{
    MidiMessage m;
    m.status = static_cast<uint8_t>(static_cast<uint8_t>(midiData[0]) & 0xF0);
    m.data1 = static_cast<uint8_t>(static_cast<uint8_t>(midiData[1]) & 0x7F);
    m.data2 = static_cast<uint8_t>(static_cast<uint8_t>(midiData[2]) & 0x7F);
    return m;
}

constexpr MidiHandler midiHandlerFor(const MidiMessage& m)
{
    switch (m.status)
    {
    case 0x90:
        return m.data2 == 0 ? MidiHandler::NoteOff : MidiHandler::NoteOn;
    case 0x80:
        return MidiHandler::NoteOff;
    case 0xA0:
        return MidiHandler::PolyPressure;
    case 0xB0:
        return MidiHandler::ControlChange;
    case 0xC0:
        return MidiHandler::ProgramChange;
    case 0xD0:
        return MidiHandler::ChannelPressure;
    case 0xE0:
        return MidiHandler::PitchBend;
    default:
        return MidiHandler::None;
    }
}
