/*
 * Turns envelope knobs into rates and times, steps each voice's nine generators block by block,
 * and forms the oscillator levels and bus sums from their outputs. At a note start the compute
 * functions fill the shared settings and tables and startEnvelopes resets one voice. After that
 * either updateEnvelopes handles a single voice or updateEnvelopeLanes handles a mask of voices,
 * on a scalar, AVX2 or AVX-512 path. Generators step before levels are formed, because the levels
 * read the outputs just stored. A memo in EnvelopeOutputs lets the lane paths keep levels whose
 * inputs are bit for bit unchanged.
 */
#include "engine/Envelopes.h"

#include "engine/EnvelopeLaneKernel.h"

#include "dsp/Convert.h"
#include "engine/VoiceState.h"
#include "params/FmAlgorithms.h"
#include "params/ModMatrixCodes.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// An oscillator's destination code indexes the bus sums directly, so the two counts must agree.
static_assert(kVoiceBusCount == kOscDestinationCount, "one bus level sum per oscillator destination");

static_assert(kEnvelopesPerVoice == kEnvelopeSlotFilterB + 1, "slots 0..8 run; slot 9 has no generator");
// Slots are computed as kEnvelopeSlotOscA + i; a gap or overlap here would make an oscillator read
// a filter's envelope.
static_assert(kEnvelopeSlotOscA + kOscillators == kEnvelopeSlotFilterA, "one slot per oscillator");

namespace
{
// Runs at compile time, so a renumbered matrix destination stops the build instead of making
// oscillatorGain read another modulation factor.
constexpr bool volumeCodesMatchTheMatrix()
{
    for (int i = 0; i < kOscillators; ++i)
        if (modDestinationCode(i, kOscFieldVolume) != kOscVolumeDestinations[i])
            return false;
    return kModDestGlobalVolume == kGlobalVolumeDestination;
}
static_assert(volumeCodesMatchTheMatrix(), "the volume factors are the matrix's volume fields");

// The retrigger clock counts key-scaled samples, so at 48 kHz and key speed 1 this period is more
// than five hours.
constexpr float kNeverRetrigger = 1e9f;
// Added to rates and the sustain level so that a knob at 0 yields a tiny normal number and not 0
// or a denormal.
constexpr double kDenormalGuardDouble = 1e-15;
constexpr float kMenvPointFactor = 15.999f; // point selectors: int(15.999 v), 0..15
constexpr float kSustainScale = 0.99f;


// 2^x in double precision, stored as a float.
float powerOfTwo(float exponent)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
}

// The time scale of the time knobs: 2^(14 v) ms, 1 ms at 0, 128 ms at 0.5, 16384 ms at 1.
float knobMs(float v)
{
    return powerOfTwo(14.0f * v);
}


// 0 below 0 (and for NaN), 1 above 1.
float clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Whole notes as samples at rateOverTempo: rateOverTempo x 240 x wholeNotes + 1, truncated.
int32_t syncedSamples(float rateOverTempo, float wholeNotes)
{
    // The added 1 means that zero whole notes still give 1 sample. With rateOverTempo 400 (48000
    // Hz at 120 BPM) a quarter note gives 400 x 240 x 0.25 + 1 = 24001.
    return dsp::truncateToInt(rateOverTempo * 240.0f * wholeNotes + 1.0f);
}

// A time knob as a length in samples: floor(ms x sampleRate / 1000 + 0.5) in double, at least 1.
float knobSamples(float v, float sampleRateHz)
{
    const double length =
        std::floor(static_cast<double>(knobMs(v)) * static_cast<double>(sampleRateHz) / 1000.0 + 0.5);
    // The lower limit of 1 keeps the reciprocals in computeLfoFades finite; a NaN length fails the
    // comparison and also becomes 1.
    return length >= 1.0 ? static_cast<float>(length) : 1.0f;
}

