#pragma once
// State of the sequencer clock in the Sequencer play mode beyond its outputs (SequencerOutputs in
// engine/GlobalControlState.h) and its voice (SequencerState::seqVoice in engine/EngineState.h).
// All fields start at zero, as after construction; a new sequence resets none of them.

#include <cstdint>

// The lane values of the step that plays: kept unchanged through rest steps, and carried from one
// sequence to the next.
struct SeqStepValues
{
    float tune = 0;    // octaves
    float volume = 0;  // 0..1
    float filterA = 0; // -1..1
    float filterB = 0;
};

struct SequencerPlayState
{
    int32_t seqSwingPhase = 0; // 0 or 1: which swing factor the clock uses; toggles at every step change
    SeqStepValues seqStepValues;
    float seqVolSmoothed = 0; // the smoothed volume lane, handed to SequencerOutputs::seqVoiceGain
};
