#include "engine/MultiEnvelopes.h"

#include "params/ParameterIndices.h"

#include <cmath>

// Arithmetic is single precision; the curve's power is taken in double and stored as a float.

namespace
{
constexpr float kSegmentGuard = 0.00001f; // keeps the divisor of a zero-length segment above 0
constexpr float kDenormalGuard = 1e-15f;
constexpr int32_t kLastSegment = kMultiEnvPointCount - 2; // segment k runs from point k to point k + 1

// The phase after the time's advance: time / length, limited to at most 1; not a number gives 0.
float limitedPhase(float time, float length)
{
    const float phase = time / length;
    if (phase > 1.0f)
        return 1.0f;
    return phase == phase ? phase : 0.0f;
}

// frac^exponent in double, stored as a float; 0 for a fraction below 0 (or not a number).
float shaped(float frac, float exponent)
{
    if (!(frac >= 0.0f))
        return 0.0f;
    return static_cast<float>(std::pow(static_cast<double>(frac), static_cast<double>(exponent)));
}

// The curve of M-Env e at phase: the segment is the last one whose start point lies strictly before
// the phase (segment 0 when none does); within it the fraction (phase - start) / (|duration| +
// 0.00001), not limited (it extrapolates past the segment's end), shapes the step between its two
// levels by the segment's exponent. A fraction below 0 gives the start level.
float curveValue(const MultiEnvelopeTables& t, int e, float phase)
{
    const float* time = t.mEnvPointTime[e];
    const float* level = t.mEnvPointLevel[e];
    int32_t segments = t.mEnvSegmentCount[e];
    segments = segments < 0 ? 0 : (segments > kLastSegment + 1 ? kLastSegment + 1 : segments);
    int32_t s = 0;
    for (int32_t k = 0; k < segments; ++k)
        if (phase > time[k])
            s = k;
    const float frac = (phase - time[s]) / (std::fabs(time[s + 1] - time[s]) + kSegmentGuard);
    return (level[s] + kDenormalGuard) + (level[s + 1] - level[s]) * shaped(frac, t.mEnvCurve[e][s]);
}

// The published range: -1..2, not a number as 0.
float boundedValue(float value)
{
    if (value != value)
        return 0.0f;
    return value < kMultiEnvelopeLowest ? kMultiEnvelopeLowest
                                        : (value > kMultiEnvelopeHighest ? kMultiEnvelopeHighest : value);
}
} // namespace

void advanceMultiEnvelope(MultiEnvelopeState& st, const MultiEnvelopeTables& t, int v, int e, uint8_t gate,
                          float speedFactor)
{
    if (v < 0 || v >= kLanes || e < 0 || e >= kMenvCount)
        return;
    const float length = t.mEnvLength[e];
    float value = 1.0f;
    // A length that is not a number counts as short.
    if (length >= kMultiEnvelopeShortestLength)
    {
        const float time = st.multiEnvelopeTime[e][v] +
                           kMultiEnvelopeTimeStep * st.multiEnvelopeKeySpeed[e][v] * speedFactor;
        float phase = limitedPhase(time, length);
        // One wrap per update: an overshoot beyond the loop does not wrap twice. After the release the
        // loop goes on unless the release stage lets the phase run on to the end.
        const float loopEnd = t.mEnvLoopEnd[e];
        if (phase >= loopEnd && (gate != 0 || t.mEnvReleaseStage[e] == 0))
            phase = phase - loopEnd + t.mEnvLoopStart[e];
        st.multiEnvelopeTime[e][v] = length * phase;
        value = boundedValue(curveValue(t, e, phase));
    }
    st.multiEnvelopeOutput[e][v] = st.multiEnvelopeTarget[e][v];
    st.multiEnvelopeTarget[e][v] = value;
}
