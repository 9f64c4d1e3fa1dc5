#pragma once
// The envelope generators and the modulators' timing settings: the engine update's envelope,
// LFO fade and multi-envelope steps (at every note start), the envelope share of a voice's
// note-start reset, and the 4-sample envelope update with the oscillator levels and bus level
// sums that follow from it. Audio thread; nothing here allocates, locks or calls the system.

#include "dsp/Lanes.h"
#include "engine/EnvelopeState.h"

#include <cstdint>

// Engine-wide inputs of the envelope update, as the engine update, the global control tick and the
// LFO ticks left them. The arrays are owned by the caller and hold kOscillators entries; none of
// the pointers may be null.
struct EnvelopeContext
{
    const float* params = nullptr;            // kNumParams current parameter values, 0..1
    const uint8_t* oscEnabled = nullptr;      // "Osc A Status".. on
    const uint8_t* oscInvert = nullptr;       // the oscillator's level is negated
    const int32_t* oscOutputBus = nullptr;    // oscillator destination code int(9.99 v); 7..9 reach no sum
    const float* smoothedOscVolume = nullptr; // the smoothed "Osc Volume" knobs, 0..1
    // Filter A (B) runs, in serial filter mode or with an enabled oscillator routed to it: only then
    // does its envelope, slot 7 (8), run.
    uint8_t filterAActive = 0;
    uint8_t filterBActive = 0;
    int32_t fmAlgorithm = 0;  // any code, bounded by fmAlgorithmRouting
    float oversampleGain = 1; // 1, 0.5 or 0.25
    uint8_t holdPedal = 0;    // controller 64 down
    float tremoloAmount = 0;  // amount of LFO 4 (Tremolo) as its latest tick left it
};

// One voice's inputs of the envelope update.
struct EnvelopeVoiceInputs
{
    uint8_t gate = 0;             // 1 while the voice's key is held
    float velocityCurveValue = 0; // 0..1
    float tremoloUnipolarOut = 1; // the voice's unipolar output of LFO 4 (Tremolo)
    // The voice's modulation destination row, indexed by destination code: reads 1 "Global Volume"
    // and 11, 22, 33, 40, 47, 54 "Volume A".."Volume F" (factors, 1 without modulation).
    const float* voiceDestinations = nullptr;
};

// The voices' inputs of updateEnvelopeLanes, as rows over the 16 voices (the fields of
// EnvelopeVoiceInputs for every voice). None of the pointers may be null.
struct EnvelopeLaneInputs
{
    const uint8_t* gate = nullptr;
    const float* velocityCurveValue = nullptr;
    const float* tremoloUnipolarOut = nullptr;
    const float (*voiceDestinations)[kModRowSize] = nullptr; // [voice][destination code]
    // The oscillator volume factors across the voices, which the lane paths read: oscVolume[i][v]
    // must hold voice v's row value of "Volume A".."Volume F" for oscillator i, as the matrix
    // records them beside the rows.
    const float* oscVolume[kOscillators]{};
};

// The engine update's envelope step (updateEnvelopeSettings): globalEnvSpeed and the settings of slots 0..8
// from the envelope parameters, at the sample rate (Hz, with its inverse) and rateOverTempo (sample rate /
// tempo in BPM) of the moment. A slot that is not enabled refreshes only retriggerPeriod, preDelayEnd, the
// curves, amount and enabled. Lengths beyond 2^31 - 1 samples saturate there, an envelope time never reached.
void computeEnvelopeSettings(EnvelopeSettings& settings, const float* params, float sampleRateHz,
                             float inverseSampleRate, float rateOverTempo);

// The engine update's LFO fade step (updateLfoFades): the fade-in length and rate and the fade-out rate of
// the ten LFOs from "LFO Attack" and "LFO Decay". Both lengths are at least 1 sample at any sample rate.
void computeLfoFades(LfoFadeSettings& fades, const float* params, float sampleRateHz);

