#include "engine/EngineUpdate.h"

#include "dsp/Convert.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cmath>

// Conventions: arithmetic is single precision unless a comment names double; 2^x is pow(2, x) in
// double precision stored as a float; a value "above" a bound is strictly greater, while switches
// are on at 0.5 or above. Every float-to-int step goes through dsp::truncateToInt, and every one
// that indexes a table through dsp::boundedIndex.

namespace
{
constexpr int kFxTypeParamB = kFxTypeParamA + 1;
constexpr int kFilterADestParam = kFilterBase + kFilterDestOffset;                 // 47
constexpr int kFilterBDestParam = kFilterBase + kFilterStride + kFilterDestOffset; // 55

constexpr float kSwitchOn = 0.5f;            // status, keytrack, invert: on at 0.5 or above
constexpr float kShapingOffAmount = 0.0001f; // a shaping amount at or below it switches shaping off
constexpr float kSymmetryThreshold = 0.01f;  // PWM amount, or symmetry distance from 0.5
constexpr float kMaxOversampledRateHz = 80000.0f;
constexpr float kSeqTuneFactor = 72.99f; // tune lane: floor(72.99 p - 36) semitones
constexpr float kSeqTuneOffset = 36.0f;
constexpr float kDriftRateScale = 0.02685546875f; // 110 / 4096: the factor at a speed value of 0

// Shaper table sampling: 64 entries per segment between two curve points.
constexpr int kShaperSegmentShift = 6;
constexpr int kShaperSegmentMask = (1 << kShaperSegmentShift) - 1;
constexpr double kShaperSegmentLength = 1 << kShaperSegmentShift;
constexpr double kShaperScale = static_cast<double>(4095.99f); // 4095.989990234375
static_assert(((kShaperPointCount - 1) << kShaperSegmentShift) == kShaperTableSize - 1);

float powerOfTwo(float exponent)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
}

// The one-pole smoothing pair of "Seq Slide", "Seq Vol Smooth" and "Filter Smooth":
// coef = 2^(12 - 20 (1 - p)), 2^-8 at p = 0 up to 4096 at p = 1; gain = 1 / (coef + 1).
void smoothingPair(float p, float& coef, float& gain)
{
    coef = powerOfTwo(12.0f - 20.0f * (1.0f - p));
    gain = 1.0f / (coef + 1.0f);
}

// Swing s = 0..1 lengthens every other step: {1 + s/2, (1 + s/2) / (1 + s)}. A step taken with
// entry 0 lasts 1 / (1 + s/2) of a plain step, one with entry 1 (1 + s) / (1 + s/2); a pair lasts
// two plain steps.
void swingFactors(float s, float (&factors)[2])
{
    factors[0] = 1.0f + 0.5f * s;
    factors[1] = (1.0f + 0.5f * s) / (1.0f + s);
}

// Steps per 16-sample control tick at the tempo ratio int(8.99 p): tempo / 15 sixteenths per second.
float stepRate(float p, const EngineUpdateInputs& in)
{
    const float ratio = tempoRatioFactors[dsp::boundedIndex(p * kTempoRatioFactor, kTempoRatioCount)];
    return ratio * 16.0f * (in.tempo / 15.0f) * in.inverseSampleRate;
}

void updateClocks(ClockSettings& clock, const float* params, const EngineUpdateInputs& in)
{
    clock.arpRate = stepRate(params[kArpSpeedParam], in);
    clock.seqRate = stepRate(params[kSeqSpeedParam], in);
}

// "Oversampling": above 0.66 four sub-steps, above 0.33 two, else one; one at any setting when the
// sample rate is above 80 kHz.
void updateOversampling(RoutingSettings& routing, float p, float sampleRateHz)
{
    int32_t shift = 0;
    if (sampleRateHz <= kMaxOversampledRateHz)
        shift = p > 0.66f ? 2 : (p > 0.33f ? 1 : 0);
    routing.oversampleShift = shift;
    routing.oversampleFactor = 1 << shift;
    routing.oversampleGain = 1.0f / static_cast<float>(1 << shift);
}

void updateTypesAndCodes(RoutingSettings& routing, const float* params)
{
    // Type codes 17..19 (values from about 0.8504 on) become the last type, 16. The host texts decode
    // the same value with the same function, so the name shown is the type that runs.
    routing.fxType[0] = fxTypeFromValue(params[kFxTypeParamA]);
    routing.fxType[1] = fxTypeFromValue(params[kFxTypeParamB]);
    routing.fmAlgorithm = dsp::truncateToInt(params[kFmAlgorithmParam] * kFmAlgorithmFactor);
    routing.filterADestination = dsp::truncateToInt(params[kFilterADestParam] * kFilterDestinationFactor);
    routing.filterBDestination = dsp::truncateToInt(params[kFilterBDestParam] * kFilterDestinationFactor);
}

void updateSymmetryFlags(OscillatorSettings& osc, const float* params)
{
    for (int n = 0; n < kPwmOscCount; ++n)
    {
        const bool pwm = params[kOscPwmAmountBase + n] > kSymmetryThreshold;
        const bool warped = std::fabs(params[kOscSymmetryBase + n] - 0.5f) > kSymmetryThreshold;
        osc.symmetryActive[n] = (pwm || warped) ? 1 : 0;
    }
}

