#pragma once
// One sample of all worked voices at once, the voices as SIMD lanes (dsp/Lanes.h): the oscillators
// of every voice run side by side, oscillator after oscillator in A..F order, then the buses, sends
// and filters. Every lane does what renderVoice does for its voice, operation by operation, so the
// results are those of renderVoice called voice after voice, bit for bit.
//
// The caller runs every worked voice's control work first, in voice order, and records per voice
// what the scalar path would have read at that voice's render but a later voice's control work may
// change: the shared shaping amounts, and the values the voice's noise oscillators draw from the
// instance's random generator (drawn right after the voice's control work, in the order the
// oscillators would draw them).

#include "dsp/Lanes.h"
#include "voice/VoiceRenderer.h"

#include <cstdint>

// The most draws one voice's sample can take: six pink-noise oscillators at a full refresh.
constexpr int kMaxVoiceDraws = kOscCount * (kPinkRows + 1);

// What the caller captures per voice after its control work.
struct alignas(64) VoiceLaneSnapshot
{
    float shapingAmount[kOscCount][kLanes]{};
    int32_t draws[kMaxVoiceDraws][kLanes]{}; // 0..0x7FFF, in the order the voice consumes them
};

// The outputs of all voices: [output][voice], the six values of voiceOut per voice.
struct alignas(64) VoiceLaneOutputs
{
    float voiceOut[kVoiceOutCount][kLanes]{};
};

// The state the lane render changes, as renderVoice's targets less the random generator (the caller
// drew the values already).
struct VoiceLaneTargets
{
    OscillatorState& oscillators;
    FilterBank& filters;
    VoiceLaneOutputs& outputs;
};

// Renders this sample of the voices whose bit is set in activeMask (bit v for voice v) with the lane
// path isa (Avx2 or Avx512; the processor must run it), at an oversampling factor of 1, 2 or 4. The other
// voices' state, their bus rows and filter instances included, is left as it is; their lanes of the outputs
// are undefined. in.oscillators.shapingAmount is not read: snapshot holds each voice's amounts. Runs on the
// audio thread: no allocation, no locks.
void renderVoiceLanes(dsp::LaneIsa isa, const VoiceRenderInputs& in, VoiceLaneTargets out,
                      const VoiceLaneSnapshot& snapshot, uint32_t activeMask);

// The most samples one run renders.
constexpr int kMaxLaneRun = 16;

// What a run renders into: each sample's outputs, and the oscillators' buses of each sample.
struct alignas(64) VoiceLaneRun
{
    VoiceLaneOutputs outputs[kMaxLaneRun];
    float buses[kMaxLaneRun][kVoiceBuses][kLanes]{};
};

// Renders samples (1..kMaxLaneRun) consecutive samples of the same voices whose inputs are the same in
// all of them but for the filter clock (clocks[s] for sample s), as that many renderVoiceLanes calls
// would; run.outputs[s] receives sample s. A run of more than one sample takes no random draws: no
// oscillator may be a noise kind.
void renderVoiceLaneRun(dsp::LaneIsa isa, const VoiceRenderInputs& in, VoiceLaneTargets out,
                        const VoiceLaneSnapshot& snapshot, uint32_t activeMask, int samples,
                        const FilterClock* clocks, VoiceLaneRun& run);

// The oscillator stage of renderVoiceLanes in plain values, for the kernels of each instruction set.
struct OscillatorLaneJob
{
    // No member initialisers: the job is made anew for every sample, every field set.
    const float* wave[kOscCount];     // each oscillator's slot, bounded to the bank
    const int32_t* shaper[kOscCount]; // each oscillator's shaper table
    int32_t renderKind[kOscCount];    // as OscillatorInputs::renderKind
    int32_t carrierBus[kOscCount];    // the bus 0..6 a carrier adds to, -1 for none
    uint8_t fmInputs[kOscCount];      // the algorithm's FM input masks
    bool modulatorsRun;               // the algorithm code runs B..F (0..31)
    const float (*shapingAmount)[kLanes];
    const int32_t (*draws)[kLanes];
    const int32_t (*phaseIncrement)[kLanes];
    const float (*level)[kLanes];
    const float (*feedbackAmount)[kLanes];
    const uint8_t (*feedbackActive)[kLanes];
    const float (*pdBreakpoint)[kLanes];
    const float (*pdSlopeLow)[kLanes];
    const float (*pdSlopeHigh)[kLanes];
    const float* wsDrive[kOscCount];
    const float* params;
    int32_t oversampleFactor;
    int32_t oversampleShift;
    float globalFmAmount;
    int32_t pinkRowsDue; // pinkNoiseRowsDue of this sample (a run of one sample only has noise)
    uint32_t activeMask;
};

// The mix of one sample of the lanes: for each of the six outputs, the sum over the voices in
// activeMask, in voice order from +0, of output x gain with gain = volume x velocity x seqGain, as
// the one-voice-at-a-time mix forms it; sums receives them in voiceOut order. isa: Avx2 or Avx512.
void mixVoiceLanes(dsp::LaneIsa isa, const VoiceLaneOutputs& outputs, const float* volume,
                   const float* velocity, float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount]);

// The entries of a mix row: the six sums of one sample in the order voiceOut[2..5], voiceOut[0..1]
// (the effect sends, then the dry pair), and two spare entries the mix may overwrite.
constexpr int kMixRowSize = 8;

// The mix of each sample s (0 .. samples - 1) of a run, as mixVoiceLanes forms it from outputs[s] and
// volume[s], into rows[s] in mix row order. isa: Avx2 or Avx512.
void mixVoiceLaneRun(dsp::LaneIsa isa, const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                     const float* velocity, float seqGain, uint32_t activeMask, int samples,
                     float (*rows)[kMixRowSize]);

// The kernels, one per instruction set (each in its own translation unit, compiled for it).
void mixVoiceLanesAvx512(const VoiceLaneOutputs& outputs, const float* volume, const float* velocity,
                         float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount]);
void mixVoiceLanesAvx2(const VoiceLaneOutputs& outputs, const float* volume, const float* velocity,
                       float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount]);
void mixVoiceLaneRunAvx512(const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                           const float* velocity, float seqGain, uint32_t activeMask, int samples,
                           float (*rows)[kMixRowSize]);
void mixVoiceLaneRunAvx2(const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                         const float* velocity, float seqGain, uint32_t activeMask, int samples,
                         float (*rows)[kMixRowSize]);
// After the oscillators, samples (1..kMaxLaneRun) consecutive samples of the same inputs: buses[s] is
// sample s's oscillator buses ([bus][voice]), clocks[s] its filter clock; outputs[s] receives the
// voices' six values of sample s.
void finishVoiceLanesAvx512(const VoiceRenderInputs& in, FilterBank& filters,
                            const float (*buses)[kVoiceBuses][kLanes], const FilterClock* clocks, int samples,
                            uint32_t activeMask, VoiceLaneOutputs* outputs);
void finishVoiceLanesAvx2(const VoiceRenderInputs& in, FilterBank& filters,
                          const float (*buses)[kVoiceBuses][kLanes], const FilterClock* clocks, int samples,
                          uint32_t activeMask, VoiceLaneOutputs* outputs);
// samples consecutive samples; buses[s] receives sample s's buses ([bus][voice], every lane).
void renderOscillatorLanesAvx512(const OscillatorLaneJob& job, OscillatorState& state, int samples,
                                 float (*buses)[kVoiceBuses][kLanes]);
void renderOscillatorLanesAvx2(const OscillatorLaneJob& job, OscillatorState& state, int samples,
                               float (*buses)[kVoiceBuses][kLanes]);
