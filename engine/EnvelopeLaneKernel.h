#pragma once
// The envelope generators' block step (stepGenerator in Envelopes.cpp) and the oscillator levels
// across voices, written once over a lane width (8 lanes for AVX2, 16 for AVX-512) with the
// compiler's vector extension: element-wise IEEE operations (no fused multiply-adds), comparisons
// giving 0 / -1 per lane, selects as m ? a : b. Every lane does the scalar operations in their
// order (or, where noted, one that gives the same float by definition), so the results equal them
// bit for bit. The lane templates are instantiated only by the translation units compiled
// for an instruction set; everything here has internal linkage. Envelopes.cpp shares the stages,
// constants and curve.

#include "engine/EnvelopeState.h"
#include "engine/Envelopes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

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
// Modulation destination codes of the oscillator gains "Volume A".."Volume F" (factors).
constexpr int kOscVolumeDestinations[kOscillators] = {11, 22, 33, 40, 47, 54};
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
typedef float LaneFloats16 __attribute__((vector_size(64)));
typedef int32_t LaneInts16 __attribute__((vector_size(64)));

template <int Width> struct LaneVectors;
template <> struct LaneVectors<8>
{
    using F = LaneFloats8;
    using I = LaneInts8;
};
template <> struct LaneVectors<16>
{
    using F = LaneFloats16;
    using I = LaneInts16;
};

