#pragma once
// The lane width of the per-sample voice paths: one lane per voice, so a field of the voice state is
// an array across all voices and the per-sample loops run over kLanes in voice order.
//
// This is also the one place for instruction-set choices. The voices of one sample can run as SIMD
// lanes: 16 floats in one AVX-512 register, or 2 x 8 with AVX2; the scalar path (one voice after the
// other) runs on any x86-64. Every lane does the arithmetic of the scalar path operation by
// operation (no fused multiply-adds, no approximations), so all paths give the same bits.
//
// The vector wrappers below exist only in translation units compiled for their instruction set
// (-mavx512f or -mavx2), and live in an unnamed namespace so that no inline function compiled for
// one instruction set can be picked by the linker for code that runs on a processor without it.

#include <cstdint>
#include <cstring>

constexpr int kLanes = 16;

namespace dsp
{
enum class LaneIsa : int32_t
{
    Scalar = 0, // one voice at a time, any x86-64
    Avx2 = 1,   // two halves of 8 lanes
    Avx512 = 2, // all 16 lanes at once
};

// True when this processor runs isa (Scalar always).
bool laneIsaSupported(LaneIsa isa);

// The widest path this processor runs.
LaneIsa widestLaneIsa();

// The path new instances use: the widest one, or the one the environment variable MIRN_SIMD names
// ("scalar", "avx2", "avx512"; read once per process), lowered to what the processor runs. An
// unknown name is ignored.
LaneIsa defaultLaneIsa();

// isa, lowered to the widest path at or below it that this processor runs.
LaneIsa supportedLaneIsaAtMost(LaneIsa isa);

// "scalar", "avx2" or "avx512".
const char* laneIsaName(LaneIsa isa);

// Bit l set for each lane l whose flag is not 0. (Out of line: compiled for the base instruction
// set only, whatever the caller's translation unit is compiled for.)
uint32_t laneBits(const uint8_t (&flags)[kLanes]);
} // namespace dsp

#if defined(__AVX2__)
#include <immintrin.h>

namespace dsp
{
namespace
{
// The conversions of the scalar path, as lanes: y (a float) widened to double, 0.5 added (or the
// warp's middle and then 0.5), truncated toward zero into int32 with a NaN giving 0 and values
// beyond the range saturating at its limits.
constexpr double kInt32Lowest = -2147483648.0;
constexpr double kInt32Highest = 2147483647.0;

// The bits of the 32-bit entry base[index].
template <class T> int32_t entryBits(const T* base, uint64_t index)
{
    static_assert(sizeof(T) == sizeof(int32_t));
    int32_t bits;
    std::memcpy(&bits, base + index, sizeof bits);
    return bits;
}

// Four table entries, base[index[0..3]], in one register, each loaded on its own (the indices read
// two at a time). Table reads built of these measure faster than a gather instruction, which the
// AMD Zen 5 runs at about one element per cycle; the lanes give the same bits either way.
template <class T> __m128i readFour(const T* base, const int32_t* index)
{
    uint64_t low, high;
    std::memcpy(&low, index, sizeof low);
    std::memcpy(&high, index + 2, sizeof high);
    __m128i x = _mm_cvtsi32_si128(entryBits(base, static_cast<uint32_t>(low)));
    x = _mm_insert_epi32(x, entryBits(base, low >> 32), 1);
    x = _mm_insert_epi32(x, entryBits(base, static_cast<uint32_t>(high)), 2);
    return _mm_insert_epi32(x, entryBits(base, high >> 32), 3);
}

template <class T> __m256i readEight(const T* base, const int32_t* index)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(readFour(base, index)), readFour(base, index + 4),
                                   1);
}
} // namespace
} // namespace dsp
#endif

#if defined(__AVX512F__)
namespace dsp
{
namespace
{
struct Avx512Lanes
{
    static constexpr int kWidth = 16;
    using F = __m512;
    using I = __m512i;
    using M = __mmask16;

    static F loadF(const float* p) { return _mm512_loadu_ps(p); }
    static I loadI(const int32_t* p) { return _mm512_loadu_si512(p); }
    static void storeF(float* p, M m, F v) { _mm512_mask_storeu_ps(p, m, v); }
    static void storeF(float* p, F v) { _mm512_storeu_ps(p, v); }
    static void storeI(int32_t* p, M m, I v) { _mm512_mask_storeu_epi32(p, m, v); }
    static void storeI(int32_t* p, I v) { _mm512_storeu_si512(p, v); }
    // p[l] = 1 or 0 as flags has lane l, for the lanes of m.
    static void storeFlags(uint8_t* p, M m, M flags)
    {
        _mm512_mask_cvtepi32_storeu_epi8(p, m, _mm512_maskz_mov_epi32(flags, _mm512_set1_epi32(1)));
    }
    static F setF(float x) { return _mm512_set1_ps(x); }
    static I setI(int32_t x) { return _mm512_set1_epi32(x); }
    static F zeroF() { return _mm512_setzero_ps(); }