// The route flags that each oscillator destination code 0..6 sets; codes 7..9 set none.
struct RouteFlags
{
    bool dry, filterA, filterB, fxA, fxB;
};
constexpr RouteFlags kDestinationRoutes[kOscDestinationCount] = {
    {true, false, false, false, false}, // "Dry"
    {false, true, false, false, false}, // "Filter A"
    {false, false, true, false, false}, // "Filter B"
    {false, true, true, false, false},  // "Filt A+B"
    {false, false, false, true, false}, // "FX A"
    {false, false, false, false, true}, // "FX B"
    {false, false, false, true, true},  // "FX A+B"
};

void addRoute(RoutingSettings& routing, int32_t destination)
{
    if (destination < 0 || destination >= kOscDestinationCount)
        return;
    const RouteFlags& route = kDestinationRoutes[destination];
    if (route.dry)
        routing.dryInUse = 1;
    if (route.filterA)
        routing.filterAInUse = routing.filterAActive = 1;
    if (route.filterB)
        routing.filterBInUse = routing.filterBActive = 1;
    if (route.fxA)
        routing.fxAInUse = 1;
    if (route.fxB)
        routing.fxBInUse = 1;
}

// The settings of oscillator n while its status is on.
void updateEnabledOscillator(EngineSettings& settings, const EngineUpdateInputs& in, int n)
{
    const float* params = in.params;
    OscillatorSettings& osc = settings.oscillators;
    osc.oscEnabled[n] = 1;
    osc.oscMode[n] = dsp::boundedIndex(params[kOscModeBase + n] * kThreeChoiceFactor, 3);
    osc.oscDestination[n] = dsp::truncateToInt(params[kOscDestinationBase + n] * kOscDestinationFactor);
    addRoute(settings.routing, osc.oscDestination[n]);
    osc.oscRatio[n] =
        oscRatioTable[dsp::boundedIndex(params[kOscRatioBase + n] * kOscRatioFactor, kOscRatioCount)];
    // The shaping amount is the one the latest modulation tick left, so a modulation that raises it
    // from 0 switches shaping on from the next update after that tick.
    if (in.shapingAmount[n] <= kShapingOffAmount)
        osc.shapingKind[n] = kShapingNone;
    else
        osc.shapingKind[n] =
            params[kOscShapingModeBase + n] < kSwitchOn ? kShapingPhaseDistortion : kShapingWaveShaping;
    osc.oscKeytrack[n] = params[kOscKeytrackBase + n] >= kSwitchOn ? 1 : 0;
    osc.oscInvert[n] = params[kOscInvertBase + n] >= kSwitchOn ? 1 : 0;
    const int32_t code = dsp::truncateToInt(params[kOscWaveBase + n] * kWaveCodeFactor);
    if (code != osc.waveCode[n])
        osc.waveSlot[n] = dsp::boundedIndex(code, kWaveSlotCount);
    osc.waveCode[n] = code;
}

void updateOscillatorSwitches(EngineSettings& settings, const EngineUpdateInputs& in,
                              EngineUpdateHooks& hooks)
{
    for (int n = 0; n < kOscillators; ++n)
    {
        if (in.params[kOscStatusBase + n] >= kSwitchOn)
        {
            updateEnabledOscillator(settings, in, n);
        }
        else
        {
            settings.oscillators.oscEnabled[n] = 0;
            hooks.clearOscillatorOutput(n);
        }
    }
}

// Entry i = trunc(4095.99 c[j] + 64 f (c[j+1] - c[j]) + 0.5) with j = i >> 6 and f = i & 63, the last
// entry trunc(4095.99 c[64] + 0.5), formed in double precision from the float curve values. Within a
// segment the value moves by 64 (c[j+1] - c[j]) per entry while its start is scaled by 4095.99, so
// the last entry of a segment is not quite the next one's start. Curve values in 0..1 give entries in
// 0..4096; the bound keeps that for any other value.
void buildShaperTable(const float (&c)[kShaperPointCount], int32_t (&table)[kShaperTableSize])
{
    for (int i = 0; i < kShaperTableSize - 1; ++i)
    {
        const int j = i >> kShaperSegmentShift;
        const double f = static_cast<double>(i & kShaperSegmentMask);
        const double start = static_cast<double>(c[j]);
        const double rise = static_cast<double>(c[j + 1]) - start;
        table[i] = dsp::boundedIndex(start * kShaperScale + f * kShaperSegmentLength * rise + 0.5,
                                     kShaperTableMax + 1);
    }
    table[kShaperTableSize - 1] = dsp::boundedIndex(
        static_cast<double>(c[kShaperPointCount - 1]) * kShaperScale + 0.5, kShaperTableMax + 1);
}