// Needs preDelayEnd[e] to be set already, because the attack and hold ends are counted on from it.
void computeEnvelopeTimes(EnvelopeSettings& s, const float* params, int e, float sampleRateHz,
                          float inverseSampleRate)
{
    const double sampleRate = static_cast<double>(sampleRateHz);
    // The global attack knob shifts every attack knob: at 0.5 the sum is the slot's own value,
    // with a floor of 0.1. An attack of 0.3 then gives 2^4.2, about 18.4 ms.
    const float a = std::max(params[kAttackTimeBase + e], 0.1f) - 1.0f;
    const float attackMs = knobMs(clamp01(2.0f * params[kGlobalEnvAttackParam] + a));
    const int32_t attackEnd = dsp::truncateToInt(static_cast<double>(s.preDelayEnd[e]) +
                                                 static_cast<double>(attackMs) * sampleRate / 1000.0 + 0.5);
    const float holdMs = knobMs(params[kHoldTimeBase + e]);
    // Ends are absolute envelope times, not lengths. At 48 kHz with preDelayEnd 1, a 128 ms attack
    // ends at 1 + 6144 = 6145, and a hold knob at 0 still adds 1 ms, so holdEnd is 6193.
    s.holdEnd[e] = dsp::truncateToInt(static_cast<double>(attackEnd) +
                                      static_cast<double>(holdMs) * sampleRate / 1000.0 + 0.5);
    // Climbs the full scale in attackMs: 128 ms at 48 kHz gives 1/6144 per sample. The level then
    // rests at 1 until holdEnd, which makes the hold.
    s.attackRate[e] = inverseSampleRate * 1000.0f / attackMs;

    const double msToRate = static_cast<double>(inverseSampleRate) * 1000.0;
    const float releaseTime = params[kReleaseTimeBase + e];
    // The top of the knob means an endless release. It is tested on the slot's own knob, so the
    // global release knob cannot shorten it.
    if (releaseTime > 0.999f)
        s.releaseRate[e] = 0.0f;
    else
    {
        // A global knob at 0.5 leaves the release knob as it is; at 0 the clamp brings the time to
        // 1 ms, at 1 to 16384 ms.
        const float releaseMs = knobMs(clamp01(2.0f * params[kGlobalEnvReleaseParam] - 1.0f + releaseTime));
        s.releaseRate[e] = static_cast<float>(msToRate / releaseMs + kDenormalGuardDouble);
    }
    const float decayMs = knobMs(params[kDecayTimeBase + e]);
    s.decayRate[e] = static_cast<float>(msToRate / decayMs + kDenormalGuardDouble);
    s.sustainLevel[e] = static_cast<float>(static_cast<double>(params[kSustainLevelBase + e]) *
                                               static_cast<double>(kSustainScale) +
                                           kDenormalGuardDouble);

    // A fade moves the sustaining level by the full scale in 2^t ms, 64 ms at "Fade Level" 0 or 1
    // up to 2^28 ms towards the centre; it falls at 0.5 and below.
    const float f = params[kFadeLevelBase + e];
    const float t = 28.0f - std::fabs(1.0f - 2.0f * f) * 22.0f;
    float rate = inverseSampleRate * 1000.0f / powerOfTwo(t);
    if (f <= 0.5f)
        rate = -rate;
    // Within 0.002 of the centre the fade is off. stepGenerator also treats a rate below 1e-7 as
    // no fade and sets the level back to the sustain level.
    s.fadeRate[e] = std::fabs(f - 0.5f) >= 0.002f ? rate : 0.0f;
}

