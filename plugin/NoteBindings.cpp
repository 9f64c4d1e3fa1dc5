// The notes: MIDI note on and off handed to the note handling, and what a note start asks of the
// rest of the instrument (the engine update, the modulator reset, the sequencer and arpeggiator
// starts, the note's modulation sources).

#include "plugin/SynthPlugin.h"

void SynthPlugin::noteOn(int note, int velocity)
{
    handleNoteOn(notes, parameters.params, *this, note, velocity);
}

void SynthPlugin::noteOff(int note, int releaseVelocity)
{
    handleNoteOff(notes, parameters.params, *this, midi.holdPedal != 0, note, releaseVelocity);
}

void SynthPlugin::setModSource(int voice, NoteModSource source, float value)
{
    if (voice >= 0 && voice < kMaxVoices)
        sourceRows().set(voice, static_cast<int>(source), value);
}

void SynthPlugin::resetFxLfoPhases()
{
    for (float& phase : fx.fxLfoPhase)
        phase = 0;
}

void SynthPlugin::stopSequencer()
{
    sequencerOut.sequencerRunning = 0;
}

void SynthPlugin::startSequencer(bool syncStart)
{
    sequencerOut.sequencerRunning = 1;
    global.seqSyncPointPassed = 0;
    global.seqSyncStart = syncStart ? 1 : 0;
    sequencerOut.sequencerPosition = 0;
    sequencer.seqVoice = 0;
}

void SynthPlugin::restartArpeggiator()
{
    // The global tick sets arpRunning again at the next sync point.
    global.arpRunning = 0;
    arp.arpPreviousPhase = -1;
    arp.arpPhase = -arp.arpStepLength;
    arp.arpStepCounter = -1;
    arp.arpStepPending = 1;
    arp.arpOctave = 0;
    arp.arpNoteIndex = -1;
    arp.arpDirection = 1;
}
