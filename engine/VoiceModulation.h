#pragma once
// The voices' modulation update: the slow, control-rate half of a voice. The render loop runs it
// every 128 samples of each worked voice (voice counter & 127 == 0, after that sample's pitch and
// filter tick; the note start sets the counter to -1, so the first update falls on the note's first
// sample). In this order it
//  1. advances the multi-envelopes in use;
//  2. moves each enabled oscillator's pitch drift ("Osc A Precision" ..);
//  3. evaluates the modulation matrix for the voice;
//  4. hands the envelope speed factors to the envelopes, and
//  5. ticks the voice's ten LFOs (with their speed and amount hand-over and the Free LFO sources);
//  6. steps the Step Seqs in use;
//  7. computes the dry and filter volumes and the three pans;
//  8. computes each enabled oscillator's vibrato, shaping, feedback and (A and B) symmetry warp;
//  9. computes the filters' key and velocity tracking, mod wheel term, drive and resonance.
// The multi-envelopes, the matrix, the LFOs and the Step Seqs are other kernels, reached through
// VoiceModulationHooks in that order; the pitch drift's random draws come through the same hooks,
// so that the engine's one generator is drawn in a fixed order.
//
// Runs on the audio thread; nothing here allocates, locks or waits.

#include "engine/EngineSettings.h"
#include "engine/LfoState.h"
#include "engine/VoiceModulationState.h"
#include "engine/VoiceState.h"

#include <cstdint>

// The steps of other engine parts that the update runs, on the audio thread, each for the voice
// being updated.
class VoiceModulationHooks
{
  public:
    virtual ~VoiceModulationHooks() = default;

    // One playback step of multi-envelope e (0..3) of voice. Called first in the update, in rising
    // e, for each M-Env whose mEnvInUse flag is set (as the latest matrix evaluation left it).
    virtual void advanceMultiEnvelope(int voice, int e) = 0;
    // One draw of the engine's pseudo-random generator: its 15-bit value 0..0x7FFF (higher bits
    // are masked off), used as draw / 32767. Called once per pitch drift wrap, oscillators A to F,
    // after the multi-envelopes and before the matrix.
    virtual int drawRandom() = 0;
    // The voice's matrix evaluation: its destination row, its oscillator and filter destination
    // records (which OscDestinationView points into) and the mEnvInUse and stepSeqInUse flags.
    virtual void evaluateModMatrix(int voice) = 0;
    // The voice's LFO step: speed and amount hand-over from the destination values, the amount of
    // each LFO, one tick of each of the ten, and the Free LFO sources 5-8. Called after the matrix
    // and the envelope speed hand-over.
    virtual void tickVoiceLfos(int voice) = 0;
    // The voice's step of Step Seq stepSeq (0..2), writing its source 9 + stepSeq. Called after the
    // LFOs, in rising stepSeq, for each Step Seq whose stepSeqInUse flag is set (as this update's
    // matrix evaluation left it).
    virtual void stepModulatorVoiceStep(int voice, int stepSeq) = 0;
};

// The oscillator and filter destination values the update reads, as rows across the voices
// ([voice] each), named by their destination record fields. The rows belong to the matrix; the
// caller points each entry at the matrix's row once (the pointers do not depend on the voice), and
// the update reads the voice's entry after its matrix evaluation. Factors are 1 and offsets 0
// without modulation.
struct OscDestinationView
{
    const float* shape[kOscillators]{};           // "Shape A ".."Shape F ", added to the shaping depth
    const float* feedback[kOscillators]{};        // "Feed A".."Feed F", added to the feedback depth
    const float* envSpeed[kOscillators]{};        // "Env Speed A".."Env Speed F", factors (slots 1-6)
    const float* pwm[kPwmOscCount]{};             // "PWM A", "PWM B", added to the PWM depth
    const float* symmetry[kPwmOscCount]{};        // "Sym A", "Sym B", added to the symmetry
    const float* filterQ[kVoiceFilters]{};        // "Filt A Q", "Filt B Q", added to the resonance
    const float* filterDist[kVoiceFilters]{};     // "Filt A Dist", "Filt B Dist", added twice to the drive
    const float* filterPan[kVoiceFilters]{};      // "Filt A Pan", "Filt B Pan", added to the pan
    const float* filterVol[kVoiceFilters]{};      // "Filt A Vol", "Filt B Vol", added to the level
    const float* filterEnvSpeed[kVoiceFilters]{}; // "Filt A Env Speed", "Filt B Env Speed", slots 7-8
};

// What the update reads besides its own state. Every pointer must be valid. The flags, the
// destination values and the LFO state are read through their pointers at the step that needs them,
// so they are the values the hooks of the same update have left.
struct VoiceModulationInputs
{
    const float* params = nullptr;                   // all kNumParams parameter values, 0..1
    const RoutingSettings* routing = nullptr;        // fmAlgorithm, precisionMinRate, precisionMaxRate
    const OscillatorSettings* oscillators = nullptr; // oscEnabled
    const VoiceState* voices = nullptr;              // voicePitch, velocityCurveValue
    float modWheelSmoothed = 0;                      // 0..1, from the global control tick
    float smoothedSymmetry[kPwmOscCount]{};          // "Osc A Symmetry", "Osc B Symmetry" smoothed
    const uint8_t* mEnvInUse = nullptr;              // kMenvCount flags, read before the matrix
    const uint8_t* stepSeqInUse = nullptr;           // kStepModulators flags, read after the matrix
    // kMaxVoices destination rows indexed by destination code; reads "Volume Env Speed", "Dry
    // Volume" and "Dry Pan" of the voice.
    const float (*voiceDestinations)[kModRowSize] = nullptr;
    const OscDestinationView* oscDestinations = nullptr;
    // Read after the LFO step: amount of the Vibrato LFO, and the voice's bipolarOut of the PWM A,
    // PWM B and Vibrato LFOs.
    const LfoState* lfos = nullptr;
};

// What the update writes outside its own state.
struct VoiceModulationTargets
{
    VoiceModulationValues* values = nullptr; // for the pitch and filter tick
    // EnvelopeState::speedMod, kEnvelopesPerVoice rows: slot 0 "Volume Env Speed", 1-6 "Env Speed
    // A".."F", 7-8 "Filt A Env Speed", "Filt B Env Speed".
    float (*envelopeSpeedMod)[kLanes] = nullptr;
};

// The hand-over of voice v's destination values to its envelopes' speed factors (slot 0 "Volume Env
// Speed", 1-6 "Env Speed A".."F", 7-8 "Filt A/B Env Speed"); a step of the modulation update that
// the sequencer's note start also takes.
void handOverEnvelopeSpeeds(const OscDestinationView& osc, const float* destinations,
                            float (*envelopeSpeedMod)[kLanes], int v);

// One modulation update of voice (0..kMaxVoices-1; any other value does nothing). Oscillators whose
// oscEnabled is 0 keep their drift, vibrato, shaping, feedback and symmetry warp values, and their
// drift phase does not move. Every clamp to 0..1 takes a NaN to 0, and the symmetry midpoint is kept
// in 0.01..0.99 (a NaN gives 0.01), so the slopes stay finite.
void updateVoiceModulation(VoiceModulationState& state, const VoiceModulationInputs& in,
                           const VoiceModulationTargets& out, VoiceModulationHooks& hooks, int voice);