// The attack-hold-decay-sustain-release step of slot e of voice v for a block of n samples.
void stepGenerator(EnvelopeState& st, const EnvelopeSettings& s, int e, int v, float n, bool held)
{
    // A restart clears the linear level but not target, so the output ramps from its last value
    // over the block and does not jump.
    if (st.retriggerTime[e][v] > s.retriggerPeriod[e])
    {
        st.stage[e][v] = kAttack;
        st.level[e][v] = 0.0f;
        st.envTime[e][v] = 0.0f;
        st.retriggerTime[e][v] = 0.0f;
    }
    const float k = st.keySpeed[e][v] * n;
    st.retriggerTime[e][v] += k;
    // The retrigger clock above runs on key speed alone, while the stages also follow velocity,
    // global and modulation speed. With 16 samples, a global speed of 2 and the other factors at
    // 1, the envelope advances by 32.
    const float dt = k * st.velocitySpeed[e][v] * s.globalEnvSpeed * st.speedMod[e][v];
    const float envTime = st.envTime[e][v] + dt;
    st.envTime[e][v] = envTime;

    // The block starts where the last one aimed. Consumers thus read the end value of the previous
    // block and reach the new target through envelopeIncrement.
    const float prev = st.target[e][v];
    st.envelopeOutput[e][v] = prev;

    float level = st.level[e][v];
    int32_t stage = st.stage[e][v];
    const float sustain = s.sustainLevel[e];
    if (held)
    {
        // Sustain is tested before Attack and Decay, so a decay that reaches the sustain level in
        // this block starts fading only in the next one.
        if (stage == kSustain)
            level = clamp01(level + s.fadeRate[e] * dt);
        if (stage == kAttack)
        {
            level = std::min(level + s.attackRate[e] * dt, 1.0f);
            // Time ends the attack, not the level reaching 1. The stage then falls through to the
            // Decay test below, which takes a full dt in the same block.
            if (envTime > static_cast<float>(s.holdEnd[e]))
                stage = kDecay;
        }
        if (stage == kDecay)
        {
            level -= s.decayRate[e] * dt;
            // Clamping to the sustain level keeps the decay curve's input at 0 or above when a
            // long block overshoots.
            if (level < sustain)
            {
                level = sustain;
                stage = kSustain;
            }
        }
    }
    else
    {
        // The first block without a hold takes the shaped output as the linear level and as the
        // curve's start. Starting from the linear level instead would make the output jump
        // wherever a curve is not straight.
        if (st.releaseStart[e][v] == -1.0f)
        {
            st.releaseStart[e][v] = prev;
            level = prev;
        }
        level = std::max(level - s.releaseRate[e] * dt, 0.0f);
    }
    // Applies to held and released voices alike. It discards what the stages just added, so the
    // attack climbs from 0 once the pre-delay has passed.
    if (envTime < static_cast<float>(s.preDelayEnd[e]))
        level = 0.0f;

    float target;
    if (held)
    {
        if (stage == kAttack)
            target = level >= 0.0f ? curved(level, s.attackCurve[e]) : 0.0f;
        else if (stage == kDecay)
        {
            // A sustain this close to 1 leaves almost nothing to divide by in the branch below.
            if (sustain > 0.999f)
                target = sustain;
            else
            {
                // The distance above sustain is stretched to 0..1, curved and scaled back, so both
                // ends stay fixed. With sustain 0.5 and level 0.75, x is 0.5, and an exponent of 1
                // gives 0.75 again.
                const float x = (level - sustain) / (1.0f - sustain);
                target = sustain + (x >= 0.0f ? curved(x, s.decayCurve[e]) : 0.0f) * (1.0f - sustain);
            }
        }
        else
        {
            // Without a fade the sustain follows the current sustainLevel.
            if (std::fabs(s.fadeRate[e]) < 1e-7f)
                level = sustain;
            target = level;
        }
    }
    else
    {
        // From r the output runs to 0.00001 as the level falls to 0.001. The curve is applied only
        // to levels at or below r, and the result is kept within -1..r: a release that starts just
        // above 0.001 would otherwise divide by almost 0 and overflow to -inf.
        const float r = st.releaseStart[e][v];
        if (level > r)
            target = r;
        else
        {
            // With r = 0.5 and a level of 0.25, x is 0.25 / 0.499, about 0.501, and an exponent of
            // 1 gives a target near 0.2495. At level 0, x is slightly above 1 and the target ends
            // just below 0.
            const float x = (level - r) / (kReleaseEndLevel - r); // NaN counts as below 0
            target = r + (x >= 0.0f ? curved(x, s.releaseCurve[e]) : 0.0f) * (kReleaseEndOutput - r);
            target = target >= -1.0f ? target : -1.0f;
            target = target <= r ? target : r;
        }
    }
    st.level[e][v] = level;
    st.stage[e][v] = stage;
    st.target[e][v] = target;
    // Dividing by n needs at least one sample; both callers return before this for less.
    st.envelopeIncrement[e][v] = (target - prev) / n + kDenormalGuard;
}

// Oscillator i's volume knob as a gain, 10^(dB / 20) on the knob's range (0 at -39.9 dB or less),
// through the memo of the last dB value.
float oscillatorVolumeGain(const EnvelopeContext& c, int i, EnvelopeOutputs& out)
{
    const float volume = c.smoothedOscVolume[i];
    // The wide range runs from -60 to 10 dB, the narrow one from -30 to 10 dB. Only the wide one
    // passes the -39.9 dB cut: its knob at 0 is silent, while the narrow range still gives about
    // 0.032.
    const float dB = c.params[kOscVolumeRangeParam] >= 0.5f ? 70.0f * volume - 60.0f : 40.0f * volume - 30.0f;
    // Written as a negated equality so that the initial NaN key counts as a change and the first
    // call forms the gain.
    if (!(out.volumeDbMemo[i] == dB))
    {
        out.volumeDbMemo[i] = dB;
        out.volumeGainMemo[i] =
            dB >= -39.9f ? static_cast<float>(std::pow(10.0, static_cast<double>(dB / 20.0f))) : 0.0f;
    }
    return out.volumeGainMemo[i];
}

// The gain of oscillator i of voice v before inversion and oversampling gain.
float oscillatorGain(const EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                     const EnvelopeVoiceInputs& in, int i, int v, EnvelopeOutputs& out)
{
    float g = oscillatorVolumeGain(c, i, out);
    // The factors are multiplied in the same order as in updateOscillatorLevelLanes; float
    // products depend on the order in their last bits.
    g = in.voiceDestinations[kOscVolumeDestinations[i]] * in.voiceDestinations[kGlobalVolumeDestination] * g;
    const float a = c.tremoloAmount;
    // Amount a blends between no tremolo and full tremolo: a = 0.5 with an output of 0 halves the
    // gain. The floor at 0 must come before the caller's inversion, or negative modulated volumes
    // would flip the phase.
    g = std::max(g * ((1.0f - a) + a * in.tremoloUnipolarOut), 0.0f);
    const int e = kEnvelopeSlotOscA + i;
    const float amount = s.amount[e];
    const float w = c.params[kVelToOscVolumeBase + i];
    // Envelope and velocity are blended in the same way. An amount of 0.25 and an envelope output
    // of 0.2 give a factor of 0.75 + 0.05 = 0.8.
    return g * ((1.0f - amount) + amount * st.envelopeOutput[e][v]) *
           ((1.0f - w) + w * in.velocityCurveValue);
}
} // namespace