    static F add(F a, F b) { return _mm512_add_ps(a, b); }
    static F sub(F a, F b) { return _mm512_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
    static F div(F a, F b) { return _mm512_div_ps(a, b); }
    static I addI(I a, I b) { return _mm512_add_epi32(a, b); }
    static I subI(I a, I b) { return _mm512_sub_epi32(a, b); }
    static I andI(I a, int32_t b) { return _mm512_and_si512(a, _mm512_set1_epi32(b)); }
    template <int N> static I shiftRight(I a) { return _mm512_srli_epi32(a, N); }
    template <int N> static I shiftLeft(I a) { return _mm512_slli_epi32(a, N); }
    static I shiftLeft(I a, int n) { return _mm512_sll_epi32(a, _mm_cvtsi32_si128(n)); }
    static F toFloat(I a) { return _mm512_cvtepi32_ps(a); }

    // base[index[l]] for the 16 lanes, the indices (0 or more, within the table) read from memory.
    static F readTable(const float* base, const int32_t* index)
    {
        const __m512i low = _mm512_castsi256_si512(readEight(base, index));
        return _mm512_castsi512_ps(_mm512_inserti64x4(low, readEight(base, index + 8), 1));
    }
    // base[index[l]] for the lanes, the indices (0 or more, within the table) passed through memory.
    static F readTable(const float* base, I index)
    {
        alignas(64) int32_t at[kWidth];
        _mm512_store_si512(at, index);
        return readTable(base, at);
    }
    static I readTable(const int32_t* base, I index)
    {
        alignas(64) int32_t at[kWidth];
        _mm512_store_si512(at, index);
        const __m512i low = _mm512_castsi256_si512(readEight(base, at));
        return _mm512_inserti64x4(low, readEight(base, at + 8), 1);
    }

    static M greaterEqual(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static M greater(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static M flags(const uint8_t* p) // lanes whose byte is not 0
    {
        const __m512i x = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm512_test_epi32_mask(x, x);
    }
    static M bits(uint32_t b) { return static_cast<M>(b & 0xFFFFu); }
    static uint32_t toBits(M m) { return m; }
    static bool none(M m) { return m == 0; }
    static M andM(M a, M b) { return static_cast<M>(a & b); }
    static F select(M m, F a, F b) { return _mm512_mask_blend_ps(m, b, a); }
    static I select(M m, I a, I b) { return _mm512_mask_blend_epi32(m, b, a); }

    // trunc(double(y) + offset + 0.5), NaN 0, saturating; offset is added first when not 0.
    static __m256i truncateHalf(__m512d x)
    {
        x = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(x, x, _CMP_ORD_Q), x);
        x = _mm512_min_pd(_mm512_max_pd(x, _mm512_set1_pd(kInt32Lowest)), _mm512_set1_pd(kInt32Highest));
        return _mm512_cvttpd_epi32(x);
    }
    template <bool WithOffset> static I roundHalfUp(F y, double offset)
    {
        const __m256 lowHalf = _mm512_castps512_ps256(y);
        const __m256 highHalf = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(y), 1));
        __m512d lo = _mm512_cvtps_pd(lowHalf);
        __m512d hi = _mm512_cvtps_pd(highHalf);
        if constexpr (WithOffset)
        {
            lo = _mm512_add_pd(lo, _mm512_set1_pd(offset));
            hi = _mm512_add_pd(hi, _mm512_set1_pd(offset));
        }
        lo = _mm512_add_pd(lo, _mm512_set1_pd(0.5));
        hi = _mm512_add_pd(hi, _mm512_set1_pd(0.5));
        return _mm512_inserti64x4(_mm512_castsi256_si512(truncateHalf(lo)), truncateHalf(hi), 1);
    }
};
} // namespace
} // namespace dsp
#elif defined(__AVX2__)
namespace dsp
{
namespace
{
struct Avx2Lanes
{
    static constexpr int kWidth = 8;
    using F = __m256;
    using I = __m256i;
    using M = __m256i; // all ones in a chosen lane

