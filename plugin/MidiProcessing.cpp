// Draining the MIDI event pool once per sample while anything is queued, and handing each performed
// message to its handler.

#include "plugin/SynthPlugin.h"

#include "engine/MidiMessage.h"

void SynthPlugin::processMidiQueue()
{
    // An entry counting 0 is performed at this sample; any other counts one sample down. An event
    // the host places at offset d of its block is thus performed at sample d, the same sample of
    // the song whatever the block size (one carried past the block's end counts on into the next).
    midi.forEachQueued(
        [this](VstMidiEvent& entry)
        {
            if (entry.deltaFrames > 0)
            {
                --entry.deltaFrames;
                return;
            }
            --midi.eventCount;
            performMidiEvent(entry);
            entry.deltaFrames = kEventFree;
        });
}

void SynthPlugin::performMidiEvent(const VstMidiEvent& event)
{
    const MidiMessage m = decodeMidiMessage(event.midiData);
    switch (midiHandlerFor(m))
    {
    case MidiHandler::NoteOn:
        noteOn(m.data1, m.data2);
        break;
    case MidiHandler::NoteOff:
        // A note on with velocity 0 arrives here with its release velocity 0.
        noteOff(m.data1, m.status == 0x90 ? 0 : m.data2);
        break;
    case MidiHandler::PolyPressure:
        polyPressure(m.data1, m.data2);
        break;
    case MidiHandler::ControlChange:
        controlChange(m.data1, m.data2);
        break;
    case MidiHandler::ProgramChange:
        programChange(m.data1);
        break;
    case MidiHandler::ChannelPressure:
        channelPressure(m.data1);
        break;
    case MidiHandler::PitchBend:
        pitchBend(m.data1, m.data2);
        break;
    case MidiHandler::None:
        break;
    }
}
