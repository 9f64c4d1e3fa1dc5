#pragma once
// The note handling: what a MIDI note on and note off do to the voices in each play mode (Poly,
// Mono, Legato, Sequencer, Arpeggiator), with voice allocation, unison, glide set-up, velocity, the
// Legato held-note list and the arpeggiator note list. It only sets note state; the render loop
// sounds the gated voices and moves their glide, the envelopes follow the gates, and the sequencer
// and the arpeggiator start their own notes.
//
// Runs on the audio thread at the sample at which the event falls due, at note rate. Nothing here
// allocates, locks or waits. Everything the note handling asks of the rest of the engine goes
// through NoteHooks.

#include "engine/VoiceState.h"

// The modulation sources that the note handling writes, by their code in the source rows.
enum class NoteModSource : int32_t
{
    Velocity = 12,    // the velocity curve value, 0..1
    RelVelocity = 13, // the release velocity / 127
    Note = 17         // note / 127
};

// The operations of the rest of the engine that a note calls, all on the audio thread.
class NoteHooks
{
  public:
    virtual ~NoteHooks() = default;

    // Recomputes the engine state that follows from the parameters. Called once per note on, after
    // playMode and portMode are stored and before any voice starts (also in the Arpeggiator mode,
    // where it makes the current arpStepLength that restartArpeggiator reads).
    virtual void updateEngineFromParameters() = 0;
    // Puts voice's modulators (0..15) into their note-start state. Called for each voice that
    // starts a note, after its voicePitch and velocityCurveValue hold the new note's values.
    virtual void resetVoiceModulators(int voice) = 0;
    // Writes value into source of voice (0..15), in both of the voice's source rows.
    virtual void setModSource(int voice, NoteModSource source, float value) = 0;
    // Sets fxLfoPhase of both effect slots to 0: called at a note on that finds no voice gated.
    virtual void resetFxLfoPhases() = 0;
    // sequencerRunning = 0: called at every note on, and at the note off that stops the sequence.
    virtual void stopSequencer() = 0;
    // The Sequencer play mode's start: sequencerRunning 1, seqSyncPointPassed 0, seqSyncStart =
    // syncStart, sequencerPosition 0, seqVoice 0.
    virtual void startSequencer(bool syncStart) = 0;
    // The first note of a new arpeggio restarts the arpeggiator clock: arpRunning 0,
    // arpPreviousPhase -1, arpPhase -arpStepLength, arpStepCounter -1, arpStepPending 1,
    // arpOctave 0, arpNoteIndex -1, arpDirection 1. (lastVoice = 0 is set by the note handling.)
    virtual void restartArpeggiator() = 0;
};

// A MIDI note on. params: the current values of all parameters (2500 floats). note is clamped to
// 0..127 and velocity to 0..127 (MIDI gives 1..127; a velocity 0 message is a note off). A note on
// in the Legato mode while 100 notes are held, or in the Arpeggiator mode while the arpeggiator
// list holds 32, is ignored: nothing changes and no hook is called.
void handleNoteOn(VoiceState& state, const float* params, NoteHooks& hooks, int note, int velocity);

// A MIDI note off, or a note on with velocity 0 (releaseVelocity then 0). holdPedalDown: the hold
// pedal is down, which keeps the sequencer running and the arpeggiator list whole. note and
// releaseVelocity are clamped to 0..127.
void handleNoteOff(VoiceState& state, const float* params, NoteHooks& hooks, bool holdPedalDown, int note,
                   int releaseVelocity);

// Brings the arpeggiator list into shape after any change of it: the pairs whose note is above 1
// move, in their order, to the front, arpNoteCount becomes the number kept, every later entry is set
// to -1, and the kept pairs are copied into the sorted arrays and sorted by note, ascending, equal
// notes keeping their order. Only the first arpNoteCount entries (bounded to 0..32) are read.
void updateArpNoteList(ArpNoteList& list);

// All notes off (controllers 120 and 123): the gates of the voices in use are cleared, and the
// Legato list and the arpeggiator list are emptied, so that nothing re-triggers afterwards.
void releaseAllNotes(VoiceState& state);

// What a program change does to the note state: all 16 gates cleared, the Legato list emptied,
// the arpeggiator list emptied (arpNoteCount 0) and lastPitch set to "no previous note".
void clearNotesForProgramChange(VoiceState& state);