void computeEnvelopeSettings(EnvelopeSettings& s, const float* params, float sampleRateHz,
                             float inverseSampleRate, float rateOverTempo)
{
    // Gives 1/16 at 0, 1 at the centre and 16 at 1.
    s.globalEnvSpeed = powerOfTwo(8.0f * params[kGlobalEnvSpeedParam] - 4.0f);
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
    {
        const int retrigger =
            dsp::boundedIndex(params[kEnvRetriggerTimeBase + e] * kSyncDivisionFactor, kSyncDivisionCount);
        // Division 0 switches retriggering off. Without this case syncedSamples could return a
        // period of very few samples.
        s.retriggerPeriod[e] =
            retrigger == 0 ? kNeverRetrigger
                           : static_cast<float>(syncedSamples(rateOverTempo, lfoPeriodTable[retrigger]));
        const int preDelay =
            dsp::boundedIndex(params[kPreDelayTimeBase + e] * kSyncDivisionFactor, kSyncDivisionCount);
        // Must stay ahead of computeEnvelopeTimes, which adds the attack and hold to it.
        s.preDelayEnd[e] = syncedSamples(rateOverTempo, syncLengthTable[preDelay]);
        // The exponent runs from 16 at knob 0 through 1 at 0.5 to 1/16 at 1. The release curve
        // below runs the opposite way.
        s.attackCurve[e] = powerOfTwo(4.0f - 8.0f * params[kAttackCurveBase + e]);
        s.decayCurve[e] = powerOfTwo(4.0f - 8.0f * params[kDecayCurveBase + e]);
        s.releaseCurve[e] = powerOfTwo(8.0f * params[kReleaseCurveBase + e] - 4.0f);
        // Filter slots have no amount knob here: they are always enabled, and envelopeRuns later
        // stops them while their filter is inactive.
        if (e == kEnvelopeSlotFilterA || e == kEnvelopeSlotFilterB)
        {
            s.amount[e] = 1.0f;
            s.enabled[e] = 1;
        }
        else
        {
            s.amount[e] = params[kEnvelopeAmountBase + e];
            // The volume envelope runs at any amount; an oscillator envelope needs more than 0.01.
            s.enabled[e] = (s.amount[e] > 0.01f || e == kEnvelopeSlotVolume) ? 1 : 0;
        }
        // A slot that is off keeps the times of its last computation. That does no harm to
        // stepping, as envelopeRuns tests the same flag.
        if (s.enabled[e])
            computeEnvelopeTimes(s, params, e, sampleRateHz, inverseSampleRate);
    }
}

void computeLfoFades(LfoFadeSettings& fades, const float* params, float sampleRateHz)
{
    for (int k = 0; k < kLfoCount; ++k)
    {
        const float attackLength = knobSamples(params[kLfoAttackBase + k], sampleRateHz);
        fades.lfoAttackLength[k] = attackLength;
        fades.lfoAttackRate[k] = 1.0f / attackLength;
        const float decay = params[kLfoDecayBase + k];
        // Above 0.99 the LFO never fades out. Otherwise the rate spans the full scale: a knob at
        // 0.5 and 48 kHz gives 1/6144 per sample.
        fades.lfoDecayRate[k] = decay > 0.99f ? 0.0f : 1.0f / knobSamples(decay, sampleRateHz);
    }
}

