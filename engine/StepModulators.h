#pragma once
// The three step modulators "Step Seq A" .. "Step Seq C": each plays a loop of its 16 step values
// ("Step Seq" lanes 1700 + 16 s + k) in time with the song tempo and offers the smoothed value of
// the current step as modulation source 9 + s. The loop runs over the steps first <= position < end
// with first = int(15.99 p(630+s)) and end = int(15.99 p(633+s)) + 1; after a reset to 0 a position
// runs up from step 0 and enters the loop at its first wrap.
//
// The work is spread over the engine's schedule:
// - every 16 samples the global control tick calls, for each modulator in use, the speed step and
//   (last in the tick) the shared-clock step, through its hooks;
// - every 128 samples of a worked voice its modulation update calls the voice step for each
//   modulator in use, after the voice's matrix evaluation and LFO ticks;
// - a note start resets positions by the reset mode (startStepModulators).
// "Step A Reset Mode" .. picks which position a voice reads: its own below or at 0.33 ("Poly"), the
// shared one above ("Free", "Mono").
//
// Safe forms: a first step at or after the end step leaves no loop, and the modulator then holds
// its first step; a position that is not finite, or that one advance carries past the end of the
// loop even after its wrap, is brought back into the loop; the step index read is always 0..15.
//
// Audio thread; nothing here allocates, locks or calls the system.

#include "engine/EngineState.h"
#include "engine/GlobalControlState.h"

// Source code of "Step Seq A" in the voices' source rows; B and C follow it.
constexpr int kStepSeqSourceFirst = 9;
// Destination code of "Step Seq A Speed" in the destination rows (a factor, 1 without
// modulation); B and C follow it.
constexpr int kStepSeqSpeedDestinationFirst = 89;

// The speed step of modulator stepSeq (0..2; any other value does nothing), for the global tick's
// hook of the same name: stepSeqSpeed = ratio("Global Step Speed") x ratio("Step Speed") x 128 x
// tempo / 15 x inverseSampleRate, steps per 128 samples (four steps per beat at both ratios 1), and
// the smoothing pair c = 2^((1 - "Step Smooth") x -20 + 12), n = 1 / (c + 1). tempo is in BPM.
void stepModulatorSpeedStep(SequencerState& seq, const float* params, int stepSeq, float tempo,
                            float inverseSampleRate);

// The shared-clock step of modulator stepSeq (0..2; any other value does nothing), for the global
// tick's hook of the same name, after the speed step of the same tick: the shared position
// advances by stepSeqSpeed x 0.125 x the "Step Seq A Speed" .. value of globalDestinations (the
// global destination row, kModRowSize values), and wraps once into the loop when it reaches end.
// The shared position moves whether or not a voice sounds.
void stepModulatorSharedClockStep(SequencerState& seq, const float* params, int stepSeq,
                                  const float* globalDestinations);

// The voice step of modulator stepSeq (0..2) for voice (0..kMaxVoices-1); any other value of
// either does nothing. The voice's modulation update calls it for each modulator whose stepSeqInUse
// flag its matrix evaluation left set, A to C, after the voice's LFOs: the voice's own position
// advances by the voice's "Step Seq A Speed" .. value of voiceDestinations (the voice's destination
// row, kModRowSize values, as that evaluation left it) x stepSeqSpeed and wraps once into the loop;
// the step value at the position the reset mode picks becomes stepSeqTarget, stepSeqOutput follows
// it as y = (x + c y) n, and y is written to source 9 + stepSeq of the voice in both rows. The
// voice's own position advances in every reset mode; only the read differs. A modulator that is not
// stepped keeps its positions and its source values.
void stepModulatorVoiceStep(SequencerState& seq, const float* params, int voice, int stepSeq,
                            const float* voiceDestinations, ModSourceRows rows);

// Which note start resets the positions.
enum class StepModulatorStart
{
    Note,         // a note start of the note handling or the arpeggiator
    SequencerStep // a note the sequencer starts: "Mono" modulators keep running through its steps
};

// The step modulators' share of a note start on voice (0..kMaxVoices-1; any other value does
// nothing): for each modulator, the voice's own position to 0 when "Step A Reset Mode" .. is below
// 0.33 ("Poly"), and at a Note start the shared position to 0 when it is above 0.66 ("Mono"). The
// smoothed output is kept, so the value glides from the voice's previous output.
void startStepModulators(SequencerState& seq, const float* params, int voice, StepModulatorStart start);
