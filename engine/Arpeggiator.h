#pragma once
// The arpeggiator: in the Arpeggiator play mode a key only joins the note list (engine/Notes.h), and
// the arpeggiator starts the voices from that list on a clock of 16-sample control ticks, through a
// pattern of 1 to 32 steps whose lanes give each step its switches ("R" starts notes, "Step" rests,
// "S" slides) and its "Vel", "Tune", "Free" and "Len" values. Two ticks share one clock state:
// - tickArpeggiator plays one note per note step in the orders 0..8 ("Up", "Down", "Up/Down",
//   "Down/Up", "Random", "Ordered", "Rev. Ordered", "Ordered Up/Down", "Ordered Down/Up"); the
//   values 10..19 that only automation reaches keep the previous note index;
// - tickArpChord (mode 9, "Chord") starts every note of the list at once, each on its own voice.
// The render loop calls one of the two every 16 samples while the play mode is Arpeggiator, right
// after the global control tick: tickArpChord when ArpNoteList::arpDispatchMode is 9, else
// tickArpeggiator. Before either it clears the 16 gates when arpDispatchMode differs from
// ArpeggiatorState::arpDispatchModePrevious, and then copies it there.
//
// Both play on voices 0..7 only, whatever voiceCount is. Voice state and the modulation source rows
// are written directly; the engine update, the modulator resets, the matrix and the LFOs of a voice
// that starts are reached through ArpeggiatorHooks, at most once per started voice.
//
// Runs on the audio thread; nothing here allocates, locks or waits.

#include "engine/EngineSettings.h"
#include "engine/EngineState.h"
#include "engine/GlobalControlState.h"
#include "engine/VoiceState.h"

#include <cstdint>

// The arpeggiator starts notes on voices 0 .. kArpVoices-1.
constexpr int kArpVoices = 8;
// ArpNoteList::arpDispatchMode and the "Arp Mode" value of the chord mode.
constexpr int32_t kArpModeChord = 9;

// What a starting arpeggiator voice asks of the rest of the engine, on the audio thread, for voice
// 0..7. Per started voice the calls come in this order: resetVoiceModulators,
// updateEngineFromParameters, the note-start set-up (arpNoteStartSetUp or chordNoteStartSetUp),
// evaluateModMatrix, handOverEnvelopeSpeeds, tickVoiceLfos.
class ArpeggiatorHooks
{
  public:
    virtual ~ArpeggiatorHooks() = default;

    // The note handling's note-start reset of the voice's modulators. Called after the voice's
    // voicePitch, voiceNote, gate, glide and velocity values hold the new note.
    virtual void resetVoiceModulators(int voice) = 0;
    // The engine update; refreshes ClockSettings::arpRate and arpStepFactors among the rest.
    virtual void updateEngineFromParameters() = 0;
    // The note-start set-up of a note of tickArpeggiator, after the reset (the values written here
    // are the ones that stay). For each LFO k (LfoState): amountMod 0, speedMod 1, phase 0 when "LFO
    // Reset Mode" p(610+k) < 0.33, ModulationState::globalLfoPhase[k] 0 when p(610+k) > 0.66,
    // elapsed 0, keySpeed 2^((2 p(300+k) - 1) voicePitch). For each envelope slot e (EnvelopeState):
    // speedMod 1, stage 0 (Attack), releaseStart -1 (not released), envTime and retriggerTime 0,
    // keySpeed 2^((2 p(230+e) - 1) voicePitch), velocitySpeed 2^((2 p(240+e) - 1) (1 -
    // velocityCurveValue)). For each multi-envelope m: key speed 2^((2 p(396+m) - 1) voicePitch),
    // multiEnvelopeTime, multiEnvelopeTarget and multiEnvelopeOutput 0. For each Step Seq t:
    // stepSeqVoicePosition 0 when "Step A Reset Mode" p(639+t) < 0.33. TimingState::voiceCounter -1,
    // so the voice's first modulation update runs at its next rendered sample. The six oscillator
    // phases of the voice 0.
    virtual void arpNoteStartSetUp(int voice) = 0;
    // The LFO and envelope share of the modulator reset made once more for a voice of a chord,
    // after the reset: as the reset left it, except that each envelope's envTime and retriggerTime
    // start at 0 (kSequencerStartEnvelopeTime) and its velocitySpeed is 2^((2 p(240+e) - 1) (1 -
    // velocityCurveValue)).
    virtual void chordNoteStartSetUp(int voice) = 0;
    // The voice's matrix evaluation (its destination row).
    virtual void evaluateModMatrix(int voice) = 0;
    // The envelope speed factors of the voice from its destination values "Volume Env Speed",
    // "Env Speed A".."F", "Filt A Env Speed", "Filt B Env Speed", as the voice modulation update
    // hands them over.
    virtual void handOverEnvelopeSpeeds(int voice) = 0;
    // The voice's LFO step: speed and amount hand-over, one tick of each of the ten LFOs and the
    // Free LFO sources 5-8.
    virtual void tickVoiceLfos(int voice) = 0;
    // One draw of the engine's pseudo-random generator, its 15-bit value 0..0x7FFF (higher bits are
    // masked off), used as draw / 32767. Called once per note step of the "Random" order, before the
    // note starts.
    virtual int drawRandom() = 0;
};

