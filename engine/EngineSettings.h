#pragma once
// The settings that the engine update (updateEngineFromParameters, engine/EngineUpdate.h) derives
// from the parameters at every note start, and only then: the sequencer and arpeggiator clocks,
// oversampling, effect types, the FM algorithm, destinations and route flags, the oscillator
// switches, wave slots and shaper tables, the smoothing coefficients, the drift rates and the
// sequencer's step data. All voices share them; the render loop, the oscillators, the filters and
// the control ticks read them until the next note start. Everything starts at zero except waveCode,
// which starts at -1 so that the first update aims every enabled oscillator at its wave slot.

#include "engine/EngineState.h"
#include "params/ParameterIndices.h"

#include <cstdint>

constexpr int kShaperTableSize = 4097; // entries 0..4096 of one oscillator's shaper table
constexpr int kShaperTableMax = 4096;  // every entry lies in 0..kShaperTableMax
// Slots of the wave table bank (the voice layer's WaveTableBank holds as many). Slot 99 stays all
// zeros: the pink noise that has code 99 never reads it.
constexpr int kWaveSlotCount = 100;

// Values of OscillatorSettings::oscRenderKind below the wave kinds. A wave kind is
// kRenderKindFirstWave + shapingKind (+ 3 x symmetryActive for A and B) (+ 3 x oscMode for C..F,
// + 6 x oscMode for B): A 3..8, B 3..20, C..F 3..11.
constexpr int32_t kRenderKindOff = 0;
constexpr int32_t kRenderKindWhiteNoise = 1;
constexpr int32_t kRenderKindPinkNoise = 2;
constexpr int32_t kRenderKindFirstWave = 3;

// OscillatorSettings::shapingKind.
constexpr int32_t kShapingNone = 0;
constexpr int32_t kShapingPhaseDistortion = 1; // "PD": the table maps the reading position
constexpr int32_t kShapingWaveShaping = 2;     // "WS": the table is a transfer curve

// Read by the global control tick (sequencer) and the arpeggiator.
struct ClockSettings
{
    // Step advance per 16-sample control tick: ratio x 16 x (tempo / 15) / sampleRateHz, so one step
    // per sixteenth note at ratio 1.
    float arpRate = 0;
    float seqRate = 0;
    // Swing factors {1 + s/2, (1 + s/2) / (1 + s)} on the step advance, taken in turn step by step.
    float arpStepFactors[2]{};
    float seqStepFactors[2]{};
    // One-pole smoothing per control tick, y = (coef x y + x) x gain; coef 2^-8 .. 4096,
    // gain 1 / (coef + 1). Slide: the tune of slide steps; smooth: the volume and filter values.
    float seqSlideCoef = 0;
    float seqSlideGain = 0;
    float seqSmoothCoef = 0;
    float seqSmoothGain = 0;
};

// Oscillator sampling, routing and filters.
struct RoutingSettings
{
    int32_t oversampleFactor = 0;   // 1, 2 or 4 oscillator sub-steps per sample
    int32_t oversampleShift = 0;    // 0, 1 or 2: log2 of the factor
    float oversampleGain = 0;       // 1.0, 0.5 or 0.25: the factor's reciprocal
    int32_t fxType[kFxSlotCount]{}; // effect type 0..16 of FX A and FX B
    int32_t fmAlgorithm = 0;        // 0..99; the algorithm table has 32 rows, its readers bound it
    int32_t filterADestination = 0; // 0..9; codes 0..3 have a meaning, its readers bound it
    int32_t filterBDestination = 0;
    // Route flags: some enabled oscillator feeds the dry bus, filter A, filter B, FX A, FX B.
    uint8_t dryInUse = 0;
    uint8_t filterAInUse = 0;
    uint8_t filterBInUse = 0;
    uint8_t fxAInUse = 0;
    uint8_t fxBInUse = 0;
    // The filter runs: serial filter mode, or an enabled oscillator routed to it. Only then does the
    // render loop update its cutoff and coefficients and run its envelope (slot 7, 8).
    uint8_t filterAActive = 0;
    uint8_t filterBActive = 0;
    // One-pole smoothing of each filter's cutoff knob per 16-sample update, s = (x + coef x s) x gain;
    // coef 2^-8 .. 4096.
    float filterSmoothCoef = 0;
    float filterSmoothGain = 0;
    // Pitch-drift phase steps per tick: 2^(10 p) x 0.02685546875 / sampleRateHz.
    float precisionMinRate = 0;
    float precisionMaxRate = 0;
};

// Per oscillator n = 0..5 ("Osc A" .. "Osc F"). An oscillator that is off keeps everything but
// oscEnabled and oscRenderKind from the last update in which it was on.
struct OscillatorSettings
{
    uint8_t oscEnabled[kOscillators]{};
    int32_t oscMode[kOscillators]{};        // 0 "FM", 1 "Ring", 2 "Sync<A"
    int32_t oscDestination[kOscillators]{}; // bus code 0..9: 0..6 "Dry" .. "FX A+B", 7..9 no bus
    float oscRatio[kOscillators]{};         // frequency ratio on the note's phase increment
    int32_t shapingKind[kOscillators]{};    // kShapingNone, kShapingPhaseDistortion, kShapingWaveShaping
    uint8_t oscKeytrack[kOscillators]{};    // the pitch follows the note
    uint8_t oscInvert[kOscillators]{};      // the level is negated
    // The wave code int(199.99 p), 0..199, as last taken; -1 before the first update.
    int32_t waveCode[kOscillators]{-1, -1, -1, -1, -1, -1};
    // The wave table bank slot the oscillator reads, 0..kWaveSlotCount-1: the wave code itself, and
    // for codes above 99 (which no menu entry stores) the empty slot 99, so such an oscillator reads
    // zeros. Set only when the wave code changes.
    int32_t waveSlot[kOscillators]{};
    uint8_t symmetryActive[kPwmOscCount]{}; // A and B: the symmetry warp is in use
    int32_t oscRenderKind[kOscillators]{};  // what the oscillator routine runs; see kRenderKindOff
};

// Each oscillator's shaper table, sampled from its 65-point shaper curve: a phase map for "PD" and
// a transfer curve for "WS". The table is rebuilt only when the curve differs from the values it was
// last built from, so the two start consistent: an all-zero curve builds an all-zero table.
struct ShaperTableSet
{
    int32_t shaperTables[kOscillators][kShaperTableSize]{}; // 0..kShaperTableMax
    float shaperCurveCache[kOscillators][kShaperPointCount]{};
};

// The sequencer's step data, step i = 0..31, read by the global control tick.
struct SequencerSteps
{
    float seqTune[kSeqStepCount]{};    // octaves, a whole number of semitones -36..+36
    float seqVolume[kSeqStepCount]{};  // 0..1
    float seqFilterA[kSeqStepCount]{}; // -1..1
    float seqFilterB[kSeqStepCount]{};
    uint8_t seqRest[kSeqStepCount]{};      // ends the running note; the previous step's values stay
    uint8_t seqNoteStart[kSeqStepCount]{}; // starts a new note; never set on a rest
    uint8_t seqSlide[kSeqStepCount]{};     // the tune is reached through the slide smoothing
};

struct EngineSettings
{
    ClockSettings clock;
    RoutingSettings routing;
    OscillatorSettings oscillators;
    ShaperTableSet shapers;
    SequencerSteps sequencerSteps;
};
