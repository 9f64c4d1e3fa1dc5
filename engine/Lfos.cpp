#include "engine/Lfos.h"

#include "dsp/Convert.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string_view>

static_assert(std::size(kLfoShapeTexts) == kLfoShapeCount, "one shape per selector entry");

namespace
{
// The destination codes of the matrix that each LFO takes over from the voice's row: its speed
// factor, its amount offset and its depth factor; 0 where the LFO has none.
struct LfoDestinationCodes
{
    int speed;
    int amount;
    int depth;
};
constexpr int kNone = 0;
constexpr LfoDestinationCodes kDestinations[kLfoCount] = {
    {20, kNone, kNone}, {31, kNone, kNone}, {68, 67, kNone}, {76, 75, kNone}, {4, 5, kNone},
    {6, 7, kNone},      {81, kNone, 85},    {82, kNone, 86}, {83, kNone, 87}, {84, kNone, 88},
};
constexpr int kFreeLfoCount = kLfoCount - kLfoSlotFreeA;
// The source code of "Free LFO A" in the voices' source rows; B, C and D follow it.
constexpr int kFreeLfoSourceFirst = 5;

constexpr bool destinationIs(int code, std::string_view name)
{
    return std::string_view(kModDestinationTexts[code]) == name;
}
static_assert(destinationIs(kDestinations[kLfoSlotPwmA].speed, "PWM A Speed") &&
                  destinationIs(kDestinations[kLfoSlotPwmA + 1].speed, "PWM B Speed") &&
                  destinationIs(kDestinations[kLfoSlotFilterA].speed, "Filt A LFO Speed") &&
                  destinationIs(kDestinations[kLfoSlotFilterA].amount, "Filt A LFO Amt") &&
                  destinationIs(kDestinations[kLfoSlotFilterB].speed, "Filt B LFO Speed") &&
                  destinationIs(kDestinations[kLfoSlotFilterB].amount, "Filt B LFO Amt") &&
                  destinationIs(kDestinations[kLfoSlotTremolo].speed, "Tremelo Speed") &&
                  destinationIs(kDestinations[kLfoSlotTremolo].amount, "Tremelo Amt") &&
                  destinationIs(kDestinations[kLfoSlotVibrato].speed, "Vibrato Speed") &&
                  destinationIs(kDestinations[kLfoSlotVibrato].amount, "Vibrato Amt") &&
                  destinationIs(kDestinations[kLfoSlotFreeA].speed, "Free A LFO Speed") &&
                  destinationIs(kDestinations[kLfoSlotFreeA].depth, "Free A LFO Amt") &&
                  destinationIs(kDestinations[kLfoCount - 1].speed, "Free D LFO Speed") &&
                  destinationIs(kDestinations[kLfoCount - 1].depth, "Free D LFO Amt"),
              "the codes name the destinations the LFOs read");
static_assert(std::string_view(kModSourceTexts[kFreeLfoSourceFirst]) == "Free LFO A" &&
                  std::string_view(kModSourceTexts[kFreeLfoSourceFirst + kFreeLfoCount - 1]) == "Free LFO D",
              "the Free LFOs are sources 5-8");

constexpr float kOffBelow = 0.001f;        // "LFO Speed" below this switches the LFO off
constexpr float kSharedPhaseFrom = 0.333f; // "LFO Reset Mode" from here on follows the shared phase
constexpr float kSyncedFrom = 0.5f;        // "LFO Sync" on
constexpr float kSamplesPerTick = 128.0f;  // the voice's modulation update period
constexpr float kFreeRateScale = 1.71875f; // free rate 2^(10 x) x 1.71875 / sampleRate per tick
constexpr float kSymmetrySpan = 0.998f;    // symmetry = 0.998 v + 0.001
constexpr float kSymmetryMin = 0.001f;
constexpr float kRandomScale = 32767.0f; // a draw used as 0..1
constexpr int kRandomMask = 0x7FFF;

// 2^x in double precision, stored as a float.
float powerOfTwo(float exponent)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
}