void computeMultiEnvelopeTable(MultiEnvelopeTables& t, const float* params, int m, float sampleRateHz,
                               float rateOverTempo)
{
    if (m < 0 || m >= kMenvCount)
        return;
    t.mEnvReleaseStage[m] = params[kMultiEnvReleaseBase + m] >= 0.5f ? 1 : 0;
    // The factor just under 16 keeps a knob at 1 on index 15; 0.5 gives 7.9995 and thus 7.
    const int32_t segments =
        dsp::boundedIndex(params[kMultiEnvPointCountBase + m] * kMenvPointFactor, kMultiEnvPointCount);
    t.mEnvSegmentCount[m] = segments;
    const float length = params[kMultiEnvLengthBase + m];
    // At 0.5 and above the length is a time in ms, below it a tempo division. The division is
    // scaled by 15, not the 240 of syncedSamples: a table entry of 1 at rateOverTempo 400 gives
    // 6001 samples.
    if (params[kMultiEnvSyncBase + m] >= 0.5f)
        t.mEnvLength[m] = static_cast<float>(
            std::floor(static_cast<double>(knobMs(length) * (sampleRateHz / 1000.0f)) + 0.5));
    else
        t.mEnvLength[m] =
            syncLengthTable[dsp::boundedIndex(length * kSyncDivisionFactor, kSyncDivisionCount)] * 15.0f *
                rateOverTempo +
            1.0f;

    float* time = t.mEnvPointTime[m];
    float* curve = t.mEnvCurve[m];
    for (int j = 0; j < kMultiEnvPointCount; ++j)
    {
        const int lane = kMultiEnvPointCount * m + j;
        time[j] = params[kMultiEnvPointTimeBase + lane];
        t.mEnvPointLevel[m][j] = params[kMultiEnvPointLevelBase + lane];
        // Exponents run from 1/64 to 64, with 1 at the centre. The last loop replaces the exponent
        // of a segment that takes time: 4 becomes 1 / 4.001, about 0.25.
        curve[j] = powerOfTwo(12.0f * params[kMultiEnvCurveBase + lane] - 6.0f);
    }
    // Turns a loop selector into the time of the point it names, so it may be called only after
    // the loop above has filled time.
    const auto point = [&](int base)
    { return time[dsp::boundedIndex(params[base + m] * kMenvPointFactor, kMultiEnvPointCount)]; };
    t.mEnvLoopStart[m] = point(kMultiEnvLoopStartBase);
    if (params[kMenvLoopFirst + m] >= 0.5f)
        t.mEnvLoopEnd[m] = point(kMultiEnvLoopEndBase);
    else
    {
        // With the loop off, start and end both hold the segment count, which replaces the point
        // time stored just before.
        t.mEnvLoopStart[m] = static_cast<float>(segments);
        t.mEnvLoopEnd[m] = static_cast<float>(segments);
    }
    // A segment that takes time (its end point later than its start) uses the reciprocal exponent.
    for (int j = 0; j + 1 < kMultiEnvPointCount; ++j)
        if (time[j] < time[j + 1])
            curve[j] = 1.0f / (curve[j] + 0.001f);
}

// Resets one voice's generators in all nine slots, whether enabled or not. It leaves target as it
// is, so the first block ramps from the value held there.
void startEnvelopes(EnvelopeState& st, const float* params, int v, float voicePitch, float velocityCurveValue,
                    float startTime)
{
    if (v < 0 || v >= kLanes)
        return;
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
    {
        // Neutral until the voice's modulation update writes its first factor.
        st.speedMod[e][v] = 1.0f;
        st.stage[e][v] = kAttack;
        // The mark that stepGenerator looks for to capture the start of the next release.
        st.releaseStart[e][v] = -1.0f;
        st.envTime[e][v] = startTime;
        st.retriggerTime[e][v] = startTime;
        // The knob's centre makes speed independent of pitch. At 1 the speed doubles for each unit
        // of voicePitch, at 0 it halves.
        st.keySpeed[e][v] = powerOfTwo((2.0f * params[kKeyToSpeedBase + e] - 1.0f) * voicePitch);
        // A curve value of 1 gives speed 1 at any knob setting. At a curve value of 0 the knob
        // spans 1/4 to 4.
        st.velocitySpeed[e][v] =
            powerOfTwo((1.0f - velocityCurveValue) * (4.0f * params[kVelocityToSpeedBase + e] - 2.0f));
        st.level[e][v] = 0.0f;
    }
}


