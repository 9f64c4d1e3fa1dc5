#pragma once
// The LFOs: ten per voice, each index with one job (0 PWM A, 1 PWM B, 2 Filter A, 3 Filter B,
// 4 Tremolo, 5 Vibrato, 6-9 Free A-D, the modulation sources "Free LFO A".."Free LFO D") and one set
// of parameters shared by all voices. The work is split by rate:
// - setupLfos, every 1024 samples (right before the effect coefficients): rate, shape, symmetry and
//   smoothing of each index from the parameters and the tempo;
// - the fade-in and fade-out lengths come from the engine update at every note start
//   (computeLfoFades, engine/Envelopes.h), read here as LfoFadeSettings;
// - tickVoiceLfos, every 128 samples of a worked voice inside its modulation update, and once more
//   at each note the sequencer or the arpeggiator starts: the voice's destination values into its
//   LFO state, the amounts, one tickLfo of each of the ten LFOs, the Free LFO sources;
// - advanceGlobalLfoPhases, every 128 samples (the global modulation step, after the global matrix):
//   the phase shared by all voices, followed by an LFO whose "LFO Reset Mode" is "Free" or "Mono".
//
// Each tick shapes a value 0..1 from the phase, scales it by a depth and smooths two outputs: a
// unipolar one that rests at 1 and a bipolar one that rests at 0.
//
// Runs on the audio thread; nothing here allocates, locks or waits. The random draws of "LFO
// Humanize" and "S&H" go through LfoHooks, so they come from the engine's one generator in the
// order of the ticks.

#include "engine/EnvelopeState.h"
#include "engine/GlobalControlState.h"
#include "engine/LfoState.h"

#include <cstdint>

// What the LFO ticks ask of the rest of the engine, at control rate.
class LfoHooks
{
  public:
    virtual ~LfoHooks() = default;

    // One draw of the engine's pseudo-random generator: its 15-bit value 0..0x7FFF (higher bits are
    // masked off), used as draw / 32767. Called at most twice per tickLfo: first for the new
    // humanize offset at a wrap of the voice's own phase, then for the new "S&H" value at any wrap.
    virtual int drawRandom() = 0;
};

// What the ticks read besides the LFO state. Every pointer must be valid.
struct LfoInputs
{
    const float* params = nullptr;          // all kNumParams parameter values, 0..1
    const LfoSettings* settings = nullptr;  // from setupLfos
    const LfoFadeSettings* fades = nullptr; // from the engine update
    // The shared phase path, one entry per LFO index: ModulationState::globalLfoPhase (0..1) and
    // globalLfoWrapped (1 when the latest advance wrapped), and the depth of that path that the
    // global modulation step writes (1 for LFOs 0-5, the summed "LFO Amount" for 6-9, not limited).
    const float* globalLfoPhase = nullptr;
    const uint8_t* globalLfoWrapped = nullptr;
    const float* globalLfoDepth = nullptr;
    // kMaxVoices destination rows of the modulation matrix, indexed by destination code; tickVoiceLfos
    // reads the voice's row after the matrix has evaluated it.
    const float (*voiceDestinations)[kModRowSize] = nullptr;
};

// The LFO set-up: for each index k, rate, shape, symmetry (with its two half scales) and smoothing
// from "LFO Speed", "LFO Sync", "Global LFO Speed", the shape selector, "LFO Symmetry" and "LFO
// Smooth". A free LFO steps 2^(10 x) x 1.71875 / sampleRate per tick (0.0134 Hz .. 13.75 Hz); a
// synced one 4 / (L x 15 x rateOverTempo + 1), L whole notes from lfoPeriodTable, one cycle in
// 480 x L x rateOverTempo + 32 samples. x is "LFO Speed" + 2 "Global LFO Speed" - 1 limited to 0..1.
// "LFO Speed" below 0.001 gives rate 0. inverseSampleRate is 1 / sampleRateHz, rateOverTempo
// sampleRateHz / tempo (BPM); a rate that comes out not finite from them is 0 as well.
void setupLfos(LfoSettings& settings, const float* params, float inverseSampleRate, float rateOverTempo);

// One tick of LFO k (0..9) of voice (0..15); other values change nothing. While the rate is 0 the
// outputs rest (unipolarOut 1, bipolarOut 0) and nothing else moves. With "LFO Reset Mode" at 0.333
// or above the LFO reads the shared phase, its wrap flag and the shared depth, and its elapsed,
// phase and humanize stay; below, it advances its own phase by keySpeed x rate x (humanize + 1) x
// speedMod, its depth is the fade (from elapsed and the fades) times depthMod, and a wrap draws a new
// humanize offset. A wrap on either path draws a new "S&H" value while that shape is chosen. Expects
// state.amount[k] and the voice's speedMod, amountMod and depthMod to be current (tickVoiceLfos
// sees to it). A phase that a non-finite speed factor would make NaN starts again at 0.
void tickLfo(LfoState& state, const LfoInputs& in, LfoHooks& hooks, int voice, int k);

// The common LFO step of a voice (0..15; any other value changes nothing), run right after the
// matrix has filled the voice's destination row: speedMod of the ten LFOs from "PWM A Speed", "PWM B
// Speed", "Filt A LFO Speed", "Filt B LFO Speed", "Tremelo Speed", "Vibrato Speed" and "Free A LFO
// Speed".."Free D LFO Speed"; amountMod of LFOs 2-5 from "Filt A LFO Amt", "Filt B LFO Amt",
// "Tremelo Amt" and "Vibrato Amt" (0, 1 and 6-9 keep the note start's 0); depthMod 1 for LFOs 0-5
// and "Free A LFO Amt".."Free D LFO Amt" for 6-9. Then for k = 0..9 in order amount[k] =
// "LFO Amount" - 1 + 2 "Global LFO Amount" + amountMod limited to 0..1, and tickLfo. Last, the Free
// LFOs' outputs into the voice's sources 5-8: unipolarOut into rows.exp, bipolarOut into rows.lin.
void tickVoiceLfos(LfoState& state, const LfoInputs& in, ModSourceRows rows, LfoHooks& hooks, int voice);

// The global modulation step's phase advance: for each index, globalLfoPhase += rate; a result above
// 1 (strictly) keeps only its fraction and sets globalLfoWrapped, anything else clears the flag, so
// a phase of exactly 1 wraps one step later. An LFO whose rate is 0 keeps its phase. Both arrays
// hold kLfoCount entries.
void advanceGlobalLfoPhases(float* globalLfoPhase, uint8_t* globalLfoWrapped, const LfoSettings& settings);