// The engine update's multi-envelope step (buildMultiEnvelopeTable) for one M-Env m (0..3; any other m
// changes nothing): its tables from its parameters. The engine update calls it only for the M-Envs that the
// latest matrix evaluation used; the others keep the tables of their last build.
void computeMultiEnvelopeTable(MultiEnvelopeTables& tables, const float* params, int m, float sampleRateHz,
                               float rateOverTempo);

// envTime and retriggerTime at a note start of the note handling, and at the sequencer's and the
// arpeggiator chord's note starts.
constexpr float kNoteStartEnvelopeTime = -1.0f;
constexpr float kSequencerStartEnvelopeTime = 0.0f;

// The envelope share of a voice's note-start reset: every slot back to Attack at level 0, not
// released, speedMod 1, envTime and retriggerTime at startTime, and the speed factors from "Key >
// Speed" (with voicePitch, octaves from note 57) and "Velocity > Speed" (with velocityCurveValue,
// 0..1), fixed for the note. target, envelopeOutput and envelopeIncrement are kept, so the note's
// first block ramps from the voice's previous output. A voice outside 0..15 changes nothing.
void startEnvelopes(EnvelopeState& state, const float* params, int voice, float voicePitch,
                    float velocityCurveValue, float startTime = kNoteStartEnvelopeTime);

// One block of the voice's generators, then its six oscillator levels and seven bus level sums.
// The render loop calls it every 4 samples of the voice's counter with samples = 4, before the
// block is rendered, and ramps envelopeOutput[0] by envelopeIncrement[0] per sample. Runs slot 0
// when enabled, slots 1..6 when enabled and their oscillator is on, slot 7 (8) when enabled and
// filter A (B) is in use; a slot that does not run keeps its state. Oscillators that are off keep
// their level. A voice outside 0..15 or samples below 1 changes nothing.
void updateEnvelopes(EnvelopeState& state, const EnvelopeSettings& settings, const EnvelopeContext& context,
                     const EnvelopeVoiceInputs& voiceInputs, int voice, int samples,
                     EnvelopeOutputs& outputs);

// The oscillator levels and bus level sums of updateEnvelopes alone, from the voice's generators as
// they stand: what updateEnvelopes forms after its generator steps. The render loop calls it to form
// a voice's levels again when the context has changed since they were formed across the voices. A
// voice outside 0..15 changes nothing.
void updateOscillatorLevels(const EnvelopeState& state, const EnvelopeSettings& settings,
                            const EnvelopeContext& context, const EnvelopeVoiceInputs& voiceInputs, int voice,
                            EnvelopeOutputs& outputs);

// updateEnvelopes for every voice whose bit is set in voices (bit v for voice v), with the same
// results as calls voice after voice in voice order: the generators step voice by voice, and the
// oscillator levels and bus level sums are formed across the voices at once. The caller must not
// let anything between those calls change the context, or must form the levels again
// (updateOscillatorLevels) of each voice that would have seen a changed context.
// The generators step on the lane path isa (lowered to what the processor runs; Scalar steps them
// voice by voice), with the same results on every path.
void updateEnvelopeLanes(EnvelopeState& state, const EnvelopeSettings& settings,
                         const EnvelopeContext& context, const EnvelopeLaneInputs& voiceInputs,
                         uint32_t voices, int samples, EnvelopeOutputs& outputs,
                         dsp::LaneIsa isa = dsp::LaneIsa::Scalar);

// The two halves of updateEnvelopeLanes, for a caller that must act between them: the generator
// steps of the voices whose bit is set (returning the slots that stepped, bit e for slot e; none
// when no voice is chosen), and the oscillator levels and bus level sums formed from the generators
// as they stand (where the memo holds them, the stored levels stay).
uint32_t stepEnvelopeLanes(EnvelopeState& state, const EnvelopeSettings& settings,
                           const EnvelopeContext& context, const EnvelopeLaneInputs& voiceInputs,
                           uint32_t voices, int samples, EnvelopeOutputs& outputs,
                           dsp::LaneIsa isa = dsp::LaneIsa::Scalar);