// v limited to 0..1; a NaN gives 0.
float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// The fraction of a phase that has moved on from 0..1. Exact for finite values at or above 0, and
// below 1 for them; a non-finite phase gives 0 instead of staying NaN for good.
float fraction(float p)
{
    const float f = p - std::floor(p);
    return f >= 0.0f && f < 1.0f ? f : 0.0f;
}

float randomUnit(LfoHooks& hooks)
{
    return static_cast<float>(hooks.drawRandom() & kRandomMask) / kRandomScale;
}

// The shaped value 0..1 at warped position x (0..1, the cycle's midpoint at 0.5).
float shapeValue(int32_t shape, float x, bool wrapped, float& heldValue, LfoHooks& hooks)
{
    switch (static_cast<LfoShape>(shape))
    {
    case LfoShape::Sine:
        return static_cast<float>(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * static_cast<double>(x)));
    case LfoShape::Triangle:
        return std::fabs(1.0f - 2.0f * x);
    case LfoShape::SawUp:
        return x;
    case LfoShape::SawDown:
        return 1.0f - x;
    case LfoShape::Square:
        return x >= 0.5f ? 1.0f : 0.0f;
    case LfoShape::SampleAndHold:
        if (wrapped)
            heldValue = randomUnit(hooks);
        return heldValue;
    }
    return 0.0f;
}

// The fade of the voice's own phase path at elapsed samples: rising over the attack, then falling
// by lfoDecayRate per sample, limited to 0..1.
float fade(const LfoFadeSettings& fades, int k, float elapsed)
{
    if (elapsed == 0.0f)
        return 0.0f;
    const float attackTime = fades.lfoAttackLength[k];
    const float f = elapsed < attackTime ? elapsed * fades.lfoAttackRate[k]
                                         : 1.0f - (elapsed - attackTime) * fades.lfoDecayRate[k];
    return clamp01(f);
}
} // namespace

void setupLfos(LfoSettings& s, const float* params, float inverseSampleRate, float rateOverTempo)
{
    const float globalSpeed = 2.0f * params[kGlobalLfoSpeedParam] - 1.0f;
    for (int k = 0; k < kLfoCount; ++k)
    {
        const float symmetry = kSymmetrySpan * params[kLfoSymmetryBase + k] + kSymmetryMin;
        s.symmetry[k] = symmetry;
        s.firstHalfScale[k] = 1.0f / symmetry;
        s.secondHalfScale[k] = 1.0f / (1.0f - symmetry);
        s.shape[k] = dsp::boundedIndex(params[kLfoShapeBase + k] * kLfoShapeFactor, kLfoShapeCount);

        const float speed = params[kLfoSpeedBase + k];
        const float x = clamp01(speed + globalSpeed);
        float r;
        if (params[kLfoSyncBase + k] >= kSyncedFrom)
        {
            const float wholeNotes =
                lfoPeriodTable[dsp::boundedIndex(x * kSyncDivisionFactor, kSyncDivisionCount)];
            r = 4.0f / (wholeNotes * 15.0f * rateOverTempo + 1.0f);
        }
        else
        {
            r = powerOfTwo(10.0f * x) * kFreeRateScale * inverseSampleRate;
        }
        s.rate[k] = speed >= kOffBelow && std::isfinite(r) ? r : 0.0f;

        const float smoothing = powerOfTwo(12.0f - 20.0f * (1.0f - params[kLfoSmoothBase + k]));
        s.smoothing[k] = smoothing;
        s.smoothingNorm[k] = 1.0f / (smoothing + 1.0f);
    }
}

