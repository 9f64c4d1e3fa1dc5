#pragma once
// State of engine control: timing, voices and notes, arpeggiator, sequencer and step modulators,
// modulation rows. Fields are added here by the engine as it grows; all start at zero unless the
// constructor says otherwise.

#include <cstdint>

constexpr int kMaxVoices = 16;
constexpr int kMaxHeldNotes = 100;
constexpr int kMaxArpNotes = 32;
constexpr int kModRowSize = 101;
constexpr int kEnvelopesPerVoice = 9;
constexpr int kEnvelopeRowSize = 32;
constexpr int kLfoCount = 10;
constexpr int kStepModulators = 3;
constexpr int kOscillators = 6;

struct TimingState
{
    float sampleRateHz = 0;      // 1..512000
    float inverseSampleRate = 0; // 1 / sampleRateHz
    float rateScale110 = 0;      // 110 / sampleRateHz
    float tempo = 0;             // beats per minute, 1..400
    float hostTempo = 0;
    float rateOverTempo = 0;             // sampleRateHz / tempo
    uint32_t sampleCounter = 0;          // samples rendered since construction; wraps at 2^32
    uint32_t voiceCounter[kMaxVoices]{}; // per voice: schedules its 4-, 16- and 128-sample work
};

struct NoteState
{
    int32_t voiceCount = 0;
    int32_t lastVoice = 0;
    int32_t gatedVoiceCount = 0;
    int32_t lastGatedVoice = 0;
    uint8_t gate[kMaxVoices]{};
    int32_t heldNotes[kMaxHeldNotes]{};
    int32_t heldNoteCount = 0;          // -1 = empty
    float lastPitch = 0;                // octaves from note 57; -10 = no previous note
    float velocityVolume[kMaxVoices]{}; // the voice's gain factor from velocity
};

struct ArpeggiatorState
{
    float arpNotes[kMaxArpNotes]{};
    float arpVelocities[kMaxArpNotes]{};
    int32_t arpNoteCount = 0;
    int32_t arpStep = 0;
    int32_t arpSwingPhase = 0;
    float arpPhase = 0;
    // The arpeggiator mode int(19.99 p1800) stored at the latest note, and as the render loop saw it
    // at its previous 16-sample tick in the Arpeggiator play mode: a change releases every voice.
    int32_t arpDispatchMode = 0;
    int32_t arpDispatchModePrevious = 0;
};

struct SequencerState
{
    float sequencerPosition = 0;
    float stepSeqPosition[kStepModulators]{};
    float stepSeqVoicePosition[kMaxVoices][kStepModulators]{};
    uint8_t stepSeqInUse[kStepModulators]{};
    uint8_t seqSyncStart = 0;
    float seqVoiceGain = 0; // factor on every voice's gain; 1 while the sequencer does not run
};

struct ModulationState
{
    float smoothedVolume = 0;
    float smoothedOscVolume[kOscillators]{};
    float smoothedSymmetry[2]{};
    float smoothedPan[3]{};
    float voiceDestinations[kMaxVoices][kModRowSize]{};
    float modSourceExp[kMaxVoices][kModRowSize]{};
    float modSourceLin[kMaxVoices][kModRowSize]{};
    float globalDestinations[kModRowSize]{};
    float globalLfoPhase[kLfoCount]{};
    uint8_t globalLfoWrapped[kLfoCount]{};
    float envelopeOutput[kMaxVoices][kEnvelopeRowSize]{};
    float envelopeIncrement[kMaxVoices][kEnvelopeRowSize]{};
    float humanize[kMaxVoices][kLfoCount]{};
    float globalFmAmount = 0;
};
