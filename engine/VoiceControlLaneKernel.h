#pragma once
// The pitch and filter tick (tickVoiceControl in VoiceControl.cpp) across voices, written once
// over a lane width (8 lanes for AVX2, 16 for AVX-512) with the compiler's vector extension:
// element-wise IEEE operations (no fused multiply-adds), comparisons giving 0 / -1 per lane,
// selects as m ? a : b. Every lane does the tick's operations in its order, so the results equal
// it bit for bit; what the vector operations cannot give exactly (std::pow, and std::fmax /
// std::fmin where NaNs or zeros of both signs meet) is taken per lane from the functions the
// scalar tick uses. The lane templates are instantiated only by the translation units compiled
// for an instruction set; everything here has internal linkage.

#include "engine/VoiceControlLanes.h"
#include "params/ModMatrixCodes.h"

#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace
{
// Destinations of the matrix that the pitch and the cutoffs read (as VoiceControl.cpp names them).
constexpr int kTickDestGlobalPitch = 2;
constexpr int kTickDestGlobalFine = 92;
constexpr int kTickDestSemi[kOscillators] = {12, 23, 34, 41, 48, 55};
constexpr int kTickDestFine[kOscillators] = {13, 24, 35, 42, 49, 56};
constexpr int kTickDestFilterFrequency[kVoiceFilters] = {61, 69};
constexpr bool tickCodesNameTheMatrixLanes()
{
    for (int n = 0; n < kOscillators; ++n)
        if (modDestinationCode(n, kOscFieldSemitones) != kTickDestSemi[n] ||
            modDestinationCode(n, kOscFieldFine) != kTickDestFine[n])
            return false;
    for (int f = 0; f < kVoiceFilters; ++f)
        if (modDestinationCode(f, kOscFieldFilterFreq) != kTickDestFilterFrequency[f])
            return false;
    return kModDestGlobalPitch == kTickDestGlobalPitch && kModDestGlobalFine == kTickDestGlobalFine;
}
static_assert(tickCodesNameTheMatrixLanes(), "the matrix's lanes hold the destinations the tick reads");
constexpr int kTickEnvelopeSlot[kVoiceFilters] = {kEnvelopeSlotFilterA, kEnvelopeSlotFilterB};
constexpr int kTickLfo[kVoiceFilters] = {kLfoSlotFilterA, kLfoSlotFilterB};

// The vector types of each width (the vector size of a type cannot depend on a template
// parameter).
typedef float TickFloats4 __attribute__((vector_size(16)));
typedef int32_t TickInts4 __attribute__((vector_size(16)));
typedef double TickDoubles4 __attribute__((vector_size(32)));
typedef float TickFloats8 __attribute__((vector_size(32)));
typedef int32_t TickInts8 __attribute__((vector_size(32)));
typedef double TickDoubles8 __attribute__((vector_size(64)));
typedef float TickFloats16 __attribute__((vector_size(64)));
typedef int32_t TickInts16 __attribute__((vector_size(64)));

// F, I: a lane's float and int32; the half-width HF, HI and HD (doubles) fill one register of the
// instruction set, so the conversions run in halves.
template <int Width> struct TickVectors;
template <> struct TickVectors<8>
{
    using F = TickFloats8;
    using I = TickInts8;
    using HF = TickFloats4;
    using HI = TickInts4;
    using HD = TickDoubles4;
};
template <> struct TickVectors<16>
{
    using F = TickFloats16;
    using I = TickInts16;
    using HF = TickFloats8;
    using HI = TickInts8;
    using HD = TickDoubles8;
};

template <int Width> struct TickLanes
{
    static constexpr int kWidth = Width;
    using F = typename TickVectors<Width>::F;
    using I = typename TickVectors<Width>::I;
    using HF = typename TickVectors<Width>::HF;
    using HI = typename TickVectors<Width>::HI;
    using HD = typename TickVectors<Width>::HD;

    static F load(const float* p)
    {
        F x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    static I loadInts(const int32_t* p)
    {
        I x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    // p[l] = x[l] in the chosen lanes; the others keep theirs.
    static void store(float* p, I chosen, F x)
    {
        const F kept = load(p);
        const F merged = chosen ? x : kept;
        std::memcpy(p, &merged, sizeof merged);
    }
    static void store(int32_t* p, I chosen, I x)
    {
        const I kept = loadInts(p);
        const I merged = chosen ? x : kept;
        std::memcpy(p, &merged, sizeof merged);
    }
    // Column c of the voice-major rows o..o+Width-1 (one gather).
    static F column(const float (*rows)[kModRowSize], int o, int c)
    {
        F x;
#if defined(__AVX512F__)
        if constexpr (Width == 16)
        {
            const __m512i index = _mm512_add_epi32(
                _mm512_setr_epi32(0, kModRowSize, 2 * kModRowSize, 3 * kModRowSize, 4 * kModRowSize,
                                  5 * kModRowSize, 6 * kModRowSize, 7 * kModRowSize, 8 * kModRowSize,
                                  9 * kModRowSize, 10 * kModRowSize, 11 * kModRowSize, 12 * kModRowSize,
                                  13 * kModRowSize, 14 * kModRowSize, 15 * kModRowSize),
                _mm512_set1_epi32(o * kModRowSize + c));
            const __m512 g = _mm512_i32gather_ps(index, &rows[0][0], 4);
            std::memcpy(&x, &g, sizeof x);
            return x;
        }
#endif
#if defined(__AVX2__)
        if constexpr (Width == 8)
        {
            const __m256i index = _mm256_add_epi32(
                _mm256_setr_epi32(0, kModRowSize, 2 * kModRowSize, 3 * kModRowSize, 4 * kModRowSize,
                                  5 * kModRowSize, 6 * kModRowSize, 7 * kModRowSize),
                _mm256_set1_epi32(o * kModRowSize + c));
            const __m256 g = _mm256_i32gather_ps(&rows[0][0], index, 4);
            std::memcpy(&x, &g, sizeof x);
            return x;
        }
#endif
        for (int l = 0; l < Width; ++l)
            x[l] = rows[o + l][c];
        return x;
    }
    // -1 in the lanes of voices o..o+Width-1 whose bit is set in voices.
    static I chosenLanes(uint32_t voices, int o)
    {
        I bits{};
        for (int l = 0; l < Width; ++l)
            bits[l] = 1 << (o + l);
        return ((I{} + static_cast<int32_t>(voices)) & bits) != 0;
    }
    static bool any(I m)
    {
#if defined(__AVX512F__)
        if constexpr (Width == 16)
        {
            __m512i x;
            std::memcpy(&x, &m, sizeof x);
            return _mm512_test_epi32_mask(x, x) != 0;
        }
#endif
#if defined(__AVX2__)
        if constexpr (Width == 8)
        {
            __m256i x;
            std::memcpy(&x, &m, sizeof x);
            return _mm256_testz_si256(x, x) == 0;
        }
#endif
        int32_t lanes[Width];
        std::memcpy(lanes, &m, sizeof lanes);
        int32_t all = 0;
        for (int l = 0; l < Width; ++l)
            all |= lanes[l];
        return all != 0;
    }
    // x limited to 0..1; a NaN gives 0 (clamp01).
    static F clamp01(F x)
    {
        const F zero{};
        const F one = zero + 1.0f;
        return x > 0.0f ? (x < 1.0f ? x : one) : zero;
    }
    // dsp::truncateToInt(double(x)): toward zero, a NaN 0, saturating at the int32 limits.
    static HI truncateHalf(HF x)
    {
        constexpr double lowest = -2147483648.0;
        constexpr double highest = 2147483647.0;
        HD d = __builtin_convertvector(x, HD);
        const HD zero{};
        d = d == d ? d : zero;
        d = d <= lowest ? zero + lowest : d;
        d = d >= highest ? zero + highest : d;
        return __builtin_convertvector(d, HI);
    }
    // The halves go through register shuffles, not memory: a full-width load of two half-width
    // stores cannot be forwarded and stalls. The usual values lie inside the int32 range, where the
    // processor's own truncation gives the same integers; it gives INT32_MIN for any other value
    // (and for INT32_MIN itself), and then the saturating form decides for the whole vector.
    static I truncateToInt(F x)
    {
#if defined(__AVX512F__)
        if constexpr (Width == 16)
        {
            __m512 v;
            std::memcpy(&v, &x, sizeof v);
            const __m512i r = _mm512_cvttps_epi32(v);
            if (_mm512_cmpeq_epi32_mask(r, _mm512_set1_epi32(INT32_MIN)) == 0)
            {
                I out;
                std::memcpy(&out, &r, sizeof out);
                return out;
            }
        }
#endif
#if defined(__AVX2__)
        if constexpr (Width == 8)
        {
            __m256 v;
            std::memcpy(&v, &x, sizeof v);
            const __m256i r = _mm256_cvttps_epi32(v);
            if (_mm256_movemask_ps(
                    _mm256_castsi256_ps(_mm256_cmpeq_epi32(r, _mm256_set1_epi32(INT32_MIN)))) == 0)
            {
                I out;
                std::memcpy(&out, &r, sizeof out);
                return out;
            }
        }
#endif
        return truncateSaturating(x);
    }
    static I truncateSaturating(F x)
    {
        if constexpr (Width == 16)
        {
            const HI low = truncateHalf(__builtin_shufflevector(x, x, 0, 1, 2, 3, 4, 5, 6, 7));
            const HI high = truncateHalf(__builtin_shufflevector(x, x, 8, 9, 10, 11, 12, 13, 14, 15));
            return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        }
        else
        {
            const HI low = truncateHalf(__builtin_shufflevector(x, x, 0, 1, 2, 3));
            const HI high = truncateHalf(__builtin_shufflevector(x, x, 4, 5, 6, 7));
            return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
        }
    }
};

// The memo's 2^exponent of voices o..: the stored value where the stored exponent equals
// exponent, else (in the chosen lanes) 2^exponent formed and stored with its exponent.
template <class L>
typename L::F rememberedPower(PowerMemo& memo, int o, typename L::I chosen, typename L::F exponent)
{
    const typename L::I miss = chosen & ~(L::load(memo.exponent + o) == exponent);
    if (L::any(miss))
        for (int l = 0; l < L::kWidth; ++l)
            if (miss[l])
            {
                memo.exponent[o + l] = exponent[l];
                memo.value[o + l] = powerOfTwoValue(exponent[l]);
            }
    return L::load(memo.value + o);
}

// The tick of voices o..o+L::kWidth-1, storing only the chosen lanes.
template <class L>
void tickVoiceChunk(const VoiceTickJob& job, VoiceControlState& state, VoiceState& voices,
                    const VoiceControlInputs& in, int o, uint32_t voiceMask, VoiceTickCutoffs& out)
{
    using F = typename L::F;
    using I = typename L::I;
    const I chosen = L::chosenLanes(voiceMask, o);
    const float (*destinations)[kModRowSize] = in.voiceDestinations;
    const VoiceModulationValues& m = *in.modulation;

    // The glide step.
    const F pitch = L::load(voices.voicePitch + o);
    F glide = pitch;
    if (job.glides)
    {
        const F direction = L::load(voices.glideDirection + o);
        const F x = L::load(voices.glidePitch + o) + L::load(voices.glideRate + o);
        const I down = direction == -1.0f;
        const I up = direction == 1.0f;
        // Where both are numbers and not both zeros, std::fmax and std::fmin are the larger and
        // the smaller one.
        const F larger = x > pitch ? x : pitch;
        const F smaller = x < pitch ? x : pitch;
        glide = down ? larger : (up ? smaller : x);
        const I special =
            chosen & (down | up) & ((x != x) | (pitch != pitch) | ((x == 0.0f) & (pitch == 0.0f)));
        if (L::any(special))
            for (int l = 0; l < L::kWidth; ++l)
                if (special[l])
                    glide[l] = glideLimit(x[l], pitch[l], direction[l]);
    }
    L::store(voices.glidePitch + o, chosen, glide);

    // The destinations from the matrix's lanes where the caller gives them, else from the rows.
    const ModMatrixState* lanes = in.destinationLanes;
    auto destination = [&](const float* lane, int code)
    { return lanes ? L::load(lane + o) : L::column(destinations, o, code); };

    // The phase increments.
    const F global = (destination(lanes ? lanes->globalPitch : nullptr, kTickDestGlobalPitch) - 1.0f) +
                     destination(lanes ? lanes->globalFine : nullptr, kTickDestGlobalFine);
    const F keyPitch = glide + job.seqTuneOffset;
    for (int n = 0; n < kOscillators; ++n)
    {
        if (!job.oscWorked[n])
            continue;
        F sum = global + L::load(m.precisionDrift[n] + o);
        sum = sum + job.vibrato[n];
        sum = sum + job.twiceFine[n];
        sum = sum + destination(lanes ? lanes->oscDestinations[n].fine : nullptr, kTickDestFine[n]);
        sum = sum + destination(lanes ? lanes->oscDestinations[n].semitones : nullptr, kTickDestSemi[n]);
        sum = sum + job.semitones[n];
        sum = sum + job.pitchBend;
        const F octaves = sum / 12.0f;
        const F exponent = job.oscKeytrack[n] ? keyPitch + octaves : octaves + job.seqTuneOffset;
        const F factor = rememberedPower<L>(state.pitchPower[n], o, chosen, exponent);
        L::store(state.phaseIncrement[n] + o, chosen, L::truncateToInt(job.incrementScale[n] * factor));
    }

    // The cutoffs.
    for (int f = 0; f < kVoiceFilters; ++f)
    {
        if (!job.filterActive[f])
            continue;
        const F envelopeTerm = job.envelopeDepth[f] * L::load(in.envelopeOutput[kTickEnvelopeSlot[f]] + o);
        const F lfoTerm = job.lfoAmount[f] * L::load(in.lfoBipolarOut[kTickLfo[f]] + o);
        const F smoothed = (job.knob[f] + job.smoothCoef * L::load(state.smoothedCutoff[f] + o)) * job.smoothGain;
        L::store(state.smoothedCutoff[f] + o, chosen, smoothed);
        F y = job.cutoffHead[f] + destination(lanes ? lanes->oscDestinations[f].filterFreq : nullptr,
                                              kTickDestFilterFrequency[f]);
        y = y + lfoTerm;
        y = y + envelopeTerm;
        y = y + L::load(m.filterVelocity[f] + o);
        y = L::clamp01(y + smoothed);
        const F power = rememberedPower<L>(state.cutoffPower[f], o, chosen, 10.0f * y);
        const F cutoffHz = L::load(m.filterKeytrack[f] + o) * 20.0f * power;
        std::memcpy(out.cutoffHz[f] + o, &cutoffHz, sizeof cutoffHz);
    }
}

// The tick of every voice whose bit is set in voiceMask.
template <int Width>
void tickVoiceLanesWith(const VoiceTickJob& job, VoiceControlState& state, VoiceState& voices,
                        const VoiceControlInputs& in, uint32_t voiceMask, VoiceTickCutoffs& out)
{
    for (int o = 0; o < kLanes; o += Width)
        if ((voiceMask >> o) & ((1u << Width) - 1u))
            tickVoiceChunk<TickLanes<Width>>(job, state, voices, in, o, voiceMask, out);
}
} // namespace
