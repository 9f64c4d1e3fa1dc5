#pragma once
// Playback of the multi-point envelopes M-Env A-D: one step per 128-sample modulation update of a
// worked voice, for each M-Env that the modulation matrix uses. The step runs the M-Env's time at
// 8 x key factor x speed factor, limits its phase (time / length) to 1, loops it between the loop
// points while the key is held (and after the release while the release stage is off), and
// computes the curve through the points at that phase. What the M-Env publishes as its source
// value lags one update: the output takes the value of the update before.
//
// The tables (points, curves, length, loop) come from computeMultiEnvelopeTable (engine/Envelopes.h),
// rebuilt at note starts; a table change takes effect at the next update without a restart.
//
// Audio thread; nothing here allocates, locks or calls the system.

#include "engine/EnvelopeState.h"
#include "engine/MultiEnvelopeState.h"

#include <cstdint>

// Lengths below it (a synced "Off", or tables never built) make the M-Env a constant 1.
constexpr float kMultiEnvelopeShortestLength = 2.0f;
// Phase-time units per 128-sample update at speed factor 1.
constexpr float kMultiEnvelopeTimeStep = 8.0f;
// The computed value is limited to this range, and a value that is not a number becomes 0: the
// curve extrapolates past the last point and across a segment whose points share one time, where
// it can grow without bound, and one such value would reach every target of the M-Env.
constexpr float kMultiEnvelopeLowest = -1.0f;
constexpr float kMultiEnvelopeHighest = 2.0f;

// One playback step of M-Env e (0..3) of voice (0..kLanes-1); any other e or voice changes nothing.
// gate: 1 while the voice's key is held. speedFactor: the voice's "Multi-Env A Speed" ..
// "Multi-Env D Speed" destination value for e from the latest matrix evaluation (1 without
// modulation). Writes multiEnvelopeTime, multiEnvelopeOutput (the previous target) and
// multiEnvelopeTarget (the new value) of the voice's M-Env e. A length below 2 leaves the time
// alone and computes 1. A phase that is not a number restarts the M-Env at phase 0.
void advanceMultiEnvelope(MultiEnvelopeState& state, const MultiEnvelopeTables& tables, int voice, int e,
                          uint8_t gate, float speedFactor);
