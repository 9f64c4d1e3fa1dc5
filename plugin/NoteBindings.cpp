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
    for (EffectSlot& slot : fx.slots)
        slot.fxLfoPhase = 0;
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
    // The global tick sets arpRunning again at the next sync point; the note on's engine update has
    // just set the step rate the clock restarts with.
    global.arpRunning = 0;
    ::restartArpeggiator(arp, engine.clock.arpRate);
}

ArpeggiatorInputs SynthPlugin::arpeggiatorInputs() const
{
    ArpeggiatorInputs in;
    in.params = parameters.params;
    in.clock = &engine.clock;
    in.arpRunning = global.arpRunning;
    return in;
}

void SynthPlugin::tickArpeggiator()
{
    ::tickArpeggiator(arp, arpeggiatorInputs(), ArpeggiatorTargets{&notes, sourceRows()}, *this);
}

void SynthPlugin::tickArpChord()
{
    ::tickArpChord(arp, arpeggiatorInputs(), ArpeggiatorTargets{&notes, sourceRows()}, *this);
}
