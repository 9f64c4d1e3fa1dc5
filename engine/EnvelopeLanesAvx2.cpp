// The envelope lane step compiled for AVX2 (8 lanes).

#include "engine/EnvelopeLaneKernel.h"
#include "engine/Envelopes.h"

// Runs in stepEnvelopeLanes only after the instruction set has been lowered to one the machine
// supports; slots and voices are bit masks.
void stepGeneratorLanesAvx2(EnvelopeState& state, const EnvelopeSettings& settings, uint32_t slots,
                            uint32_t voices, float samples, const uint8_t* gate, bool pedalHolds)
{
    stepGeneratorLanesWith<8>(state, settings, slots, voices, samples, gate, pedalHolds);
}

// Gets a job whose switched-off oscillators have just their enabled flag set, so nothing else of
// them may be read.
void oscillatorLevelLanesAvx2(const OscillatorLevelJob& job, const EnvelopeState& state,
                          const EnvelopeLaneInputs& voiceInputs, uint32_t voices, EnvelopeOutputs& outputs)
{
    oscillatorLevelLanesWith<8>(job, state, voiceInputs, voices, outputs);
}

// Answers for the per-voice inputs alone; the caller compares the engine-wide ones first.
bool oscillatorLevelsKeptAvx2(const EnvelopeState& state, const EnvelopeLaneInputs& voiceInputs,
                              uint32_t voices, const OscillatorLevelMemo& memo)
{
    return oscillatorLevelsKeptWith<8>(state, voiceInputs, voices, memo);
}
