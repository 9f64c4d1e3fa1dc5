#include "engine/VoiceModulation.h"

#include "params/FmAlgorithms.h"
#include "params/ModMatrixCodes.h"
#include "params/ParameterIndices.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The pitch drift's depth at "Osc A Precision" 0: a tenth of a semitone either way.
constexpr float kDriftDepthSemitones = 0.1f;
constexpr int kRandomMask = 0x7FFF;
constexpr float kRandomScale = 32767.0f; // a draw used as 0..1

// The pan smoothers settle at twice the pan position: s = 0.05 x + 0.975 s + 1e-15 per update, so
// the gains move 2.5 % of the way to their targets at each update of any voice.
constexpr float kPanStep = 0.025f;
constexpr float kPanKeep = 0.975f;
constexpr float kDenormalGuard = 1e-15f;

// Feedback depth at full knob: 0.16 of the 4096-entry wave table.
constexpr float kFeedbackDepth = 0.16f;
constexpr float kWaveTableLength = 4096.0f;

// The symmetry warp's midpoint limits and the wave table positions it maps onto.
constexpr float kSymmetryLowest = 0.01f;
constexpr float kSymmetryHighest = 0.99f;
constexpr float kSymmetrySpan = 0.98f;
constexpr float kBreakpointScale = 4095.99f;

// The filter drive 2^(6 d) - 1, 0 to 63.
constexpr double kDriveOctaves = 6.0;

// v limited to 0..1; a NaN gives 0.
float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// std::fmin(x, 1.0f) without the library call: x below 1, else 1 (also for a NaN x).
float atMostOne(float x)
{
    return x < 1.0f ? x : 1.0f;
}

// The symmetry midpoint limited to kSymmetryLowest..kSymmetryHighest; a NaN gives the lowest.
float limitSymmetry(float s)
{
    return s > kSymmetryLowest ? (s < kSymmetryHighest ? s : kSymmetryHighest) : kSymmetryLowest;
}

// 2^x, computed in double precision and stored as a float.
float power2(float x)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}

// The parameter of filter f at offset (kFilterResonanceOffset ..).
float filterParam(const float* p, int f, int offset)
{
    return p[kFilterBase + kFilterStride * f + offset];
}

// Whether std::sin(angle) is negative (or -0), for an angle of 0..kTwoPi as a phase of 0..1 gives
// it. kTwoPi lies below 2 pi and half of it, the double nearest pi, below pi: the sine is above 0
// on (0, kTwoPi / 2] and below 0 above that, and sin(+-0) is +-0.
bool sineIsNegative(double angle)
{
    return angle == 0.0 ? std::signbit(angle) : angle > 0.5 * kTwoPi;
}

// The product of a finite float of sign negativeFactor with a zero of sign negativeZero: a zero
// whose sign is the exclusive or of the two.
float signedZeroProduct(bool negativeFactor, bool negativeZero)
{
    return negativeFactor != negativeZero ? -0.0f : 0.0f;
}

// Step of the pitch drift of oscillator n: the phase advances by a rate between the minimum and the
// maximum, drawn anew at each wrap, and the drift is a sine of that phase, deeper as "Osc Precision"
// falls. A phase of exactly 1 wraps one update later. Without depth ("Osc Precision" at 1) the drift is
// a zero with the sign the product of the sine would give it, and no sine needs forming.
void stepDrift(VoiceModulationState& state, const VoiceModulationInputs& in, VoiceModulationValues& values,
               VoiceModulationHooks& hooks, int v, int n)
{
    const RoutingSettings& routing = *in.routing;
    float& random = state.precisionRandom[n][v];
    float phase = state.precisionPhase[n][v] + routing.precisionMinRate +
                  (routing.precisionMaxRate - routing.precisionMinRate) * random;
    if (phase > 1.0f)
    {
        phase -= 1.0f;
        random = static_cast<float>(hooks.drawRandom() & kRandomMask) / kRandomScale;
    }
    state.precisionPhase[n][v] = phase;
    const float depth = (1.0f - in.params[kOscPrecisionBase + n]) * kDriftDepthSemitones;
    const double angle = static_cast<double>(phase) * kTwoPi;
    values.precisionDrift[n][v] = depth == 0.0f && phase >= 0.0f && phase <= 1.0f
                                      ? signedZeroProduct(sineIsNegative(angle), std::signbit(depth))
                                      : static_cast<float>(std::sin(angle)) * depth;
}