void updateOscillatorLevelLanes(const EnvelopeState& state, const EnvelopeSettings& settings,
                                const EnvelopeContext& context, const EnvelopeLaneInputs& voiceInputs,
                                uint32_t voices, EnvelopeOutputs& outputs,
                                dsp::LaneIsa isa = dsp::LaneIsa::Scalar);
// Whether updateOscillatorLevelLanes would leave every stored level and bus level sum as it is: on a
// lane path, the memo holds the levels of the voices whose bit is set for the context and the
// generators as they stand. False on the scalar path (it keeps no memo) unless no voice is chosen.
bool oscillatorLevelLanesKept(const EnvelopeState& state, const EnvelopeSettings& settings,
                              const EnvelopeContext& context, const EnvelopeLaneInputs& voiceInputs,
                              uint32_t voices, const EnvelopeOutputs& outputs,
                              dsp::LaneIsa isa = dsp::LaneIsa::Scalar);

// The oscillator levels and bus level sums of updateEnvelopeLanes in plain values, per oscillator
// (only the enabled ones are read): the engine-wide factors that oscillatorGain uses.
struct OscillatorLevelJob
{
    uint8_t enabled[kOscillators];
    float volumeGain[kOscillators];     // the "Osc Volume" knob's gain
    float envelopeAmount[kOscillators]; // the oscillator envelope's depth
    float velocityWeight[kOscillators]; // "Vel > Osc Volume"
    int32_t bus[kOscillators];          // the bus level sum it counts in, -1 for none
    uint8_t invert[kOscillators];
    float tremoloAmount;
    float oversampleGain;
};

// The oscillator levels and bus level sums of the voices whose bit is set in voices, as AVX-512
// (16) or AVX2 (8) lanes, as oscillatorGain forms them voice by voice. The chosen voices' own
// inputs are kept in outputs.levelMemo (its engine-wide inputs and lanes are the caller's).
void oscillatorLevelLanesAvx512(const OscillatorLevelJob& job, const EnvelopeState& state,
                                const EnvelopeLaneInputs& voiceInputs, uint32_t voices, EnvelopeOutputs& outputs);
void oscillatorLevelLanesAvx2(const OscillatorLevelJob& job, const EnvelopeState& state,
                              const EnvelopeLaneInputs& voiceInputs, uint32_t voices, EnvelopeOutputs& outputs);

// Whether the voices whose bit is set in voices still have the own inputs (velocity, tremolo
// output, oscillator envelope outputs, volume factors) that memo keeps for them, bit for bit,
// as AVX-512 (16) or AVX2 (8) lanes. oscillatorLevelLanesAvx512/Avx2 keep them in outputs.levelMemo.
bool oscillatorLevelsKeptAvx512(const EnvelopeState& state, const EnvelopeLaneInputs& voiceInputs,
                                uint32_t voices, const OscillatorLevelMemo& memo);
bool oscillatorLevelsKeptAvx2(const EnvelopeState& state, const EnvelopeLaneInputs& voiceInputs,
                              uint32_t voices, const OscillatorLevelMemo& memo);

// The generators' block step of the slots whose bit is set in slots (bit e for slot e) for the voices
// whose bit is set in voices, voice v held while gate[v] is 1 or pedalHolds, as AVX-512 (16) or AVX2
// (8) lanes. The processor must run the instruction set.
void stepGeneratorLanesAvx512(EnvelopeState& state, const EnvelopeSettings& settings, uint32_t slots,
                              uint32_t voices, float samples, const uint8_t* gate, bool pedalHolds);
void stepGeneratorLanesAvx2(EnvelopeState& state, const EnvelopeSettings& settings, uint32_t slots,
                            uint32_t voices, float samples, const uint8_t* gate, bool pedalHolds);