namespace
{
// Stricter than ==: 0 and -0 differ, while a NaN matches its own bits. Kept levels are therefore
// exactly those a new computation would give.
bool sameBits(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// Whether the engine-wide inputs of the oscillator levels hold the bits the memo keeps: the
// oscillators' switches, inversions, destinations, volume knobs, velocity weights and envelope
// depths, the volume range, the FM algorithm, the tremolo amount and the oversampling gain.
bool levelContextKept(const OscillatorLevelMemo& m, const EnvelopeSettings& s, const EnvelopeContext& c)
{
    // Sizes come from the memo's arrays, so each source must hold as many elements of the same
    // width. A new engine-wide input to the levels must be added both here and in
    // keepLevelContext, or stale levels would be kept.
    return sameBits(m.smoothedOscVolume, c.smoothedOscVolume, sizeof m.smoothedOscVolume) &&
           sameBits(m.velocityWeight, c.params + kVelToOscVolumeBase, sizeof m.velocityWeight) &&
           sameBits(m.envelopeAmount, s.amount + kEnvelopeSlotOscA, sizeof m.envelopeAmount) &&
           sameBits(m.outputBus, c.oscOutputBus, sizeof m.outputBus) &&
           sameBits(m.enabled, c.oscEnabled, sizeof m.enabled) &&
           sameBits(m.invert, c.oscInvert, sizeof m.invert) && m.fmAlgorithm == c.fmAlgorithm &&
           sameBits(&m.volumeRange, c.params + kOscVolumeRangeParam, sizeof(float)) &&
           sameBits(&m.tremoloAmount, &c.tremoloAmount, sizeof(float)) &&
           sameBits(&m.oversampleGain, &c.oversampleGain, sizeof(float));
}

// Stores the shared inputs that levelContextKept compares; the caller must also reset memo.lanes,
// since other voices' levels belong to the old context.
void keepLevelContext(OscillatorLevelMemo& m, const EnvelopeSettings& s, const EnvelopeContext& c)
{
    std::memcpy(m.smoothedOscVolume, c.smoothedOscVolume, sizeof m.smoothedOscVolume);
    std::memcpy(m.velocityWeight, c.params + kVelToOscVolumeBase, sizeof m.velocityWeight);
    std::memcpy(m.envelopeAmount, s.amount + kEnvelopeSlotOscA, sizeof m.envelopeAmount);
    std::memcpy(m.outputBus, c.oscOutputBus, sizeof m.outputBus);
    std::memcpy(m.enabled, c.oscEnabled, sizeof m.enabled);
    std::memcpy(m.invert, c.oscInvert, sizeof m.invert);
    m.fmAlgorithm = c.fmAlgorithm;
    m.volumeRange = c.params[kOscVolumeRangeParam];
    m.tremoloAmount = c.tremoloAmount;
    m.oversampleGain = c.oversampleGain;
}

// Whether envelope e steps: switched on, and its filter active or its oscillator on (the volume
// envelope needs only its switch).
bool envelopeRuns(const EnvelopeSettings& s, const EnvelopeContext& c, int e)
{
    // An envelope that does not run is frozen: its time, stage and output stay until it runs
    // again.
    bool runs = s.enabled[e] != 0;
    if (e == kEnvelopeSlotFilterA)
        runs = runs && c.filterAActive;
    else if (e == kEnvelopeSlotFilterB)
        runs = runs && c.filterBActive;
    else if (e != kEnvelopeSlotVolume)
        runs = runs && c.oscEnabled[e - kEnvelopeSlotOscA];
    return runs;
}
} // namespace

void updateEnvelopes(EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                     const EnvelopeVoiceInputs& in, int v, int samples, EnvelopeOutputs& out)
{
    // Guards the [slot][voice] rows and the division by the block length in stepGenerator.
    if (v < 0 || v >= kLanes || samples < 1)
        return;
    const float n = static_cast<float>(samples);
    const int32_t playMode = dsp::truncateToInt(c.params[kPlayModeParam] * kPlayModeFactor);
    // The hold pedal holds in Poly, Mono and Legato, not in Sequencer or Arpeggiator play mode.
    const bool held =
        in.gate == 1 || (c.holdPedal == 1 && playMode < static_cast<int32_t>(PlayMode::Sequencer));

    for (int e = 0; e < kEnvelopesPerVoice; ++e)
    {
        if (!envelopeRuns(s, c, e))
            continue;
        // Stays untouched when no envelope runs, as in stepEnvelopeLanes.
        if (out.playMode)
            *out.playMode = playMode;
        stepGenerator(st, s, e, v, n, held);
    }
    // Follows the generators because it reads their outputs for this block, and runs even if none
    // of them stepped.
    updateOscillatorLevels(st, s, c, in, v, out);
}

void updateOscillatorLevels(const EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                            const EnvelopeVoiceInputs& in, int v, EnvelopeOutputs& out)
{
    if (v < 0 || v >= kLanes)
        return;
    // This path records no inputs in the memo. Left set, the bit would let a later lane update
    // keep these levels on the strength of older inputs.
    out.levelMemo.lanes &= ~(1u << v);
    const FmAlgorithmRouting& routing = fmAlgorithmRouting(c.fmAlgorithm);
    // The sums are formed in locals (in oscillator order, from 0) and stored once.
    float busLevel[kVoiceBusCount] = {};
    for (int i = 0; i < kOscillators; ++i)
    {
        // The level of a switched-off oscillator is not cleared; it just drops out of the bus
        // sums.
        if (!c.oscEnabled[i])
            continue;
        float g = oscillatorGain(st, s, c, in, i, v, out);
        if (c.oscInvert[i])
            g = -g;
        const int32_t bus = c.oscOutputBus[i];
        // Codes 7..9 name no bus: such an oscillator counts in no sum, as it feeds no filter.
        if (routing.carriers[i] && bus >= 0 && bus < kVoiceBusCount)
            busLevel[bus] += g;
        // The oversampling gain reaches the oscillator level but not the bus sum added above.
        out.level[i][v] = g * c.oversampleGain;
    }
    for (int d = 0; d < kVoiceBusCount; ++d)
        out.voiceBusLevel[d][v] = busLevel[d];
}

// Steps the running slots of the chosen voices and returns them as a mask, bit e for slot e, or 0
// if nothing stepped.
uint32_t stepEnvelopeLanes(EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                           const EnvelopeLaneInputs& in, uint32_t voices, int samples, EnvelopeOutputs& out,
                           dsp::LaneIsa isa)
{
    isa = dsp::supportedLaneIsaAtMost(isa);
    // Drops bits above the 16 lanes, which would name voices outside the rows.
    voices &= (1u << kLanes) - 1u;
    if (voices == 0 || samples < 1)
        return 0;
    const float n = static_cast<float>(samples);
    const int32_t playMode = dsp::truncateToInt(c.params[kPlayModeParam] * kPlayModeFactor);
    const bool pedalHolds = c.holdPedal == 1 && playMode < static_cast<int32_t>(PlayMode::Sequencer);

    // The generators are independent of each other: on a lane path all running slots step in one
    // call.
    uint32_t slots = 0;
    for (int e = 0; e < kEnvelopesPerVoice; ++e)
        if (envelopeRuns(s, c, e))
            slots |= 1u << e;
    if (slots == 0)
        return 0;
    if (out.playMode)
        *out.playMode = playMode;
    // The three branches take the same masks and hold condition and differ in how many voices they
    // step at a time.
    if (isa == dsp::LaneIsa::Avx512)
        stepGeneratorLanesAvx512(st, s, slots, voices, n, in.gate, pedalHolds);
    else if (isa == dsp::LaneIsa::Avx2)
        stepGeneratorLanesAvx2(st, s, slots, voices, n, in.gate, pedalHolds);
    else
        for (uint32_t m = slots; m != 0; m &= m - 1u)
        {
            // Takes the lowest set bit, and the loop's m &= m - 1 then clears it: a mask of binary
            // 10000011 visits slots 0, 1 and 7.
            const int e = std::countr_zero(m);
            for (int v = 0; v < kLanes; ++v)
                if ((voices >> v) & 1u)
                    stepGenerator(st, s, e, v, n, in.gate[v] == 1 || pedalHolds);
        }
    return slots;
}

namespace
{
// On a lane path with the memo's context kept: whether the memo holds the levels of every chosen
// voice for the inputs as they stand.
bool memoHoldsLevels(const EnvelopeState& st, const EnvelopeLaneInputs& in, uint32_t voices,
                     const OscillatorLevelMemo& memo, dsp::LaneIsa isa)
{
    // One chosen voice absent from the memo is enough to fail: voices 0110 against lanes 0010
    // leaves 0100. Must not be asked for the scalar path, as anything but AVX-512 goes to the AVX2
    // version.
    return (voices & ~memo.lanes) == 0 &&
           (isa == dsp::LaneIsa::Avx512 ? oscillatorLevelsKeptAvx512(st, in, voices, memo)
                                        : oscillatorLevelsKeptAvx2(st, in, voices, memo));
}
} // namespace

// Makes the same test as the early return of updateOscillatorLevelLanes without changing anything.
// No voices count as kept; the scalar path never does.
bool oscillatorLevelLanesKept(const EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                              const EnvelopeLaneInputs& in, uint32_t voices, const EnvelopeOutputs& out,
                              dsp::LaneIsa isa)
{
    isa = dsp::supportedLaneIsaAtMost(isa);
    voices &= (1u << kLanes) - 1u;
    if (voices == 0)
        return true;
    const OscillatorLevelMemo& memo = out.levelMemo;
    return isa != dsp::LaneIsa::Scalar && levelContextKept(memo, s, c) &&
           memoHoldsLevels(st, in, voices, memo, isa);
}

void updateEnvelopeLanes(EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                         const EnvelopeLaneInputs& in, uint32_t voices, int samples, EnvelopeOutputs& out,
                         dsp::LaneIsa isa)
{
    if ((voices & ((1u << kLanes) - 1u)) == 0 || samples < 1)
        return;
    // Receives the unmasked voices and requested isa; both calls mask and lower them on their own,
    // so they agree on the path.
    stepEnvelopeLanes(st, s, c, in, voices, samples, out, isa);
    updateOscillatorLevelLanes(st, s, c, in, voices, out, isa);
}

void updateOscillatorLevelLanes(const EnvelopeState& st, const EnvelopeSettings& s, const EnvelopeContext& c,
                                const EnvelopeLaneInputs& in, uint32_t voices, EnvelopeOutputs& out,
                                dsp::LaneIsa isa)
{
    isa = dsp::supportedLaneIsaAtMost(isa);
    voices &= (1u << kLanes) - 1u;
    if (voices == 0)
        return;

    // The oscillator gains of oscillatorGain, formed for all lanes; only the chosen voices' values
    // are stored. Where every input of the chosen voices' levels holds the bits the levels were
    // formed from, the stored levels are those bits: they stay.
    OscillatorLevelMemo& memo = out.levelMemo;
    if (isa != dsp::LaneIsa::Scalar)
    {
        // Remembered for after the computation, where it decides whether the other voices' memo
        // entries remain valid.
        const bool sameContext = levelContextKept(memo, s, c);
        if (sameContext && memoHoldsLevels(st, in, voices, memo, isa))
            return;
        const FmAlgorithmRouting& routing = fmAlgorithmRouting(c.fmAlgorithm);
        OscillatorLevelJob job;
        for (int i = 0; i < kOscillators; ++i)
        {
            // The rest of the job is filled only for oscillators that are on.
            job.enabled[i] = c.oscEnabled[i] ? 1 : 0;
            if (!job.enabled[i])
                continue;
            job.volumeGain[i] = oscillatorVolumeGain(c, i, out);
            job.envelopeAmount[i] = s.amount[kEnvelopeSlotOscA + i];
            job.velocityWeight[i] = c.params[kVelToOscVolumeBase + i];
            const int32_t bus = c.oscOutputBus[i];
            // -1 marks an oscillator that adds to no bus sum: a non-carrier or one with a code
            // outside the buses.
            job.bus[i] = routing.carriers[i] && bus >= 0 && bus < kVoiceBusCount ? bus : -1;
            job.invert[i] = c.oscInvert[i] ? 1 : 0;
        }
        job.tremoloAmount = c.tremoloAmount;
        job.oversampleGain = c.oversampleGain;
        if (isa == dsp::LaneIsa::Avx512)
            oscillatorLevelLanesAvx512(job, st, in, voices, out);
        else
            oscillatorLevelLanesAvx2(job, st, in, voices, out);
        // With the context unchanged, voices join those already in the memo. After a change the
        // others were formed from old inputs, so the memo starts again with these voices alone.
        if (sameContext)
            memo.lanes |= voices;
        else
        {
            keepLevelContext(memo, s, c);
            memo.lanes = voices;
        }
        return;
    }
    // The scalar path saves no inputs, so its voices leave the memo just as in
    // updateOscillatorLevels.
    memo.lanes &= ~voices;
    const FmAlgorithmRouting& routing = fmAlgorithmRouting(c.fmAlgorithm);
    float busLevel[kVoiceBusCount][kLanes] = {};
    const float tremolo = c.tremoloAmount;
    for (int i = 0; i < kOscillators; ++i)
    {
        if (!c.oscEnabled[i])
            continue;
        // The volume knob is shared by all voices, so its gain is looked up once per oscillator.
        const float gain = oscillatorVolumeGain(c, i, out);
        const int e = kEnvelopeSlotOscA + i;
        const float amount = s.amount[e];
        const float w = c.params[kVelToOscVolumeBase + i];
        const int32_t bus = c.oscOutputBus[i];
        const bool summed = routing.carriers[i] && bus >= 0 && bus < kVoiceBusCount;
        const int destination = kOscVolumeDestinations[i];
        float level[kLanes];
        // Computes unchosen lanes too, so the inputs of all 16 must be readable; their results are
        // dropped at the masked stores below.
        for (int v = 0; v < kLanes; ++v)
        {
            float g = in.voiceDestinations[v][destination] *
                      in.voiceDestinations[v][kGlobalVolumeDestination] * gain;
            g = std::max(g * ((1.0f - tremolo) + tremolo * in.tremoloUnipolarOut[v]), 0.0f);
            g = g * ((1.0f - amount) + amount * st.envelopeOutput[e][v]) *
                ((1.0f - w) + w * in.velocityCurveValue[v]);
            if (c.oscInvert[i])
                g = -g;
            // Summed after the inversion, so an inverted carrier subtracts from its bus.
            if (summed)
                busLevel[bus][v] += g;
            level[v] = g * c.oversampleGain;
        }
        for (int v = 0; v < kLanes; ++v)
            if ((voices >> v) & 1u)
                out.level[i][v] = level[v];
    }
    // Stores buses that received nothing as 0, which clears sums left by an earlier routing.
    for (int d = 0; d < kVoiceBusCount; ++d)
        for (int v = 0; v < kLanes; ++v)
            if ((voices >> v) & 1u)
                out.voiceBusLevel[d][v] = busLevel[d][v];
}