// What the ticks read besides their own state. Every pointer must be valid.
struct ArpeggiatorInputs
{
    const float* params = nullptr;        // all kNumParams parameter values, 0..1, read at use
    const ClockSettings* clock = nullptr; // arpRate and arpStepFactors, read afresh after each update
    uint8_t arpRunning = 0;               // GlobalControlState::arpRunning: the clock may advance
};

// What the ticks write outside their own state: the note state (gates, pitches, glide, velocities,
// lastVoice, lastGatedVoice, lastPitch and the note list, which the latch emptying clears) and the
// two modulation source rows (36 "Arp Free" of all voices; 12 "Velocity" and 17 "Note" of a started
// voice).
struct ArpeggiatorTargets
{
    VoiceState* voices = nullptr;
    ModSourceRows rows;
};

// The control tick of the orders 0..8 (and 10..19). In order: the latch test (a change of "Arp
// Latch" empties the list, clears the 16 gates and sets arpPhase to -arpRate); nothing more while
// arpRunning is 0; the clock advance by arpRate x arpStepFactors[arpSwingPhase]; with an empty list
// the release of lastVoice and arpNoteCounter -1; the note length test (past the length all gates
// close and lastVoice moves on by one); and at a phase of 1 or a pending step the step boundary with
// its rest, "R" switch, swing flip, note order, octave and note start. The note index is bounded to
// the list before each note step, and the list is never read outside 0..arpNoteCount-1.
void tickArpeggiator(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                     ArpeggiatorHooks& hooks);

// Starts the next arpeggiator note on the voice after voice (mod 8), which takes over lastVoice and
// lastGatedVoice: the gate of voice closes, the note of the current order at arpNoteIndex (the
// arrival list below mode 5, the sorted list from 5 on) plays transposed by the octave and the
// step's "Tune", with the step's velocity mix, "Free" value and slide. Called by tickArpeggiator;
// does nothing with an empty list.
void triggerArpNote(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                    ArpeggiatorHooks& hooks, int voice);

// The control tick of the chord mode: the same latch test and clock; an empty list closes all 16
// gates; past the length all gates close; at each step the swing flips, a rest closes all gates,
// and an "R" step moves the octave on and starts every list entry, in list order, on the next of
// voices 0..7 (so of more than eight entries the last eight sound). Every chord note glides from the
// previous note's pitch at one octave per 16-sample update.
void tickArpChord(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                  ArpeggiatorHooks& hooks);

// The restart at the first note of a new list (the note handling's restartArpeggiator hook calls
// it): the clock waits for arpRunning, the first running tick takes step 0 at once. arpRate is
// ClockSettings::arpRate of the engine update the note on just ran. arpNoteCounter, arpSwingPhase,
// arpBounceCounter and arpMode keep their values. (arpRunning 0 and lastVoice 0 are set by the
// caller's state.)
void restartArpeggiator(ArpeggiatorState& state, float arpRate);

// What setting a program does to the clock: arpNoteCounter 0 and arpSwingPhase 0. (The note list,
// lastPitch and the gates are cleared by clearNotesForProgramChange.)
void resetArpeggiatorForProgram(ArpeggiatorState& state);