namespace
{
// tickLfo of a voice and an LFO in range, inlined into the ticks of a voice's ten LFOs.
inline void tickLfoInRange(LfoState& st, const LfoInputs& in, LfoHooks& hooks, int v, int k)
{
    const LfoSettings& s = *in.settings;
    const float rate = s.rate[k];
    if (rate == 0.0f)
    {
        st.unipolarOut[k][v] = 1.0f;
        st.bipolarOut[k][v] = 0.0f;
        return;
    }

    const float* p = in.params;
    float ph;
    float depth;
    bool wrapped;
    if (p[kLfoResetModeBase + k] >= kSharedPhaseFrom)
    {
        ph = in.globalLfoPhase[k];
        wrapped = in.globalLfoWrapped[k] != 0;
        depth = in.globalLfoDepth[k];
    }
    else
    {
        const float elapsed = st.elapsed[k][v] + kSamplesPerTick;
        st.elapsed[k][v] = elapsed;
        const float next =
            st.phase[k][v] + st.keySpeed[k][v] * rate * (st.humanize[k][v] + 1.0f) * st.speedMod[k][v];
        const float f = fade(*in.fades, k, elapsed);
        st.phase[k][v] = fraction(next);
        wrapped = next > 1.0f;
        if (wrapped)
            st.humanize[k][v] = randomUnit(hooks) * p[kLfoHumanizeBase + k];
        ph = st.phase[k][v];
        depth = f * st.depthMod[k][v];
    }

    const float symmetry = s.symmetry[k];
    const float x = ph >= symmetry ? (ph - symmetry) * 0.5f * s.secondHalfScale[k] + 0.5f
                                   : ph * 0.5f * s.firstHalfScale[k];
    const float y = shapeValue(s.shape[k], x, wrapped, st.heldValue[k][v], hooks);

    const float bipolar = (y - 0.5f) * 2.0f * depth;
    const float value = (1.0f - depth) + depth * y;
    st.bipolar[k][v] = bipolar;
    st.value[k][v] = value;
    const float smoothing = s.smoothing[k];
    const float norm = s.smoothingNorm[k];
    st.unipolarOut[k][v] = (value + smoothing * st.unipolarOut[k][v]) * norm;
    st.bipolarOut[k][v] = (bipolar + smoothing * st.bipolarOut[k][v]) * norm;
}
} // namespace

void tickLfo(LfoState& st, const LfoInputs& in, LfoHooks& hooks, int v, int k)
{
    if (v < 0 || v >= kMaxVoices || k < 0 || k >= kLfoCount)
        return;
    tickLfoInRange(st, in, hooks, v, k);
}

void tickVoiceLfos(LfoState& st, const LfoInputs& in, ModSourceRows rows, LfoHooks& hooks, int v)
{
    if (v < 0 || v >= kMaxVoices)
        return;
    const float* destinations = in.voiceDestinations[v];
    for (int k = 0; k < kLfoCount; ++k)
    {
        const LfoDestinationCodes& codes = kDestinations[k];
        st.speedMod[k][v] = destinations[codes.speed];
        if (codes.amount != kNone)
            st.amountMod[k][v] = destinations[codes.amount];
        st.depthMod[k][v] = codes.depth != kNone ? destinations[codes.depth] : 1.0f;
    }

    const float* p = in.params;
    const float globalAmount = 2.0f * p[kGlobalLfoAmountParam];
    for (int k = 0; k < kLfoCount; ++k)
    {
        st.amount[k] = clamp01(p[kLfoAmountBase + k] - 1.0f + globalAmount + st.amountMod[k][v]);
        tickLfoInRange(st, in, hooks, v, k);
    }

    for (int j = 0; j < kFreeLfoCount; ++j)
    {
        rows.exp[v][kFreeLfoSourceFirst + j] = st.unipolarOut[kLfoSlotFreeA + j][v];
        rows.lin[v][kFreeLfoSourceFirst + j] = st.bipolarOut[kLfoSlotFreeA + j][v];
    }
}

void advanceGlobalLfoPhases(float* phase, uint8_t* wrapped, const LfoSettings& s)
{
    for (int k = 0; k < kLfoCount; ++k)
    {
        const float next = phase[k] + s.rate[k];
        if (next > 1.0f)
        {
            wrapped[k] = 1;
            phase[k] = fraction(next);
        }
        else
        {
            wrapped[k] = 0;
            phase[k] = next;
        }
    }
}