// The operations that need the instruction set's own instructions, defined only where the
// translation unit is compiled for it: a column of the voices' destination rows (the rows lie
// 101 floats apart; the lanes are assembled in registers, as a vector load of a buffer just
// filled by narrow stores would wait for them to retire, and a gather is slower still), the
// lanes of a flag vector as bits, Width bytes widened to lanes (one instruction; the compiler's
// own widening of a byte vector goes through the integer registers byte by byte), and a store of
// the lanes whose bit is set in chosen (all others keep their memory).
template <int Width> struct LaneMemory;
#if defined(__AVX512F__)
template <> struct LaneMemory<16>
{
    using F = LaneFloats16;
    using I = LaneInts16;
    static F column(const float (*rows)[kModRowSize], int o, int d)
    {
        const float(*r)[kModRowSize] = rows + o;
        return reinterpret_cast<F>(_mm512_setr_ps(r[0][d], r[1][d], r[2][d], r[3][d], r[4][d], r[5][d],
                                                  r[6][d], r[7][d], r[8][d], r[9][d], r[10][d], r[11][d],
                                                  r[12][d], r[13][d], r[14][d], r[15][d]));
    }
    static uint32_t bits(I flags)
    {
        return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(flags), reinterpret_cast<__m512i>(flags));
    }
    static I bytes(const uint8_t* p)
    {
        return reinterpret_cast<I>(_mm512_maskz_cvtepu8_epi32(
            static_cast<__mmask16>(0xffff), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    static void store(float* p, F v, uint32_t chosen)
    {
        _mm512_mask_storeu_ps(p, static_cast<__mmask16>(chosen), reinterpret_cast<__m512>(v));
    }
    static void store(int32_t* p, I v, uint32_t chosen)
    {
        _mm512_mask_storeu_epi32(p, static_cast<__mmask16>(chosen), reinterpret_cast<__m512i>(v));
    }
};
#endif
#if defined(__AVX2__)
template <> struct LaneMemory<8>
{
    using F = LaneFloats8;
    using I = LaneInts8;
    static F column(const float (*rows)[kModRowSize], int o, int d)
    {
        const float(*r)[kModRowSize] = rows + o;
        return reinterpret_cast<F>(
            _mm256_setr_ps(r[0][d], r[1][d], r[2][d], r[3][d], r[4][d], r[5][d], r[6][d], r[7][d]));
    }
    static uint32_t bits(I flags)
    {
        return static_cast<uint32_t>(
            _mm256_movemask_ps(_mm256_castsi256_ps(reinterpret_cast<__m256i>(flags != 0))));
    }
    static I bytes(const uint8_t* p)
    {
        return reinterpret_cast<I>(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    // All lanes chosen (the usual case) store at once; otherwise the lanes are merged with memory.
    static void store(float* p, F v, uint32_t chosen)
    {
        if (chosen != 0xffu)
        {
            F in;
            std::memcpy(&in, p, sizeof in);
            v = ((I{} + static_cast<int32_t>(chosen)) & laneBit()) != 0 ? v : in;
        }
        std::memcpy(p, &v, sizeof v);
    }
    static void store(int32_t* p, I v, uint32_t chosen)
    {
        if (chosen != 0xffu)
        {
            I in;
            std::memcpy(&in, p, sizeof in);
            v = ((I{} + static_cast<int32_t>(chosen)) & laneBit()) != 0 ? v : in;
        }
        std::memcpy(p, &v, sizeof v);
    }
    static I laneBit() { return I{1, 2, 4, 8, 16, 32, 64, 128}; }
};
#endif

template <int Width> struct EnvelopeLanes
{
    static constexpr int kWidth = Width;
    using F = typename LaneVectors<Width>::F;
    using I = typename LaneVectors<Width>::I;
    using Memory = LaneMemory<Width>;
    // The bits of voices o..o+Width-1, from bit 0.
    static uint32_t chunkBits(uint32_t voices, int o) { return (voices >> o) & ((1u << Width) - 1u); }
};

// The targets of the lanes whose bit is set in lanes, by their power (1 attack, 2 decay, 3 release
// curve), formed as stepGenerator forms them; the other lanes keep theirs.
template <class W>
typename W::F curvedTargets(const EnvelopeSettings& s, int e, typename W::F targets, uint32_t lanes,
                            const int32_t* powers, typename W::F bases, typename W::F starts)
{
    const float sustain = s.sustainLevel[e];
    for (; lanes != 0; lanes &= lanes - 1u)
    {
        const int v = __builtin_ctz(lanes);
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

// How (target - prev) / n is formed, worked out once for all the generators of a step. x / n for
// n = 2^k (the render loop's 4) is x x 2^-k: the same real number, so the same rounded float,
// whatever x is (subnormal, infinite or NaN too). The product waits less.
struct IncrementForm
{
    float n;
    float inverse;
    bool powerOfTwo;
};

inline IncrementForm incrementForm(float n)
{
    const bool small = n >= 1.0f && n <= 1073741824.0f;
    const int32_t whole = small ? static_cast<int32_t>(n) : 0;
    const bool powerOfTwo = small && static_cast<float>(whole) == n && (whole & (whole - 1)) == 0;
    return {n, 1.0f / n, powerOfTwo};
}

template <class F> F increments(const IncrementForm& form, F delta)
{
    if (form.powerOfTwo)
        return delta * form.inverse + kDenormalGuard;
    return delta / form.n + kDenormalGuard;
}

// stepGenerator for voices o..o+W::kWidth-1 of slot e at once, storing only the lanes whose bit is
// set in chosen (the chunk's bits, from bit 0): the same operations per lane as stepGenerator, its
// branches as selects. The curve powers are taken per lane afterwards, only where a chosen lane's
// target needs one. held is -1 in the lanes that are held (gate on or pedal).
template <class W>
[[gnu::noinline]] void stepGeneratorChunkFull(EnvelopeState& st, const EnvelopeSettings& s, int e, int o,
                                              uint32_t chosen, typename W::I held, const IncrementForm& form)
{
    const float n = form.n;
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
    using Memory = typename W::Memory;
    const typename W::F sustainLanes = zero + sustain;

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
    // The curve bases are read only in the lanes that decay (with a sloped decay) or are
    // released: the divisions run only when a chosen lane needs them.
    const uint32_t heldBits = Memory::bits(isHeld);
    const bool decayFlat = sustain > 0.999f;
    typename W::F decayX = zero, releaseX = zero;
    if (!decayFlat && (chosen & Memory::bits(decayTarget)) != 0)
        decayX = (level - sustain) / (1.0f - sustain);
    if ((chosen & ~heldBits) != 0)
        releaseX = (level - r) / (kReleaseEndLevel - r);
    const typename W::I beyond = level > r;
    typename W::F t = r + 0.0f * (kReleaseEndOutput - r);
    t = t >= -1.0f ? t : zero - 1.0f;
    t = t <= r ? t : r;
    const typename W::F released = beyond ? r : t;
    const typename W::F decayed = zero + (decayFlat ? sustain : sustain + 0.0f * (1.0f - sustain));
    const typename W::F target = attackTarget ? zero : (decayTarget ? decayed : (isHeld ? level : released));
    const typename W::I none = typename W::I{};
    const typename W::I attackPower = level >= 0.0f ? none + 1 : none;
    const typename W::I decayPower = decayFlat ? none : (decayX >= 0.0f ? none + 2 : none);
    const typename W::I releasePower = (~beyond & (releaseX >= 0.0f)) ? none + 3 : none;
    const typename W::I power =
        attackTarget ? attackPower : (decayTarget ? decayPower : (isHeld ? none : releasePower));
    const typename W::F powerBase = attackTarget ? level : (decayTarget ? decayX : releaseX);

    // Only the chosen lanes are stored; the held ones also keep their release start.
    Memory::store(st.envTime[e] + o, envTime, chosen);
    Memory::store(st.retriggerTime[e] + o, retrigger, chosen);
    Memory::store(st.level[e] + o, level, chosen);
    Memory::store(st.stage[e] + o, stage, chosen);
    Memory::store(st.releaseStart[e] + o, releaseStart, chosen & ~heldBits);
    Memory::store(st.envelopeOutput[e] + o, prev, chosen);

    typename W::F targetOut = target;
    const uint32_t powered = chosen & Memory::bits(power);
    if (powered != 0)
    {
        int32_t powers[W::kWidth];
        std::memcpy(powers, &power, sizeof powers);
        targetOut = curvedTargets<W>(s, e, targetOut, powered, powers, powerBase, releaseStart);
    }
    Memory::store(st.target[e] + o, targetOut, chosen);
    Memory::store(st.envelopeIncrement[e] + o, increments(form, targetOut - prev), chosen);
}

// stepGeneratorChunkFull, with the usual state of held notes taken first: chosen lanes all held in
// Sustain without a fade and none restarting. There the level and the target are the sustain level
// whatever the pre-delay, as the full form gives them, and the stage and the release start stay;
// the envelope and retrigger times run on from their stored values (no lane restarts).
template <class W>
inline void stepGeneratorChunk(EnvelopeState& st, const EnvelopeSettings& s, int e, int o, uint32_t chosen,
                               typename W::I held, const IncrementForm& form)
{
    using Memory = typename W::Memory;
    if (std::fabs(s.fadeRate[e]) < 1e-7f)
    {
        typename W::F retriggerIn;
        typename W::I stageIn;
        std::memcpy(&retriggerIn, st.retriggerTime[e] + o, sizeof retriggerIn);
        std::memcpy(&stageIn, st.stage[e] + o, sizeof stageIn);
        const typename W::I steady =
            held & (stageIn == static_cast<int32_t>(kSustain)) & ~(retriggerIn > s.retriggerPeriod[e]);
        if ((chosen & ~Memory::bits(steady)) == 0)
        {
            typename W::F envTimeIn, targetIn, keySpeed, velocitySpeed, speedMod;
            std::memcpy(&envTimeIn, st.envTime[e] + o, sizeof envTimeIn);
            std::memcpy(&targetIn, st.target[e] + o, sizeof targetIn);
            std::memcpy(&keySpeed, st.keySpeed[e] + o, sizeof keySpeed);
            std::memcpy(&velocitySpeed, st.velocitySpeed[e] + o, sizeof velocitySpeed);
            std::memcpy(&speedMod, st.speedMod[e] + o, sizeof speedMod);
            const typename W::F k = keySpeed * form.n;
            const typename W::F dt = k * velocitySpeed * s.globalEnvSpeed * speedMod;
            const typename W::F sustainLanes = typename W::F{} + s.sustainLevel[e];
            Memory::store(st.envTime[e] + o, envTimeIn + dt, chosen);
            Memory::store(st.retriggerTime[e] + o, retriggerIn + k, chosen);
            Memory::store(st.level[e] + o, sustainLanes, chosen);
            Memory::store(st.envelopeOutput[e] + o, targetIn, chosen);
            Memory::store(st.target[e] + o, sustainLanes, chosen);
            Memory::store(st.envelopeIncrement[e] + o, increments(form, sustainLanes - targetIn), chosen);
            return;
        }
    }
    stepGeneratorChunkFull<W>(st, s, e, o, chosen, held, form);
}

// The oscillator levels and bus level sums of voices o..o+W::kWidth-1, as oscillatorGain and
// updateEnvelopes form them (the sums from 0 in oscillator order), stored for the chosen lanes.
// The tremolo factor is the same for every oscillator, so it is formed once: the same operations
// on the same values give the same bits.
template <class W>
void oscillatorLevelChunk(const OscillatorLevelJob& job, const EnvelopeState& st,
                          const EnvelopeLaneInputs& in, int o, uint32_t voices, EnvelopeOutputs& out)
{
    using F = typename W::F;
    using Memory = typename W::Memory;
    const uint32_t chosen = W::chunkBits(voices, o);
    F tremoloOut, velocity;
    std::memcpy(&tremoloOut, in.tremoloUnipolarOut + o, sizeof tremoloOut);
    std::memcpy(&velocity, in.velocityCurveValue + o, sizeof velocity);
    const F globalVolume = Memory::column(in.voiceDestinations, o, kGlobalVolumeDestination);
    OscillatorLevelMemo& memo = out.levelMemo;
    const float tremolo = job.tremoloAmount;
    const F tremoloFactor = (1.0f - tremolo) + tremolo * tremoloOut;
    const F zero = F{};
    F gain[kOscillators];
    uint32_t busMembers[kVoiceBusCount] = {};
    for (int i = 0; i < kOscillators; ++i)
    {
        if (!job.enabled[i])
            continue;
        F oscVolume;
        std::memcpy(&oscVolume, in.oscVolume[i] + o, sizeof oscVolume);
        F envelope;
        std::memcpy(&envelope, st.envelopeOutput[kEnvelopeSlotOscA + i] + o, sizeof envelope);
        const float amount = job.envelopeAmount[i];
        const float w = job.velocityWeight[i];
        F g = oscVolume * globalVolume * job.volumeGain[i];
        g = g * tremoloFactor;
        g = g < 0.0f ? zero : g;
        g = g * ((1.0f - amount) + amount * envelope) * ((1.0f - w) + w * velocity);
        if (job.invert[i])
            g = -g;
        gain[i] = g;
        if (job.bus[i] >= 0)
            busMembers[job.bus[i]] |= 1u << i;
        Memory::store(out.level[i] + o, g * job.oversampleGain, chosen);
    }
    // Each sum from 0, its oscillators added in oscillator order.
    for (int d = 0; d < kVoiceBusCount; ++d)
    {
        F sum = zero;
        for (uint32_t m = busMembers[d]; m != 0; m &= m - 1u)
            sum += gain[__builtin_ctz(m)];
        Memory::store(out.voiceBusLevel[d] + o, sum, chosen);
    }

    // The chosen lanes' own inputs, for the memo (the engine-wide ones are the caller's).
    Memory::store(memo.velocity + o, velocity, chosen);
    Memory::store(memo.tremoloOut + o, tremoloOut, chosen);
    Memory::store(memo.globalVolume + o, globalVolume, chosen);
    for (int i = 0; i < kOscillators; ++i)
    {
        F envelope, oscVolume;
        std::memcpy(&envelope, st.envelopeOutput[kEnvelopeSlotOscA + i] + o, sizeof envelope);
        std::memcpy(&oscVolume, in.oscVolume[i] + o, sizeof oscVolume);
        Memory::store(memo.envelope[i] + o, envelope, chosen);
        Memory::store(memo.oscVolume[i] + o, oscVolume, chosen);
    }
}

// Whether the own inputs of the voices of o..o+W::kWidth-1 whose bit is set in voices all hold
// the bits the memo keeps for them: velocity, tremolo output, the six oscillator envelope outputs
// and volume factors and the global volume factor. The bits are compared (not the values: -0 and
// 0 may give other levels).
template <class W>
bool oscillatorLevelsKeptChunk(const EnvelopeState& st, const EnvelopeLaneInputs& in, int o, uint32_t voices,
                               const OscillatorLevelMemo& memo)
{
    using I = typename W::I;
    const auto load = [o](const float* p)
    {
        I v;
        std::memcpy(&v, p + o, sizeof v);
        return v;
    };
    I differs = load(in.velocityCurveValue) ^ load(memo.velocity);
    differs |= load(in.tremoloUnipolarOut) ^ load(memo.tremoloOut);
    for (int i = 0; i < kOscillators; ++i)
    {
        differs |= load(st.envelopeOutput[kEnvelopeSlotOscA + i]) ^ load(memo.envelope[i]);
        differs |= load(in.oscVolume[i]) ^ load(memo.oscVolume[i]);
    }
    const I globalVolume =
        reinterpret_cast<I>(W::Memory::column(in.voiceDestinations, o, kGlobalVolumeDestination));
    differs |= globalVolume ^ load(memo.globalVolume);
    return (W::Memory::bits(differs) & W::chunkBits(voices, o)) == 0;
}

template <int Width>
void oscillatorLevelLanesWith(const OscillatorLevelJob& job, const EnvelopeState& st,
                              const EnvelopeLaneInputs& in, uint32_t voices, EnvelopeOutputs& out)
{
    for (int o = 0; o < kLanes; o += Width)
        if (EnvelopeLanes<Width>::chunkBits(voices, o) != 0)
            oscillatorLevelChunk<EnvelopeLanes<Width>>(job, st, in, o, voices, out);
}

template <int Width>
bool oscillatorLevelsKeptWith(const EnvelopeState& st, const EnvelopeLaneInputs& in, uint32_t voices,
                              const OscillatorLevelMemo& memo)
{
    for (int o = 0; o < kLanes; o += Width)
        if (EnvelopeLanes<Width>::chunkBits(voices, o) != 0 &&
            !oscillatorLevelsKeptChunk<EnvelopeLanes<Width>>(st, in, o, voices, memo))
            return false;
    return true;
}

// stepGenerator of every slot whose bit is set in slots for every voice whose bit is set in voices.
// Each generator reads and writes only its own slot's and voice's state, so the order of the steps
// does not matter: chunk after chunk, the slots of each in turn.
template <int Width>
void stepGeneratorLanesWith(EnvelopeState& st, const EnvelopeSettings& s, uint32_t slots, uint32_t voices,
                            float n, const uint8_t* gate, bool pedalHolds)
{
    using W = EnvelopeLanes<Width>;
    const IncrementForm form = incrementForm(n);
    for (int o = 0; o < kLanes; o += Width)
    {
        const uint32_t chosen = W::chunkBits(voices, o);
        if (chosen == 0)
            continue;
        // The held flags are formed in registers: a vector load of values just stored one by one
        // would wait for the stores to retire.
        const typename W::I held =
            (W::Memory::bytes(gate + o) == 1) | (typename W::I{} + (pedalHolds ? -1 : 0));
        for (uint32_t m = slots; m != 0; m &= m - 1u)
            stepGeneratorChunk<W>(st, s, __builtin_ctz(m), o, chosen, held, form);
    }
}
} // namespace
