#pragma once
// State of engine control that has no kernel of its own yet: timing, the arpeggiator's clock,
// the step modulators' positions and the modulation rows. The note state, the envelopes, the
// global tick and the voice tick keep theirs beside their kernels (VoiceState.h, EnvelopeState.h,
// GlobalControlState.h, VoiceControlState.h). All fields start at zero unless the constructor says
// otherwise.

#include "params/ParameterIndices.h"

#include <cstdint>

constexpr int kMaxVoices = 16;
constexpr int kMaxHeldNotes = 100;
constexpr int kMaxArpNotes = 32;
constexpr int kModRowSize = 101;
constexpr int kEnvelopesPerVoice = 9;
constexpr int kLfoCount = kLfoSlotCount;
constexpr int kStepModulators = kStepModCount;
constexpr int kOscillators = kOscCount;

struct TimingState
{
    float sampleRateHz = 0;              // 1..512000
    float inverseSampleRate = 0;         // 1 / sampleRateHz
    float rateScale110 = 0;              // 110 / sampleRateHz
    float tempo = 0;                     // beats per minute of the current block, 1..400
    float rateOverTempo = 0;             // sampleRateHz / tempo
    uint32_t sampleCounter = 0;          // samples rendered since construction; wraps at 2^32
    alignas(64) uint32_t voiceCounter[kMaxVoices]{}; // per voice: schedules its 4-, 16- and 128-sample work
};

struct ArpeggiatorState
{
    int32_t arpStep = 0;
    int32_t arpSwingPhase = 0;
    // The arpeggiator clock; the first note of a new arpeggio restarts it.
    float arpPhase = 0;
    float arpPreviousPhase = 0;
    float arpStepLength = 0;
    int32_t arpStepCounter = 0;
    uint8_t arpStepPending = 0; // take the next step at once
    int32_t arpNoteIndex = 0;
    int32_t arpDirection = 0;
    int32_t arpOctave = 0;
    uint8_t arpLatchOn = 0;       // "Arp Latch" as the latest tick saw it
    int32_t arpNoteCounter = 0;   // notes started since the list was last found empty, from -1
    int32_t arpBounceCounter = 0; // the Down/Up modes' position counted from the top
    int32_t arpMode = 0;          // int(p1800 x 19.99) as read at the latest note step
    // The arpeggiator mode as the render loop saw it at its previous 16-sample tick in the
    // Arpeggiator play mode: a change of the stored mode releases every voice.
    int32_t arpDispatchModePrevious = 0;
};

// The step modulators' clocks and outputs (engine/StepModulators.h) and the sequencer's voice.
// Positions are in steps: truncated, a position names the step 0..15 that plays.
struct SequencerState
{
    float stepSeqPosition[kStepModulators]{};                  // shared ("Free" and "Mono" reset modes)
    float stepSeqVoicePosition[kMaxVoices][kStepModulators]{}; // each voice's own ("Poly")
    // Written by the global tick's speed step while the modulator is in use.
    float stepSeqSpeed[kStepModulators]{};      // steps per 128 samples at modulation factor 1
    float stepSeqSmoothCoef[kStepModulators]{}; // c = 2^(20 "Step Smooth" - 8), 1/256 .. 4096
    float stepSeqSmoothGain[kStepModulators]{}; // 1 / (c + 1)
    // Per voice, lane-major [modulator][voice]: the step value taken at the voice's latest update,
    // and the smoothed value that sources 9-11 carry (never reset: it glides from note to note).
    float stepSeqTarget[kStepModulators][kMaxVoices]{};
    float stepSeqOutput[kStepModulators][kMaxVoices]{};
    int32_t seqVoice = 0; // the voice the sequencer plays
};

struct ModulationState
{
    float voiceDestinations[kMaxVoices][kModRowSize]{};
    float modSourceExp[kMaxVoices][kModRowSize]{};
    float modSourceLin[kMaxVoices][kModRowSize]{};
    float globalDestinations[kModRowSize]{};
    float globalLfoPhase[kLfoCount]{};
    uint8_t globalLfoWrapped[kLfoCount]{};
};
