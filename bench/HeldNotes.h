#pragma once
// Shared set-up of the benchmarks that render held notes.

#include "plugin/SynthPlugin.h"

#include <vector>

// Holds 16 notes (36, 39, ... 81) on the instance and renders one block of frames samples, so that
// every voice is sounding when the timed loop starts. Returns the number of gated voices.
inline int holdSixteenNotes(SynthPlugin& plugin, float** outputs, int frames)
{
    std::vector<VstMidiEvent> events(kMaxVoices);
    std::vector<unsigned char> memory(sizeof(VstEvents) + sizeof(VstEvent*) * events.size());
    auto* list = reinterpret_cast<VstEvents*>(memory.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        events[i] = VstMidiEvent{};
        events[i].type = kVstMidiType;
        events[i].midiData[0] = static_cast<char>(0x90);
        events[i].midiData[1] = static_cast<char>(36 + 3 * i);
        events[i].midiData[2] = 100;
        list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    plugin.processEvents(list);
    plugin.processReplacing(nullptr, outputs, frames);
    int gated = 0;
    for (uint8_t gate : plugin.notes.gate)
        gated += gate;
    return gated;
}