// The dry level, the filter output levels and the three pans with the dry gains.
void updateVolumesAndPans(VoiceModulationState& state, const VoiceModulationInputs& in,
                          const float* destinations, int v)
{
    const float* p = in.params;
    const OscDestinationView& osc = *in.oscDestinations;
    state.dryVolume[v] = (destinations[kModDestDryVolume] + 1.0f) * p[kDryVolumeParam];
    for (int f = 0; f < kVoiceFilters; ++f)
        state.filterOutLevel[f * kLanes + v] = 2.0f * clamp01(p[kFxVolumeBase + f] + osc.filterVol[f][v]);

    // Dry, filter A, filter B: parameter plus destination, through the shared smoother.
    const float positions[kVoicePans] = {p[kDryPanParam] + destinations[kModDestDryPan],
                                         p[kFilterPanBase] + osc.filterPan[0][v],
                                         p[kFilterPanBase + 1] + osc.filterPan[1][v]};
    float* const lefts[kVoicePans] = {state.dryPanLeft, state.filterAPanLeft, state.filterBPanLeft};
    float* const rights[kVoicePans] = {state.dryPanRight, state.filterAPanRight, state.filterBPanRight};
    for (int i = 0; i < kVoicePans; ++i)
    {
        const float x = clamp01(positions[i]);
        float& s = state.panSmoothState[i];
        s = x * kPanStep * 2.0f + kDenormalGuard + s * kPanKeep;
        lefts[i][v] = atMostOne(2.0f - s);
        rights[i][v] = atMostOne(s);
    }
    state.dryGainLeft[v] = state.dryPanLeft[v] * state.dryVolume[v];
    state.dryGainRight[v] = state.dryPanRight[v] * state.dryVolume[v];
}

// Vibrato, shaping, feedback and, for A and B, the symmetry warp of enabled oscillator n.
void updateOscillator(VoiceModulationState& state, const VoiceModulationInputs& in,
                      VoiceModulationValues& values, const FmAlgorithmRouting& algorithm, int v, int n)
{
    const float* p = in.params;
    const OscDestinationView& osc = *in.oscDestinations;
    const LfoState& lfos = *in.lfos;

    values.vibratoOffset[n] = lfos.bipolarOut[kLfoSlotVibrato][v] * lfos.amount[kLfoSlotVibrato];
    state.shapingAmount[n] =
        clamp01((2.0f * p[kGlobalShapingParam] - 1.0f) + p[kOscShapingBase + n] + osc.shape[n][v]);
    const float feedback =
        clamp01((2.0f * p[kGlobalFeedbackParam] - 1.0f) + p[kOscFeedbackBase + n] + osc.feedback[n][v]) *
        kFeedbackDepth * kWaveTableLength;
    state.feedbackAmount[n][v] = feedback;
    state.feedbackActive[n][v] = (feedback > 0.0f || algorithm.modulated[n] == 1) ? 1 : 0;

    if (n >= kPwmOscCount)
        return;
    // The PWM LFO of oscillator n is LFO n ("PWM A", "PWM B").
    const float sym =
        clamp01((in.smoothedSymmetry[n] - 1.0f) + 2.0f * p[kGlobalSymParam] + osc.symmetry[n][v]);
    const float pwm = clamp01(0.5f * p[kOscPwmAmountBase + n] + 0.5f * osc.pwm[n][v]);
    const float s =
        limitSymmetry((sym + pwm * lfos.bipolarOut[kLfoSlotPwmA + n][v]) * kSymmetrySpan + kSymmetryLowest);
    state.pdSlopeLow[n][v] = 0.5f / s;
    state.pdSlopeHigh[n][v] = 0.5f / (1.0f - s);
    state.pdBreakpoint[n][v] = s * kBreakpointScale;
}

