#pragma once
// State of the global control tick: the host time flags, the play mode, the master tuning, gain and
// FM amount and the one-pole followers of the shared knobs, together with the small plain records
// the tick exchanges with its caller (host time, the sequencer's outputs, the voices' source rows).

#include "engine/EngineState.h"

#include <cstdint>

// The host's musical position and tempo at one sample: as the host reported them for a block's first
// sample, or carried from there to a later sample of the block (engine/HostClock.h).
// present: the host gave time info at all. tempoValid: the host flagged its tempo valid.
struct HostTime
{
    bool present = false;
    double ppqPos = 0; // quarter notes since the song start
    double tempo = 0;  // beats per minute
    bool tempoValid = false;
    bool playing = false; // the host's transport runs
    bool ppqValid = true; // the host flagged ppqPos valid (the tick takes it either way)
};

// The sequencer's outputs that the render loop applies to every voice, and the position the editor
// shows. The sequencer clock step writes them while the sequence runs; the global tick puts them in
// their neutral state while it does not, and holds the sequence silent at step 0 while it waits.
struct SequencerOutputs
{
    uint8_t sequencerRunning = 0; // set and cleared by the note handling
    float sequencerPosition = 0;  // step position, 0..32
    float seqTuneOffset = 0;      // octaves
    float seqVoiceGain =
        0; // factor on every voice's gain; the first tick makes it 1 unless the sequence runs
    float seqFilterAOffset = 0; // on the 0..1 cutoff scale
    float seqFilterBOffset = 0;
};

// The two per-voice modulation source rows (voice-major, kMaxVoices rows of kModRowSize floats each),
// as ModulationState::modSourceExp and modSourceLin hold them.
struct ModSourceRows
{
    float (*exp)[kModRowSize] = nullptr;
    float (*lin)[kModRowSize] = nullptr;

    // Both rows of voice carry the same value for source.
    void set(int voice, int source, float value) const
    {
        exp[voice][source] = value;
        lin[voice][source] = value;
    }
};

struct GlobalControlState
{
    float hostTempo = 0;            // BPM at the latest tick; 0 = no valid host tempo
    int32_t hostSixteenth = 0;      // trunc(ppqPos x 4) at the latest tick with time info
    uint8_t seqSyncPointPassed = 0; // latch: a host sixteenth boundary was reached or passed
    uint8_t seqSyncStart = 0;       // the sequencer waits for a host sixteenth boundary
    uint8_t arpRunning = 0;         // latch: the arpeggiator clock may advance
    float tunedBaseIncrement = 0;   // 23-bit phase units per sample of 110 Hz after tuning and transpose
    float masterGain = 0;           // factor on the stereo sum after the effects
    float globalFmAmount = 0;       // factor on the FM input of oscillators B to F

    // The tick's three powers (tuning, transpose, master gain) as last formed, each with the bits of
    // the exponent it was formed from: an unchanged exponent gives the same power without forming
    // it again.
    struct PowerMemo
    {
        bool formed = false;
        uint32_t exponentBits = 0;
        float power = 0;
    };
    PowerMemo tunePower, transposePower, gainPower;

    // One-pole followers, y = 0.99 y + 0.01 target + 1e-15 per tick.
    float smoothedVolume = 0;
    float smoothedOscVolume[kOscillators]{};
    float smoothedSymmetry[2]{};
    float modWheelSmoothed = 0;
};