    static F loadF(const float* p) { return _mm256_loadu_ps(p); }
    static I loadI(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    // The stores of the chosen lanes m read the 8 entries and write them all back, the chosen ones
    // replaced: a masked store instruction (vmaskmovps) costs several times as much on AMD processors.
    // (The lanes' state belongs to the one thread that renders them.)
    static void storeF(float* p, M m, F v)
    {
        storeF(p, _mm256_blendv_ps(loadF(p), v, _mm256_castsi256_ps(m)));
    }
    static void storeF(float* p, F v) { _mm256_storeu_ps(p, v); }
    static void storeI(int32_t* p, M m, I v) { storeI(p, _mm256_blendv_epi8(loadI(p), v, m)); }
    static void storeI(int32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // p[l] = 1 or 0 as flags has lane l, for the lanes of m.
    static void storeFlags(uint8_t* p, M m, M flags)
    {
        // The lanes' 32-bit values narrowed to bytes (0 or -1 each, so the packs keep them), in lane order.
        const __m128i words =
            _mm_packs_epi32(_mm256_castsi256_si128(flags), _mm256_extracti128_si256(flags, 1));
        const __m128i chosen = _mm_packs_epi32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
        const __m128i bytes = _mm_packs_epi16(words, words), keep = _mm_packs_epi16(chosen, chosen);
        const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i set = _mm_and_si128(bytes, _mm_set1_epi8(1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_blendv_epi8(old, set, keep));
    }
    static F setF(float x) { return _mm256_set1_ps(x); }
    static I setI(int32_t x) { return _mm256_set1_epi32(x); }
    static F zeroF() { return _mm256_setzero_ps(); }

    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F div(F a, F b) { return _mm256_div_ps(a, b); }
    static I addI(I a, I b) { return _mm256_add_epi32(a, b); }
    static I subI(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I andI(I a, int32_t b) { return _mm256_and_si256(a, _mm256_set1_epi32(b)); }
    template <int N> static I shiftRight(I a) { return _mm256_srli_epi32(a, N); }
    template <int N> static I shiftLeft(I a) { return _mm256_slli_epi32(a, N); }
    static I shiftLeft(I a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
    static F toFloat(I a) { return _mm256_cvtepi32_ps(a); }

    // base[index[l]] for the 8 lanes, the indices (0 or more, within the table) read from memory.
    static F readTable(const float* base, const int32_t* index)
    {
        return _mm256_castsi256_ps(readEight(base, index));
    }
    // base[index[l]] for the lanes, the indices (0 or more, within the table) passed through memory.
    static F readTable(const float* base, I index)
    {
        alignas(32) int32_t at[kWidth];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        return readTable(base, at);
    }
    static I readTable(const int32_t* base, I index)
    {
        alignas(32) int32_t at[kWidth];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        return readEight(base, at);
    }

    static M greaterEqual(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GE_OQ)); }
    static M greater(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    static M flags(const uint8_t* p)
    {
        const __m256i x = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        return _mm256_cmpgt_epi32(x, _mm256_setzero_si256());
    }
    static M bits(uint32_t b)
    {
        const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        const __m256i set = _mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(b & 0xFFu)), lane);
        return _mm256_cmpeq_epi32(set, lane);
    }
    static uint32_t toBits(M m) { return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }
    static bool none(M m) { return _mm256_testz_si256(m, m) != 0; }
    static M andM(M a, M b) { return _mm256_and_si256(a, b); }
    static F select(M m, F a, F b) { return _mm256_blendv_ps(b, a, _mm256_castsi256_ps(m)); }
    static I select(M m, I a, I b)
    {
        return _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), _mm256_castsi256_ps(m)));
    }

    static __m128i truncateHalf(__m256d x)
    {
        x = _mm256_and_pd(x, _mm256_cmp_pd(x, x, _CMP_ORD_Q));
        x = _mm256_min_pd(_mm256_max_pd(x, _mm256_set1_pd(kInt32Lowest)), _mm256_set1_pd(kInt32Highest));
        return _mm256_cvttpd_epi32(x);
    }
    template <bool WithOffset> static I roundHalfUp(F y, double offset)
    {
        __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(y));
        __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1));
        if constexpr (WithOffset)
        {
            lo = _mm256_add_pd(lo, _mm256_set1_pd(offset));
            hi = _mm256_add_pd(hi, _mm256_set1_pd(offset));
        }
        lo = _mm256_add_pd(lo, _mm256_set1_pd(0.5));
        hi = _mm256_add_pd(hi, _mm256_set1_pd(0.5));
        return _mm256_set_m128i(truncateHalf(hi), truncateHalf(lo));
    }
};
} // namespace
} // namespace dsp
#endif
