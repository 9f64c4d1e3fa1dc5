#pragma once
// The modulation matrix: 20 slots, each routing one source to one destination with a signed
// amount (parameters kMatrixDestinationBase, kMatrixSourceBase and kMatrixAmountBase + slot).
// The voice evaluation turns one voice's source rows into its destination values; the global
// evaluation turns voice 0's source rows into the row of the shared destinations (the Free LFOs on
// their shared phases, the shared Step Seq clocks). Both walk the slots the same way: slot 0, 1,
// .. up to slot 19, where a slot whose source is "None" is the last one walked (it still acts).
// The codes, their laws and their values without modulation are the tables of
// params/ModMatrixCodes.h.
//
// Runs on the audio thread at control rate; nothing here allocates, locks or waits, and the matrix
// calls nothing outside itself.

#include "engine/ModMatrixState.h"
#include "params/ModMatrixCodes.h"

// Largest value a "x exp" destination takes after the walk: bounded sources at full amount on many
// slots would reach infinity, and an infinite speed turns a phase into NaN for good.
constexpr float kModExpLimit = 18446744073709551616.0f; // 2^64

// One voice evaluation (voice 0..15; any other voice changes nothing). Reads params (kNumParams
// values) and the voice's rows modulation.modSourceExp and modSourceLin; rebuilds the voice's
// row modulation.voiceDestinations[voice] and its lanes of state.oscDestinations and
// state.mEnvSpeed from the values without modulation, and rewrites state.mEnvInUse and
// state.stepSeqInUse. The row holds every destination code 0..93 (the oscillator, filter and M-Env
// codes too, for the readers that index the row by code); entries 94..100 are not written.
// Callers: the voice's 128-sample modulation update, and the note starts of the sequencer and the
// arpeggiator, each of which reads the values right after the call.
//
// Out-of-range codes: a destination code of 0 or above 93 changes nothing; a source code above 36
// reads 0 from both rows and does not end the walk. Results are not limited, except that each
// "x exp" destination is at most kModExpLimit (a NaN product becomes kModExpLimit as well).
void evaluateModMatrix(ModMatrixState& state, ModulationState& modulation, const float* params, int voice);

// What a voice evaluation takes from the parameters alone, worked out once for all the voices
// evaluated on one sample: the values without modulation, the slots walked that act on a
// destination (in slot order, with their decoded codes and laws), the destinations they act on and
// the use flags. The parameters do not
// change between the voices' evaluations of one sample, so every voice evaluated with the plan gets the bits
// evaluateModMatrix gives it.
struct ModMatrixPlan
{
    struct Step
    {
        int destination;    // 1..kModDestinationLast
        int source;         // the row entry read, or -1 for an unnamed code (reads 0)
        float amount;       // the slot's amount parameter
        ModLaw law;         // the destination's voice law, never none
        ModSourceKind kind; // the source's kind, for "gain or lin"
    };
    float rest[kModDestinationCount]{};  // every destination's value without modulation
    float start[kModDestinationCount]{}; // the same with the "x exp" limit: a row no slot acts on
    Step steps[kMatrixSlots]{};
    int stepCount = 0;
    uint8_t touched[kMatrixSlots]{}; // the destinations the steps act on, each once
    int touchedCount = 0;
    uint8_t touchedExp[kMatrixSlots]{}; // those of them of the "x exp" voice law
    int touchedExpCount = 0;
    uint8_t mEnvInUse[kMenvCount]{};
    uint8_t stepSeqInUse[kStepModulators]{};
};

// Decodes params (kNumParams values) into plan.
void prepareModMatrixPlan(ModMatrixPlan& plan, const float* params);

// evaluateModMatrix(state, modulation, params, voice) for the params plan was prepared from: the
// same writes, the same bits.
void evaluateModMatrixWithPlan(ModMatrixState& state, ModulationState& modulation, const ModMatrixPlan& plan,
                               int voice);

// The global evaluation, every 128 samples from the render loop after the global control tick (and
// the arpeggiator's tick), before the global LFO phases advance. Reads params and voice 0's source
// rows, rebuilds modulation.globalDestinations (all 101 entries) and state.globalLfoDepth; it does
// not touch the use flags. Only codes 81-91 and 93 act: the speeds multiply by expFactor (limited
// as above), "Free A LFO Amt" .. "Free D LFO Amt" (85-88) add linOffset to their "LFO Amount"
// parameter; "Global Fine" stays 0.
void evaluateGlobalModMatrix(ModMatrixState& state, ModulationState& modulation, const float* params);
