// Draining the MIDI event pool, once per sample.

#include "plugin/SynthPlugin.h"

void SynthPlugin::processMidiQueue()
{
    // Entries are visited in index order, not time order; each busy entry's count is decremented
    // first when above zero, and the event is performed once it reaches zero. The scan stops once
    // it has seen every entry that was busy when it began.
    int busyLeft = midi.eventCount;
    for (int slot = 1; slot < kEventPoolSize && busyLeft > 0; ++slot)
    {
        VstMidiEvent& entry = midi.eventPool[slot];
        if (entry.deltaFrames == kEventFree)
            continue;
        --busyLeft;
        if (entry.deltaFrames > 0)
            --entry.deltaFrames;
        if (entry.deltaFrames == 0)
        {
            performMidiEvent(entry);
            entry.deltaFrames = kEventFree;
            --midi.eventCount;
        }
    }
}

void SynthPlugin::performMidiEvent(const VstMidiEvent& event)
{
    (void)event;
}
