#pragma once
// Arithmetic the effect types share: the anti-denormal bias, the one delay clamp of every ring read,
// the one-pole coefficient limit, the feedback limit, and the tempo-synced lengths and LFO increments.

#include "dsp/Convert.h"
#include "params/OptionLists.h"

#include <cmath>
#include <cstdint>

// The single-precision float nearest to 1e-15, added where each type's recurrence names it so that
// decaying signals and filter states stay out of the denormal range.
constexpr float kFxBias = 1e-15f;

// The limit of a fed-back value in the loops that can reach a loop gain of 1.
constexpr float kFeedbackLimit = 10.0f;

// The FX LFO: a 24-bit phase whose top 13 bits index the 8192-entry sine tables.
constexpr uint32_t kLfoPhaseMask = 0xFFFFFF;
constexpr int kLfoTableShift = 11;

inline float clampFeedback(float x)
{
    return x < -kFeedbackLimit ? -kFeedbackLimit : (x > kFeedbackLimit ? kFeedbackLimit : x);
}

// A whole-sample delay for a ring of ring entries whose reads come before this sample's write:
// 1 .. ring - 1. A delay below one sample reads the newest sample, one of ring or more the oldest
// entry still in the ring, so no read returns an entry from before the ring's last turn.
constexpr int32_t clampDelay(int64_t length, int32_t ring)
{
    return length < 1 ? 1 : (length > ring - 1 ? ring - 1 : static_cast<int32_t>(length));
}

// The same for a fractional delay read between whole delays i and i + 1: 1 .. ring - 2, so both
// neighbours lie inside the ring. A NaN reads the newest sample.
constexpr float clampDelay(float length, int32_t ring)
{
    const float longest = static_cast<float>(ring - 2);
    return !(length >= 1.0f) ? 1.0f : (length > longest ? longest : length);
}

// A one-pole coefficient c of y = y (1 - c) + x c: values of 2 or more (which the cutoff formulas give
// at sample rates of 20480 Hz and below) would make the filter unstable and are limited to 1;
// anything below 2 is kept.
constexpr float onePoleCoefficient(float c)
{
    return c >= 2.0f ? 1.0f : c;
}

// 2^x in double, stored as a float.
inline float powerOfTwo(double x)
{
    return static_cast<float>(std::pow(2.0, x));
}

// The one-pole cutoff of the tone filters: 2^(11 v) x 20 x inverseSampleRate, limited as above.
inline float toneCutoff(float v, float inverseSampleRate)
{
    return onePoleCoefficient(powerOfTwo(11.0 * static_cast<double>(v)) * 20.0f * inverseSampleRate);
}

// Whole notes of the tempo-synced delay value v: entry int(14.99 v) of the note value list.
inline float noteValue(float v)
{
    return noteValueLengths[optionIndex(v, kNoteValueFactor, kNoteValueCount)];
}

// Whole notes of the synced speed value v: entry int(30.99 v) of the reversed sync division list.
inline float syncDivision(float v)
{
    return syncDivisionLengths[optionIndex(v, kSyncDivisionFactor, kSyncDivisionCount)];
}

// The synced LFO increment trunc(numerator / (v x periods x rateOverTempo + 1) + 0.5), the quotient
// in float and the rounding in double, as an unsigned phase step (phases wrap modulo 2^24).
inline uint32_t syncedIncrement(float numerator, float wholeNotes, float periods, float rateOverTempo)
{
    const float q = numerator / (wholeNotes * periods * rateOverTempo + 1.0f);
    return static_cast<uint32_t>(dsp::truncateTo<int64_t>(static_cast<double>(q) + 0.5));
}

// A free-running LFO increment trunc(2^(10 v) x scale x inverseSampleRate + 0.5), the power as a
// float and the rest in double.
inline uint32_t freeIncrement(float v, double scale, float inverseSampleRate)
{
    const double p = powerOfTwo(10.0 * static_cast<double>(v));
    return static_cast<uint32_t>(dsp::truncateTo<int64_t>(p * scale * inverseSampleRate + 0.5));
}
