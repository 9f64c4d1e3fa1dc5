#pragma once
// The six oscillators of a voice, one output sample per call: oscillator A (renderOscA), oscillator B
// (renderOscB, the only one with both the symmetry warp and the FM modes) and oscillators C..F
// (renderOsc). Each reads a 4096-sample wave slot at a 23-bit phase (slot index = phase >> 11, no
// interpolation), optionally through phase distortion ("PD") or wave shaping ("WS") on its
// 4097-entry shaper table, with 1, 2 or 4 sub-steps per sample averaged through its level.
//
// The settings arrive as plain inputs (OscillatorInputs), filled by the plug-in from the engine
// settings, the modulation state, the envelope outputs and the pitch tick; the oscillators write only
// OscillatorState and the random state. Scalar path, one voice per call.

#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"
#include "voice/OscillatorState.h"
#include "voice/VoiceSynthState.h"

#include <cstdint>

constexpr int kShaperTableEntries = 4097; // entries 0..4096 of one shaper table, each 0..4096
constexpr uint32_t kPhaseMask = 0x7FFFFF; // 23-bit phase
constexpr int kPhaseToSlotShift = 11;     // phase >> 11 = wave slot index 0..4095
constexpr uint32_t kSlotIndexMask = 0xFFF;
constexpr float kOscEpsilon = 1e-15f; // added where the formulas name it, to keep out of denormals

// Render kinds shared by every oscillator; the wave kinds start at kOscKindFirstWave:
//   A:    3 + shaping + 3 x symmetry                  (3..8)
//   B:    3 + shaping + 3 x symmetry + 6 x mode       (3..20)
//   C..F: 3 + shaping + 3 x mode                      (3..11)
// shaping 0 none, 1 PD, 2 WS (PD before the read, WS after it); mode 0 "FM", 1 "Ring", 2 "Sync<A".
constexpr int32_t kOscKindOff = 0;
constexpr int32_t kOscKindWhiteNoise = 1;
constexpr int32_t kOscKindPinkNoise = 2;
constexpr int32_t kOscKindFirstWave = 3;

// What the oscillators read. Arrays indexed [oscillator] are shared by all voices; [oscillator][voice]
// arrays are lane-major rows. Every pointer must be set before a render call.
struct OscillatorInputs
{
    const float (*waveTables)[kWaveLength] = nullptr; // the bank: kWaveSlots slots
    const int32_t* waveSlot = nullptr;                // [osc] slot read, bounded here to 0..kWaveSlots-1
    const int32_t* renderKind = nullptr;              // [osc] kind as above; an unknown kind does nothing
    const int32_t* destination = nullptr;             // [osc] bus code 0..6; other codes reach no bus
    const int32_t (*shaperTables)[kShaperTableEntries] = nullptr; // [osc]
    const float* shapingAmount = nullptr;                         // [osc] PD/WS depth 0..1
    const int32_t (*phaseIncrement)[kLanes] = nullptr;            // [osc][voice] phase units per sub-step
    const float (*level)[kLanes] = nullptr;            // [osc][voice] gain, oversampling gain included
    const float (*feedbackAmount)[kLanes] = nullptr;   // [osc][voice] wave slots per unit of output
    const uint8_t (*feedbackActive)[kLanes] = nullptr; // [osc][voice] the start offset applies
    const float (*pdBreakpoint)[kLanes] = nullptr;     // [A, B][voice] slot-index units, 4095.99 s
    const float (*pdSlopeLow)[kLanes] = nullptr;       // [A, B][voice] 0.5 / s
    const float (*pdSlopeHigh)[kLanes] = nullptr;      // [A, B][voice] 0.5 / (1 - s)
    const float* wsDrive[kOscCount]{};                 // per oscillator a [voice] row, factor on WS input
    const float* params = nullptr; // "Over-Filter" and "Over-Filter Frq", read at every sub-step
    int32_t fmAlgorithm = 0;       // 0..31 the table's rows; any other code: A is the only carrier
    int32_t oversampleFactor = 1;  // sub-steps per sample: 1, 2 or 4
    int32_t oversampleShift = 0;   // log2 of the factor
    float globalFmAmount = 0;      // phase offset in wave slots per unit of FM input (4096 = one cycle)
    uint32_t sampleCounter = 0;    // the engine's sample count; schedules the pink-noise rows
};

// One sample of oscillator A of voice (0..15). A's phase advances by phaseIncrement << shift in every
// kind, also off and noise, so it keeps the clock that "Sync<A" follows. Kinds 1..8 write the output
// and add it to the voice's bus when A is a carrier. Draws from randomState in the noise kinds.
void renderOscA(const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState, int voice);

// One sample of oscillator B of voice with the unscaled FM input fmIn. Kind 0 (and any kind outside
// 0..20) changes nothing; the noise kinds leave the phase where it is.
void renderOscB(const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState, int voice,
                float fmIn);

// One sample of oscillator osc (2..5 for C..F; any other number does nothing) of voice with the
// unscaled FM input fmIn. Kinds 0..11; an unknown kind changes nothing.
void renderOsc(int osc, const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState, int voice,
               float fmIn);

// Pink noise: seven rows of 0..0.25 refreshed on a binary schedule of the sample counter, so row r
// changes about every 2^r samples. How many rows (from row 0 up) sample t refreshes, or
// kPinkNoiseFullRefresh when all seven take new values and the sum one more.
constexpr int kPinkNoiseFullRefresh = -1;
int pinkNoiseRowsDue(uint32_t t);

// How many values one voice's sample draws from the random generator with these inputs: one per
// white-noise oscillator and the due rows of each pink one (eight at a full refresh), counting
// B..F only when the algorithm code runs them. The same for every voice of a sample.
int oscillatorRandomDraws(const OscillatorInputs& in);

// True when any of the six oscillators is a noise kind, so that some sample may draw.
bool oscillatorsMayDraw(const OscillatorInputs& in);
