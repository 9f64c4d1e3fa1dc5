#pragma once
// The voices' pitch and filter tick: the per-voice control step that the render loop runs for a
// worked voice whenever the voice's counter is a multiple of 16, after the voice's envelopes and
// before its modulation update and its sample. It copies the voice's multi-envelope outputs into
// the sources "M-Env A" .. "M-Env D", moves the glide pitch one step towards the note by the play
// mode and "Port Mode", sets each oscillator's phase increment, and works out the cutoff of filters
// A and B, handing type, cutoff, resonance and distortion to the filter coefficients.
//
// Runs on the audio thread; nothing here allocates, locks or waits.

#include "engine/EngineSettings.h"
#include "engine/GlobalControlState.h"
#include "engine/ModMatrixState.h"
#include "engine/VoiceControlState.h"
#include "engine/VoiceState.h"

// The voice synthesis step the tick calls, on the audio thread.
class VoiceControlHooks
{
  public:
    virtual ~VoiceControlHooks() = default;

    // Sets filter instance (voice v for filter A, 16 + v for filter B) to type (0..19), cutoffHz,
    // resonance and distortion (0..1). Called for A, then B, for each filter that runs.
    virtual void updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                          float distortion) = 0;
    // The calls of the ticks of several voices at once: for each voice whose bit is set in voices, in
    // voice order, updateFilterCoefficients of filter A, then B, for each filter f whose active[f] is
    // set, with type types[f] and the voice's cutoffHz[f][v], resonance[f][v] and distortion[f][v].
    // An override may leave out the calls that would change nothing.
    virtual void updateFilterCoefficientsOfVoices(uint32_t voices, const uint8_t* active, const int* types,
                                                  const float (*cutoffHz)[kLanes],
                                                  const float (*resonance)[kLanes],
                                                  const float (*distortion)[kLanes]);
};

struct VoiceControlInputs
{
    const float* params = nullptr; // all kNumParams parameter values, 0..1
    float tunedBaseIncrement = 0;  // from the global control tick
    float pitchBend = 0;           // semitones
    float seqTuneOffset = 0;       // octaves; the sequencer outputs, neutral while it does not run
    float seqFilterAOffset = 0;
    float seqFilterBOffset = 0;
    const RoutingSettings* routing = nullptr;        // oversampling, filter activity and smoothing
    const OscillatorSettings* oscillators = nullptr; // switches, key tracking and ratios
    // Drift, vibrato and the filter terms, as the voices' modulation update last left them.
    const VoiceModulationValues* modulation = nullptr;
    const float (*voiceDestinations)[kModRowSize] = nullptr; // kMaxVoices destination rows
    // The same destinations across voices as the matrix keeps them beside the rows (the global
    // pitch and fine, the records' semitones, fine and filter frequency): when set, the ticks of
    // several voices at once read them there instead of gathering them from the rows, so they must
    // hold the rows' values.
    const ModMatrixState* destinationLanes = nullptr;
    const float (*multiEnvelopeOutput)[kLanes] = nullptr;    // [M-Env A..D][voice], 0..1
    const float (*envelopeOutput)[kLanes] = nullptr;         // [slot 0..8][voice]; 7 and 8 are read
    const float* lfoAmount = nullptr;                        // [LFO 0..9]; 2 and 3 are read
    const float (*lfoBipolarOut)[kLanes] = nullptr;          // [LFO 0..9][voice]; 2 and 3 are read
};

// The source code of "M-Env A" in the voices' source rows; B, C and D follow it.
constexpr int kMultiEnvelopeSourceFirst = 1;

// One pitch and filter tick of voice (0..kMaxVoices-1; any other value does nothing). Reads and
// writes voices.glidePitch, writes the voice's sources 1-4 in both rows, its phase increments and
// smoothed cutoffs, and calls the filter hook. Every pointer of in must be valid.
void tickVoiceControl(VoiceControlState& state, VoiceState& voices, const VoiceControlInputs& in,
                      ModSourceRows rows, VoiceControlHooks& hooks, int voice);

// tickVoiceControl of every voice whose bit is set in voiceMask (bits at or above kMaxVoices are
// ignored), on the lane path isa (lowered to what the processor runs; Scalar ticks the voices one
// after the other), with the same results on every path. The arithmetic runs across the voices at
// once, then the filter hook is called voice by voice in voice order, A before B. Equivalent to the
// voices' ticks in voice order because one voice's tick reads nothing that another's writes.
void tickVoiceControlLanes(VoiceControlState& state, VoiceState& voices, const VoiceControlInputs& in,
                           ModSourceRows rows, VoiceControlHooks& hooks, uint32_t voiceMask,
                           dsp::LaneIsa isa = dsp::LaneIsa::Scalar);

// Ticks worked out ahead across voices for the voice-by-voice control work that follows on the same
// sample, where each voice's tick comes after the modulation updates of the voices before it. A
// voice's tick reads its own values, which those updates leave alone, and a few shared ones they
// may change: the vibrato, the mod wheel terms and the filter LFO amounts. The prepared tick of a
// voice is its tick as long as those shared values are still the ones it was prepared with;
// otherwise the voice's tick is done again from its state before the prepared one.
struct PreparedVoiceTicks
{
    static constexpr int kSharedCount = kOscillators + kVoiceFilters + 2;
    uint32_t voices = 0; // prepared, not yet taken by tickPreparedVoice
    float shared[kSharedCount]{};
    // The voices' state before the prepared ticks.
    float glidePitch[kLanes]{};
    float smoothedCutoff[kVoiceFilters][kLanes]{};
    // The filter calls of the prepared ticks, per filter instance.
    uint8_t filterCalled[kVoiceFilterInstances]{};
    int32_t filterType[kVoiceFilterInstances]{};
    float cutoffHz[kVoiceFilterInstances]{};
    float resonance[kVoiceFilterInstances]{};
    float distortion[kVoiceFilterInstances]{};
};

// Prepares the ticks of the voices whose bit is set in voiceMask (as tickVoiceControlLanes on the
// lane path isa, with the filter calls kept for later). Every voice prepared must then be ticked
// with tickPreparedVoice on the same sample, in voice order, before anything else reads its tick's
// results; a voice's rows of sources 1-4 are written here already.
void prepareVoiceTicks(PreparedVoiceTicks& prepared, VoiceControlState& state, VoiceState& voices,
                       const VoiceControlInputs& in, ModSourceRows rows, uint32_t voiceMask,
                       dsp::LaneIsa isa);

// tickVoiceControl of voice, taking its prepared tick where there is one: its filter calls are made
// now, or, where a shared value has changed since, its tick is done again from its state before.
void tickPreparedVoice(PreparedVoiceTicks& prepared, VoiceControlState& state, VoiceState& voices,
                       const VoiceControlInputs& in, ModSourceRows rows, VoiceControlHooks& hooks, int voice);
