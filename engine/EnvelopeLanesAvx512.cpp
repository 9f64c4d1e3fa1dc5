// The envelope lane step compiled for AVX-512 (16 lanes).

#include "engine/EnvelopeLaneKernel.h"
#include "engine/Envelopes.h"

// The 16-lane width covers all voices of a row at once; samples is at least 1, as
// stepEnvelopeLanes returns earlier otherwise.
void stepGeneratorLanesAvx512(EnvelopeState& state, const EnvelopeSettings& settings, uint32_t slots,
                              uint32_t voices, float samples, const uint8_t* gate, bool pedalHolds)
{
    stepGeneratorLanesWith<16>(state, settings, slots, voices, samples, gate, pedalHolds);
}

// Must follow the generator step of the same block, since the levels depend on the envelope
// outputs it stores.
void oscillatorLevelLanesAvx512(const OscillatorLevelJob& job, const EnvelopeState& state,
                          const EnvelopeLaneInputs& voiceInputs, uint32_t voices, EnvelopeOutputs& outputs)
{
    oscillatorLevelLanesWith<16>(job, state, voiceInputs, voices, outputs);
}

// memoHoldsLevels asks this only when the memo already lists all the chosen voices.
bool oscillatorLevelsKeptAvx512(const EnvelopeState& state, const EnvelopeLaneInputs& voiceInputs,
                                uint32_t voices, const OscillatorLevelMemo& memo)
{
    return oscillatorLevelsKeptWith<16>(state, voiceInputs, voices, memo);
}
