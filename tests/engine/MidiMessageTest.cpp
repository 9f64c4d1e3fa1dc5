/*
 * Checks the two steps that turn raw MIDI bytes into an action: decoding to status and two data
 * values, then choosing a handler from the decoded message. Tests build their input through one
 * local helper, so the handler checks also depend on decoding being right. Decoding rejects
 * nothing; unusable status bytes are turned away only at handler selection.
 */
#include "engine/MidiMessage.h"

#include <gtest/gtest.h>

namespace
{
MidiMessage decode(int status, int data1, int data2)
{
    // Where char is signed, 0x90 is stored as -112, so these cases also catch sign extension in
    // the decoder. The nonzero fourth byte would show up if it leaked into a field.
    const char bytes[4] = {static_cast<char>(status), static_cast<char>(data1), static_cast<char>(data2),
                           static_cast<char>(0x55)};
    return decodeMidiMessage(bytes);
}
} // namespace

TEST(MidiMessage, DecodeDropsTheChannelAndCutsDataToSevenBits)
{
    struct Case
    {
        int bytes[3];
        int status, data1, data2;
    };
    // For example, 0xE5 0x81 0xC0 gives 0xE0 (low nibble cleared), then 1 and 0x40 (top bits
    // cleared).
    const Case cases[] = {
        {{0x90, 60, 100}, 0x90, 60, 100},    {{0x99, 60, 100}, 0x90, 60, 100},
        {{0x9F, 0, 127}, 0x90, 0, 127},      {{0x83, 64, 0}, 0x80, 64, 0},
        {{0xB0, 0xFF, 0x80}, 0xB0, 0x7F, 0}, {{0xE5, 0x81, 0xC0}, 0xE0, 1, 0x40},
        {{0xF8, 0x00, 0x00}, 0xF0, 0, 0},    {{0x45, 0x12, 0x34}, 0x40, 0x12, 0x34},
    };
    for (const Case& c : cases)
    {
        const MidiMessage m = decode(c.bytes[0], c.bytes[1], c.bytes[2]);
        EXPECT_EQ(m.status, c.status) << std::hex << c.bytes[0];
        EXPECT_EQ(m.data1, c.data1) << std::hex << c.bytes[0];
        EXPECT_EQ(m.data2, c.data2) << std::hex << c.bytes[0];
    }
}

TEST(MidiMessage, EveryStatusByteGoesToItsHandlerOnAnyChannel)
{
    struct Case
    {
        int statusNibble;
        int data2;
        MidiHandler handler;
    };
    const Case cases[] = {
        {0x90, 100, MidiHandler::NoteOn},       {0x90, 1, MidiHandler::NoteOn},
        {0x90, 0, MidiHandler::NoteOff},    // velocity 0: a note off
        {0x90, 0x80, MidiHandler::NoteOff}, // a data byte cut to 0
        {0x80, 0, MidiHandler::NoteOff},        {0x80, 64, MidiHandler::NoteOff},
        {0xA0, 10, MidiHandler::PolyPressure},  {0xB0, 10, MidiHandler::ControlChange},
        {0xC0, 10, MidiHandler::ProgramChange}, {0xD0, 10, MidiHandler::ChannelPressure},
        {0xE0, 10, MidiHandler::PitchBend},
    };
    for (const Case& c : cases)
        for (int channel = 0; channel < 16; ++channel)
        {
            // The table's low nibbles are zero, so OR sets the channel alone: 0x90 | 3 is 0x93.
            const MidiMessage m = decode(c.statusNibble | channel, 60, c.data2);
            EXPECT_EQ(midiHandlerFor(m), c.handler)
                << std::hex << (c.statusNibble | channel) << " " << c.data2;
        }
}

TEST(MidiMessage, SystemAndMalformedStatusBytesDoNothing)
{
    for (int status = 0xF0; status <= 0xFF; ++status)
        EXPECT_EQ(midiHandlerFor(decode(status, 60, 100)), MidiHandler::None) << std::hex << status;
    // These have the top bit clear, which marks a data byte in MIDI.
    for (int status = 0x00; status < 0x80; ++status)
        EXPECT_EQ(midiHandlerFor(decode(status, 60, 100)), MidiHandler::None) << std::hex << status;
}
