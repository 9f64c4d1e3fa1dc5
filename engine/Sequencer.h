#pragma once
// The sequencer clock of the Sequencer play mode: a held key plays a pattern of up to 32 steps, each
// with a tune offset, a volume, two filter offsets, rest, note-start and slide flags and a free
// modulation value. The global control tick runs the clock step every 16 samples while the play mode
// is 3 or more and the sequence runs (GlobalControlHooks::sequencerClockStep); the note handling
// starts and stops the sequence, and the render loop applies the outputs to every voice.
//
// The clock advances the position by the step increment of the clock settings, the "Global Seq
// Speed" ratio, the "Sequencer Speed" modulation factor and the swing factor of the current swing
// phase. At each step change a rest or note-start step ends the sounding note, and a note-start step
// starts the next voice round-robin through SequencerHooks. Every tick then takes the step's lane
// values (kept through rests), glides the tune on slide steps, smooths the volume and filter offsets,
// and writes the free lane into source "Seq Free" of all voices.
//
// Runs on the audio thread; nothing here allocates, locks or waits.

#include "engine/EngineSettings.h"
#include "engine/EnvelopeState.h"
#include "engine/GlobalControlState.h"
#include "engine/SequencerPlayState.h"

#include <cstdint>

// The steps of other engine parts that a sequencer note start runs, on the audio thread, in the
// order listed, at most once per clock step.
class SequencerHooks
{
  public:
    virtual ~SequencerHooks() = default;

    // Recomputes the engine state that follows from the parameters, including the clock settings and
    // the step data that the same clock step reads afterwards. Called first, before the voice is
    // chosen.
    virtual void updateEngineFromParameters() = 0;
    // The sequencer's modulator reset of voice (0..15), after its gate is set: the note-start reset
    // of its LFOs, multi-envelopes, control-rate counter and oscillator phases; its envelopes through
    // startSequencerEnvelopes; its step modulators with StepModulatorStart::SequencerStep. Its filter
    // cutoff smoothers are left as they are. The voice keeps its note, pitch and velocity.
    virtual void startSequencerVoice(int voice) = 0;
    // The voice's matrix evaluation (its destination row and use flags).
    virtual void evaluateModMatrix(int voice) = 0;
    // The envelope speed factors of the voice from its destination values, as the voice's modulation
    // update hands them over (EnvelopeState::speedMod).
    virtual void handOverEnvelopeSpeeds(int voice) = 0;
    // The voice's LFO step: speed and amount hand-over, one tick of each of the ten LFOs and the Free
    // LFO sources 5-8.
    virtual void tickVoiceLfos(int voice) = 0;
};

// What the clock step reads. Every pointer must be valid. clock and steps are read through their
// pointers: the step increment and swing factors before a note start, the lane data and the
// smoothing pairs after it, so a note start's engine update takes effect within the same step.
struct SequencerClockInputs
{
    const float* params = nullptr;             // all kNumParams parameter values, 0..1
    const ClockSettings* clock = nullptr;      // seqRate, seqStepFactors, seqSlide*, seqSmooth*
    const SequencerSteps* steps = nullptr;     // the 32 steps' lane values and flags
    const float* voice0Destinations = nullptr; // voice 0's destination row; "Sequencer Speed" is read
    int32_t voiceCount = 1;                    // voices in use, bounded to 1..kMaxVoices
};

// What the clock step writes outside its own state.
struct SequencerClockTargets
{
    SequencerOutputs* outputs = nullptr; // position and the four outputs
    int32_t* seqVoice = nullptr;         // SequencerState::seqVoice: the voice the last note start took
    uint8_t* gate = nullptr;             // VoiceState::gate, kMaxVoices entries
    ModSourceRows rows;                  // "Seq Free" (source 35) is written for all kMaxVoices voices
};

// The longest pattern, and the bound kept on the position after each tick.
constexpr int kSeqMaxLength = kSeqStepCount;

// One clock step. The position falls back by one pattern length per tick once it reaches the length;
// a position of kSeqMaxLength or more after that becomes fmod(position, length), and one that is not
// finite becomes 0. Step indices are bounded to 0..31, and a seqVoice outside 0..15 clears no gate.
void sequencerClockStep(SequencerPlayState& state, const SequencerClockInputs& in,
                        const SequencerClockTargets& out, SequencerHooks& hooks);

// The envelope share of a sequencer note start on voice (0..15; any other voice changes nothing):
// the note-start reset of startEnvelopes with envTime and retriggerTime at 0, except that each level
// is kept (the new note's envelopes start where the previous note left them) and the velocity speed
// factor is 2^((1 - velocityCurveValue) x (2 p - 1)) of "Velocity > Speed" p, half the note
// handling's range.
void startSequencerEnvelopes(EnvelopeState& state, const float* params, int voice, float voicePitch,
                             float velocityCurveValue);