void updateShaperTables(ShaperTableSet& shapers, const uint8_t* oscEnabled, const float* params)
{
    for (int n = 0; n < kOscillators; ++n)
    {
        if (!oscEnabled[n])
            continue;
        const float* curve = params + kOscShaperBase + kShaperPointCount * n;
        float(&cache)[kShaperPointCount] = shapers.shaperCurveCache[n];
        bool changed = false;
        for (int k = 0; k < kShaperPointCount; ++k)
        {
            if (curve[k] != cache[k])
                changed = true;
            cache[k] = curve[k];
        }
        if (changed)
            buildShaperTable(cache, shapers.shaperTables[n]);
    }
}

void updateSmoothingSwingDrift(EngineSettings& settings, const EngineUpdateInputs& in)
{
    const float* params = in.params;
    ClockSettings& clock = settings.clock;
    RoutingSettings& routing = settings.routing;
    smoothingPair(params[kSeqSlideParam], clock.seqSlideCoef, clock.seqSlideGain);
    smoothingPair(params[kSeqVolSmoothParam], clock.seqSmoothCoef, clock.seqSmoothGain);
    swingFactors(params[kSeqSwingParam], clock.seqStepFactors);
    swingFactors(params[kArpSwingParam], clock.arpStepFactors);
    smoothingPair(params[kFilterSmoothParam], routing.filterSmoothCoef, routing.filterSmoothGain);
    routing.precisionMaxRate =
        powerOfTwo(10.0f * params[kPrecMaxSpeedParam]) * kDriftRateScale * in.inverseSampleRate;
    routing.precisionMinRate =
        powerOfTwo(10.0f * params[kPrecMinSpeedParam]) * kDriftRateScale * in.inverseSampleRate;
}

void updateSequencerSteps(SequencerSteps& steps, const float* params)
{
    for (int i = 0; i < kSeqStepCount; ++i)
    {
        // floor toward minus infinity: -0.5 semitones becomes -1.
        const double semitones =
            std::floor(static_cast<double>(params[kSeqTuneLaneBase + i] * kSeqTuneFactor - kSeqTuneOffset));
        steps.seqTune[i] = static_cast<float>(semitones) / 12.0f;
        steps.seqVolume[i] = params[kSeqVolumeLaneBase + i];
        steps.seqFilterA[i] = 2.0f * params[kSeqFilterALaneBase + i] - 1.0f;
        steps.seqFilterB[i] = 2.0f * params[kSeqFilterBLaneBase + i] - 1.0f;
        steps.seqRest[i] = params[kSeqRestLaneBase + i] > 0.5f ? 1 : 0;
        steps.seqSlide[i] = params[kSeqSlideLaneBase + i] > 0.5f ? 1 : 0;
        steps.seqNoteStart[i] = (params[kSeqRetriggerLaneBase + i] > 0.5f && !steps.seqRest[i]) ? 1 : 0;
    }
}

void updateRenderKinds(OscillatorSettings& osc)
{
    for (int n = 0; n < kOscillators; ++n)
    {
        int32_t kind;
        if (!osc.oscEnabled[n])
            kind = kRenderKindOff;
        else if (osc.waveCode[n] == kWhiteNoiseWaveCode)
            kind = kRenderKindWhiteNoise;
        else if (osc.waveCode[n] == kPinkNoiseWaveCode)
            kind = kRenderKindPinkNoise;
        else if (n == 0)
            kind = kRenderKindFirstWave + osc.shapingKind[0] + 3 * osc.symmetryActive[0];
        else if (n == 1)
            kind = kRenderKindFirstWave + osc.shapingKind[1] + 3 * osc.symmetryActive[1] + 6 * osc.oscMode[1];
        else
            kind = kRenderKindFirstWave + osc.shapingKind[n] + 3 * osc.oscMode[n];
        osc.oscRenderKind[n] = kind;
    }
}
} // namespace

void updateEngineFromParameters(EngineSettings& settings, const EngineUpdateInputs& in,
                                EngineUpdateHooks& hooks)
{
    const float* params = in.params;
    RoutingSettings& routing = settings.routing;

    updateClocks(settings.clock, params, in);
    updateOversampling(routing, params[kOversamplingParam], in.sampleRateHz);
    hooks.updateEqCoefficients();
    for (int e = 0; e < kMenvCount; ++e)
        if (in.mEnvInUse[e])
            hooks.buildMultiEnvelopeTable(e, in);
    updateTypesAndCodes(routing, params);
    updateSymmetryFlags(settings.oscillators, params);

    // Serial filter mode runs both filters; the oscillator switches add the routed ones.
    const uint8_t serial = params[kFilterModeParam] > 0.5f ? 1 : 0;
    routing.filterAActive = routing.filterBActive = serial;
    routing.dryInUse = routing.filterAInUse = routing.filterBInUse = routing.fxAInUse = routing.fxBInUse = 0;
    updateOscillatorSwitches(settings, in, hooks);

    updateShaperTables(settings.shapers, settings.oscillators.oscEnabled, params);
    updateSmoothingSwingDrift(settings, in);
    hooks.updateLfoFades(in);
    hooks.updateFxCoefficients();
    hooks.updateEnvelopeSettings(in);
    updateSequencerSteps(settings.sequencerSteps, params);
    updateRenderKinds(settings.oscillators);
}
