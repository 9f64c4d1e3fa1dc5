#pragma once
// The envelope generators' block step (stepGenerator in Envelopes.cpp) across voices, written
// once over a lane width (8 lanes for AVX2, 16 for AVX-512) with the compiler's vector extension:
// element-wise IEEE operations (no fused multiply-adds), comparisons giving 0 / -1 per lane,
// selects as m ? a : b. Every lane does stepGenerator's operations in its order, so the results
// equal it bit for bit. The lane templates are instantiated only by the translation units compiled
// for an instruction set; everything here has internal linkage. Envelopes.cpp shares the stages,
// constants and curve.

#include "engine/EnvelopeState.h"
#include "engine/Envelopes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
enum LaneStage : int32_t
{
    kAttack = 0,
    kDecay = 1,
    kSustain = 2,
};

constexpr float kDenormalGuard = 1e-15f;
constexpr int kGlobalVolumeDestination = 1; // the modulation destination "Global Volume" (a factor)
constexpr float kReleaseEndLevel = 0.001f;
constexpr float kReleaseEndOutput = 0.00001f;

// base^exponent in double precision, stored as a float (the curve shaping).
float curved(float base, float exponent)
{
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// The vector types of each width (the vector size of a type cannot depend on a template
// parameter).
typedef float LaneFloats8 __attribute__((vector_size(32)));
typedef int32_t LaneInts8 __attribute__((vector_size(32)));
typedef uint8_t LaneBytes8 __attribute__((vector_size(8)));
typedef float LaneFloats16 __attribute__((vector_size(64)));
typedef int32_t LaneInts16 __attribute__((vector_size(64)));
typedef uint8_t LaneBytes16 __attribute__((vector_size(16)));

template <int Width> struct LaneVectors;
template <> struct LaneVectors<8>
{
    using F = LaneFloats8;
    using I = LaneInts8;
    using B = LaneBytes8;
};
template <> struct LaneVectors<16>
{
    using F = LaneFloats16;
    using I = LaneInts16;
    using B = LaneBytes16;
};

template <int Width> struct EnvelopeLanes
{
    static constexpr int kWidth = Width;
    using F = typename LaneVectors<Width>::F;
    using I = typename LaneVectors<Width>::I;

    // 1, 2, 4, ... per lane.
    static I laneBits()
    {
        I bits{};
        for (int l = 0; l < Width; ++l)
            bits[l] = 1 << l;
        return bits;
    }
    // The bytes p[0..Width-1] widened.
    static I bytes(const uint8_t* p)
    {
        typename LaneVectors<Width>::B narrow;
        std::memcpy(&narrow, p, sizeof narrow);
        return __builtin_convertvector(narrow, I);
    }
};

// The targets of the lanes whose power (1 attack, 2 decay, 3 release curve) is set, formed as
// stepGenerator forms them; the other lanes keep theirs.
template <class W>
typename W::F curvedTargets(const EnvelopeSettings& s, int e, typename W::F targets, const int32_t* powers,
                            typename W::F bases, typename W::F starts)
{
    const float sustain = s.sustainLevel[e];
    for (int v = 0; v < W::kWidth; ++v)
    {
        switch (powers[v])
        {
        case 1:
            targets[v] = curved(bases[v], s.attackCurve[e]);
            break;
        case 2:
            targets[v] = sustain + curved(bases[v], s.decayCurve[e]) * (1.0f - sustain);
            break;
        case 3:
        {
            const float start = starts[v];
            float shaped = start + curved(bases[v], s.releaseCurve[e]) * (kReleaseEndOutput - start);
            shaped = shaped >= -1.0f ? shaped : -1.0f;
            targets[v] = shaped <= start ? shaped : start;
            break;
        }
        default:
            break;
        }
    }
    return targets;
}

// stepGenerator for voices o..o+W::kWidth-1 of slot e at once, storing only the lanes whose chosen flag is
// set: the same operations per lane as stepGenerator, its branches as selects. The curve powers
// are taken per lane afterwards, only where a chosen lane's target needs one.
template <class W> void stepGeneratorChunk(EnvelopeState& st, const EnvelopeSettings& s, int e, int o, uint32_t voices, float n,
                        const uint8_t* gate, bool pedalHolds)
{
    // The flags are formed in registers: a vector load of values just stored one by one would
    // wait for the stores to retire.
    const typename W::I laneBit = W::laneBits() << o;
    const typename W::I chosen = ((typename W::I{} + static_cast<int32_t>(voices)) & laneBit) != 0;
    const typename W::I held =
        (W::bytes(gate + o) == 1) | (typename W::I{} + (pedalHolds ? -1 : 0));
    typename W::F envTimeIn, retriggerIn, levelIn, targetIn, releaseIn, keySpeed, velocitySpeed, speedMod;
    typename W::I stageIn;
    std::memcpy(&envTimeIn, st.envTime[e] + o, sizeof envTimeIn);
    std::memcpy(&retriggerIn, st.retriggerTime[e] + o, sizeof retriggerIn);
    std::memcpy(&levelIn, st.level[e] + o, sizeof levelIn);
    std::memcpy(&targetIn, st.target[e] + o, sizeof targetIn);
    std::memcpy(&releaseIn, st.releaseStart[e] + o, sizeof releaseIn);
    std::memcpy(&keySpeed, st.keySpeed[e] + o, sizeof keySpeed);
    std::memcpy(&velocitySpeed, st.velocitySpeed[e] + o, sizeof velocitySpeed);
    std::memcpy(&speedMod, st.speedMod[e] + o, sizeof speedMod);
    std::memcpy(&stageIn, st.stage[e] + o, sizeof stageIn);

    const float sustain = s.sustainLevel[e];
    const typename W::F zero = {};
    const typename W::F one = zero + 1.0f;
    const typename W::I attack = typename W::I{} + static_cast<int32_t>(kAttack);
    const typename W::I decay = typename W::I{} + static_cast<int32_t>(kDecay);
    const typename W::I sustainStage = typename W::I{} + static_cast<int32_t>(kSustain);

    const typename W::I restart = retriggerIn > s.retriggerPeriod[e];
    typename W::I stage = restart ? attack : stageIn;
    typename W::F level = restart ? zero : levelIn;
    const typename W::F envTimeBefore = restart ? zero : envTimeIn;
    const typename W::F retriggerBefore = restart ? zero : retriggerIn;
    const typename W::F k = keySpeed * n;
    const typename W::F retrigger = retriggerBefore + k;
    const typename W::F dt = k * velocitySpeed * s.globalEnvSpeed * speedMod;
    const typename W::F envTime = envTimeBefore + dt;
    const typename W::F prev = targetIn;

    // Held: sustain fade, attack (into decay past the hold), decay (into sustain).
    typename W::F heldLevel = level;
    typename W::I heldStage = stage;
    const typename W::F faded = heldLevel + s.fadeRate[e] * dt;
    const typename W::F fadedClamped = faded > 0.0f ? (faded < 1.0f ? faded : one) : zero;
    heldLevel = heldStage == sustainStage ? fadedClamped : heldLevel;
    const typename W::I attacking = heldStage == attack;
    const typename W::F raised = heldLevel + s.attackRate[e] * dt;
    heldLevel = attacking ? (1.0f < raised ? one : raised) : heldLevel;
    heldStage = (attacking & (envTime > static_cast<float>(s.holdEnd[e]))) ? decay : heldStage;
    const typename W::I decaying = heldStage == decay;
    const typename W::F lowered = heldLevel - s.decayRate[e] * dt;
    const typename W::F sustainLanes = zero + sustain;
    heldLevel = decaying ? (lowered < sustain ? sustainLanes : lowered) : heldLevel;
    heldStage = (decaying & (lowered < sustain)) ? sustainStage : heldStage;

    // Released: from the output at the release start, falling to 0.
    const typename W::I releaseBegins = releaseIn == -1.0f;
    const typename W::F releaseStart = releaseBegins ? prev : releaseIn;
    const typename W::F fallen = (releaseBegins ? prev : level) - s.releaseRate[e] * dt;
    const typename W::F releasedLevel = fallen < 0.0f ? zero : fallen;

    const typename W::I isHeld = held != 0;
    level = isHeld ? heldLevel : releasedLevel;
    stage = isHeld ? heldStage : stage;
    level = envTime < static_cast<float>(s.preDelayEnd[e]) ? zero : level;

    // The targets where no power is needed, and which power the others need.
    const typename W::I attackTarget = isHeld & (stage == attack);
    const typename W::I decayTarget = isHeld & (stage == decay);
    const typename W::I sustainTarget = isHeld & ~attackTarget & ~decayTarget;
    if (std::fabs(s.fadeRate[e]) < 1e-7f)
        level = sustainTarget ? sustainLanes : level;
    const typename W::F r = releaseStart;
    const typename W::F decayX = (level - sustain) / (1.0f - sustain);
    const typename W::F releaseX = (level - r) / (kReleaseEndLevel - r);
    const typename W::I beyond = level > r;
    typename W::F t = r + 0.0f * (kReleaseEndOutput - r);
    t = t >= -1.0f ? t : zero - 1.0f;
    t = t <= r ? t : r;
    const typename W::F released = beyond ? r : t;
    const bool decayFlat = sustain > 0.999f;
    const typename W::F decayed = zero + (decayFlat ? sustain : sustain + 0.0f * (1.0f - sustain));
    const typename W::F target = attackTarget ? zero : (decayTarget ? decayed : (isHeld ? level : released));
    const typename W::I none = typename W::I{};
    const typename W::I attackPower = level >= 0.0f ? none + 1 : none;
    const typename W::I decayPower = decayFlat ? none : (decayX >= 0.0f ? none + 2 : none);
    const typename W::I releasePower = (~beyond & (releaseX >= 0.0f)) ? none + 3 : none;
    const typename W::I power = attackTarget ? attackPower : (decayTarget ? decayPower : (isHeld ? none : releasePower));
    const typename W::F powerBase = attackTarget ? level : (decayTarget ? decayX : releaseX);

    const typename W::I c = chosen != 0;
    const typename W::F envTimeOut = c ? envTime : envTimeIn;
    const typename W::F retriggerOut = c ? retrigger : retriggerIn;
    const typename W::F levelOut = c ? level : levelIn;
    const typename W::I stageOut = c ? stage : stageIn;
    const typename W::F releaseOut = (c & ~isHeld) ? releaseStart : releaseIn;
    typename W::F outputIn;
    std::memcpy(&outputIn, st.envelopeOutput[e] + o, sizeof outputIn);
    const typename W::F outputOut = c ? prev : outputIn;
    std::memcpy(st.envTime[e] + o, &envTimeOut, sizeof envTimeOut);
    std::memcpy(st.retriggerTime[e] + o, &retriggerOut, sizeof retriggerOut);
    std::memcpy(st.level[e] + o, &levelOut, sizeof levelOut);
    std::memcpy(st.stage[e] + o, &stageOut, sizeof stageOut);
    std::memcpy(st.releaseStart[e] + o, &releaseOut, sizeof releaseOut);
    std::memcpy(st.envelopeOutput[e] + o, &outputOut, sizeof outputOut);

    typename W::F targetOut = c ? target : targetIn;
    const typename W::I powerOut = c ? power : none;
    int32_t powers[W::kWidth];
    std::memcpy(powers, &powerOut, sizeof powers);
    int32_t anyPower = 0;
    for (int v = 0; v < W::kWidth; ++v)
        anyPower |= powers[v];
    if (anyPower != 0)
        targetOut = curvedTargets<W>(s, e, targetOut, powers, powerBase, releaseStart);
    std::memcpy(st.target[e] + o, &targetOut, sizeof targetOut);
    typename W::F incrementIn;
    std::memcpy(&incrementIn, st.envelopeIncrement[e] + o, sizeof incrementIn);
    const typename W::F increment = (targetOut - prev) / n + kDenormalGuard;
    const typename W::F incrementOut = c ? increment : incrementIn;
    std::memcpy(st.envelopeIncrement[e] + o, &incrementOut, sizeof incrementOut);
}


// The oscillator levels and bus level sums of voices o..o+W::kWidth-1, as oscillatorGain and
// updateEnvelopes form them (the sums from 0 in oscillator order), stored for the chosen lanes.
template <class W>
void oscillatorLevelChunk(const OscillatorLevelJob& job, const EnvelopeState& st, const EnvelopeLaneInputs& in,
                          int o, uint32_t voices, EnvelopeOutputs& out)
{
    using F = typename W::F;
    using I = typename W::I;
    const I chosen = ((I{} + static_cast<int32_t>(voices)) & (W::laneBits() << o)) != 0;
    F tremoloOut, velocity, globalVolume;
    std::memcpy(&tremoloOut, in.tremoloUnipolarOut + o, sizeof tremoloOut);
    std::memcpy(&velocity, in.velocityCurveValue + o, sizeof velocity);
    for (int l = 0; l < W::kWidth; ++l)
        globalVolume[l] = in.voiceDestinations[o + l][kGlobalVolumeDestination];
    const float tremolo = job.tremoloAmount;
    const F zero = F{};
    F busLevel[kVoiceBusCount];
    for (F& sum : busLevel)
        sum = zero;
    for (int i = 0; i < kOscillators; ++i)
    {
        if (!job.enabled[i])
            continue;
        F oscVolume;
        for (int l = 0; l < W::kWidth; ++l)
            oscVolume[l] = in.voiceDestinations[o + l][job.destination[i]];
        F envelope;
        std::memcpy(&envelope, st.envelopeOutput[kEnvelopeSlotOscA + i] + o, sizeof envelope);
        const float amount = job.envelopeAmount[i];
        const float w = job.velocityWeight[i];
        F g = oscVolume * globalVolume * job.volumeGain[i];
        g = g * ((1.0f - tremolo) + tremolo * tremoloOut);
        g = g < 0.0f ? zero : g;
        g = g * ((1.0f - amount) + amount * envelope) * ((1.0f - w) + w * velocity);
        if (job.invert[i])
            g = -g;
        if (job.bus[i] >= 0)
            busLevel[job.bus[i]] += g;
        F levelIn;
        std::memcpy(&levelIn, out.level[i] + o, sizeof levelIn);
        const F level = chosen ? g * job.oversampleGain : levelIn;
        std::memcpy(out.level[i] + o, &level, sizeof level);
    }
    for (int d = 0; d < kVoiceBusCount; ++d)
    {
        F sumIn;
        std::memcpy(&sumIn, out.voiceBusLevel[d] + o, sizeof sumIn);
        const F sum = chosen ? busLevel[d] : sumIn;
        std::memcpy(out.voiceBusLevel[d] + o, &sum, sizeof sum);
    }
}

template <int Width>
void oscillatorLevelLanesWith(const OscillatorLevelJob& job, const EnvelopeState& st, const EnvelopeLaneInputs& in,
                              uint32_t voices, EnvelopeOutputs& out)
{
    for (int o = 0; o < kLanes; o += Width)
        if ((voices >> o) & ((1u << Width) - 1u))
            oscillatorLevelChunk<EnvelopeLanes<Width>>(job, st, in, o, voices, out);
}

// stepGenerator of slot e for every voice whose bit is set in voices.
template <int Width>
void stepGeneratorLanesWith(EnvelopeState& st, const EnvelopeSettings& s, int e, uint32_t voices, float n,
                            const uint8_t* gate, bool pedalHolds)
{
    for (int o = 0; o < kLanes; o += Width)
        if ((voices >> o) & ((1u << Width) - 1u))
            stepGeneratorChunk<EnvelopeLanes<Width>>(st, s, e, o, voices, n, gate, pedalHolds);
}
} // namespace
