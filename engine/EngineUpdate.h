#pragma once
// The engine update: turns the current parameter values into the EngineSettings that the render
// loop, the oscillators, the filters and the control ticks read. It runs on the audio thread at
// every note start and only then: at each MIDI note-on before the voice is chosen, at each note the
// sequencer starts and at each arpeggiator note. Each run recomputes everything, except that a wave
// slot is re-aimed only when its wave code changed and a shaper table is rebuilt only when its curve
// changed. Nothing here allocates, locks or waits.
//
// The work of other engine parts that belongs to the update (equaliser and effect coefficients,
// multi-envelope tables, LFO fades, envelope settings, silencing a switched-off oscillator) goes
// through EngineUpdateHooks, called at fixed points of the update's order.

#include "engine/EngineSettings.h"

#include <cstdint>

// What the update reads besides its own settings, as the caller holds it at the note start.
struct EngineUpdateInputs
{
    const float* params = nullptr; // all kNumParams parameter values, 0..1
    float sampleRateHz = 0;        // 1..512000
    float inverseSampleRate = 0;   // 1 / sampleRateHz
    float tempo = 0;               // beats per minute, as the render loop set it for the block
    float rateOverTempo = 0;       // sampleRateHz / tempo
    // Each oscillator's shaping amount as the voices' modulation update last left it; 0.0001 or
    // less switches the oscillator's shaping off.
    float shapingAmount[kOscillators]{};
    // The multi-envelopes the modulation matrix used at its latest evaluation (0 or 1 each).
    uint8_t mEnvInUse[kMenvCount]{};
};

// The steps of other engine parts that the update runs, on the audio thread, in this order:
// updateEqCoefficients; buildMultiEnvelopeTable for each multi-envelope in use, A to D;
// clearOscillatorOutput for each oscillator that is off, A to F; updateLfoFades;
// updateFxCoefficients; updateEnvelopeSettings. The settings are written in between, so each hook
// sees what the update has set before it (see the comments).
class EngineUpdateHooks
{
  public:
    virtual ~EngineUpdateHooks() = default;

    // Recompute the equaliser's shelf coefficients from "Low Freq", "Low Vol", "High Freq",
    // "High Vol" and the sample rate. Called after the oversampling settings, before all others.
    virtual void updateEqCoefficients() = 0;
    // Build the tables of multi-envelope e (0..3, "M-Env A" .. "M-Env D"); called only for those
    // whose mEnvInUse entry is set, in rising order, after updateEqCoefficients.
    virtual void buildMultiEnvelopeTable(int e, const EngineUpdateInputs& in) = 0;
    // Set the output of oscillator n (0..5) to 0 in every voice, so that it feeds 0 into feedback
    // and FM inputs. Called for each oscillator whose status is off, when its turn comes in the
    // oscillator switches (oscEnabled[n] is already 0).
    virtual void clearOscillatorOutput(int n) = 0;
    // Recompute the fade-in and fade-out of the ten LFOs. Called after the smoothing, swing and
    // drift settings.
    virtual void updateLfoFades(const EngineUpdateInputs& in) = 0;
    // Recompute both effect slots' coefficients; RoutingSettings::fxType already holds the new types.
    virtual void updateFxCoefficients() = 0;
    // Recompute globalEnvSpeed and the settings of envelope slots 0..8. Called before the sequencer
    // step data and the render kinds are written.
    virtual void updateEnvelopeSettings(const EngineUpdateInputs& in) = 0;
};

// One engine update. in.params must point at kNumParams values. Out-of-range input is bounded where
// it would index a table: the tempo ratio, oscillator ratio and oscillator mode indices are kept in
// their tables, the effect types in 0..16, the wave slot in 0..kWaveSlotCount-1 and every shaper
// table entry in 0..kShaperTableMax; for parameter values in 0..1 none of these bounds changes a
// result. fmAlgorithm, filterADestination, filterBDestination and oscDestination keep their codes
// (0..99 and 0..9 for values 0..1), which their readers bound.
void updateEngineFromParameters(EngineSettings& settings, const EngineUpdateInputs& in,
                                EngineUpdateHooks& hooks);