// Key and velocity tracking, mod wheel term, drive and resonance of filter f. The distortion
// destination counts twice (2 x value - 1), the resonance destination once (value - 1).
void updateFilter(VoiceModulationState& state, const VoiceModulationInputs& in, VoiceModulationValues& values,
                  int v, int f)
{
    const float* p = in.params;
    const OscDestinationView& osc = *in.oscDestinations;
    const float pitch = in.voices->voicePitch[v];
    const float velocity = in.voices->velocityCurveValue[v];

    const float keyExponent = (2.0f * filterParam(p, f, kFilterKeytrackingOffset) - 1.0f) * pitch;
    if (!(state.keytrackExponent[f][v] == keyExponent))
    {
        state.keytrackExponent[f][v] = keyExponent;
        state.keytrackFactor[f][v] = power2(keyExponent);
    }
    values.filterKeytrack[f][v] = state.keytrackFactor[f][v];
    values.filterModWheel[f] =
        (2.0f * filterParam(p, f, kFilterModulationOffset) - 1.0f) * in.modWheelSmoothed;
    values.filterVelocity[f][v] =
        (2.0f * filterParam(p, f, kFilterVelocityOffset) - 1.0f) * (velocity - 0.5f);
    const float d = clamp01((2.0f * osc.filterDist[f][v] - 1.0f) +
                            filterParam(p, f, kFilterDistortionOffset) + 2.0f * p[kGlobalFilterDistortParam]);
    if (!(state.driveDistortion[f][v] == d))
    {
        state.driveDistortion[f][v] = d;
        state.driveValue[f][v] =
            static_cast<float>(std::pow(2.0, kDriveOctaves * static_cast<double>(d))) - 1.0f;
    }
    state.filterDrive[f * kLanes + v] = state.driveValue[f][v];
    values.filterDriveAmount[f][v] = d;
    values.filterResonance[f][v] =
        clamp01((osc.filterQ[f][v] - 1.0f) + filterParam(p, f, kFilterResonanceOffset) +
                2.0f * p[kGlobalFilterQParam]);
}
} // namespace

void updateVoiceModulation(VoiceModulationState& state, const VoiceModulationInputs& in,
                           const VoiceModulationTargets& out, VoiceModulationHooks& hooks, int voice)
{
    if (voice < 0 || voice >= kMaxVoices)
        return;
    const int v = voice;
    const uint8_t* enabled = in.oscillators->oscEnabled;
    VoiceModulationValues& values = *out.values;

    for (int e = 0; e < kMenvCount; ++e)
        if (in.mEnvInUse[e])
            hooks.advanceMultiEnvelope(v, e);

    for (int n = 0; n < kOscillators; ++n)
        if (enabled[n])
            stepDrift(state, in, values, hooks, v, n);

    hooks.evaluateModMatrix(v);
    const float* destinations = in.voiceDestinations[v];

    handOverEnvelopeSpeeds(*in.oscDestinations, destinations, out.envelopeSpeedMod, v);
    hooks.tickVoiceLfos(v);

    for (int s = 0; s < kStepModulators; ++s)
        if (in.stepSeqInUse[s])
            hooks.stepModulatorVoiceStep(v, s);

    updateVolumesAndPans(state, in, destinations, v);

    const FmAlgorithmRouting& algorithm = fmAlgorithmRouting(in.routing->fmAlgorithm);
    for (int n = 0; n < kOscillators; ++n)
        if (enabled[n])
            updateOscillator(state, in, values, algorithm, v, n);

    for (int f = 0; f < kVoiceFilters; ++f)
        updateFilter(state, in, values, v, f);
}

void handOverEnvelopeSpeeds(const OscDestinationView& osc, const float* destinations,
                            float (*envelopeSpeedMod)[kLanes], int v)
{
    envelopeSpeedMod[kEnvelopeSlotVolume][v] = destinations[kModDestVolumeEnvSpeed];
    for (int n = 0; n < kOscillators; ++n)
        envelopeSpeedMod[kEnvelopeSlotOscA + n][v] = osc.envSpeed[n][v];
    envelopeSpeedMod[kEnvelopeSlotFilterA][v] = osc.filterEnvSpeed[0][v];
    envelopeSpeedMod[kEnvelopeSlotFilterB][v] = osc.filterEnvSpeed[1][v];
}
