// The voices' filter coefficients, set by the pitch and filter tick for filter A (instance v) and
// filter B (instance 16 + v) of each worked voice whose filter runs.

#include "plugin/SynthPlugin.h"

#include "voice/FilterCoefficients.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
// The bits of voices 0..15 whose instance first + v would return at once from a coefficient update
// with these arguments: the type and the three values equal those the instance stored (a value that
// is not finite equals none) and the instance is not marked stale. Four instances at a time, in
// SSE2 (the base instruction set).
uint32_t instancesKeeping(const FilterBank& bank, int first, int type, const float* cutoffHz,
                          const float* resonance, const float* distortion)
{
    static_assert(kFilterInstances >= 2 * kMaxVoices && kMaxVoices == 16);
    const __m128i sameType = _mm_set1_epi32(type);
    const __m128i zero = _mm_setzero_si128();
    uint32_t kept = 0;
    for (int q = 0; q < kMaxVoices; q += 4)
    {
        const int i = first + q;
        __m128 same = _mm_cmpeq_ps(_mm_loadu_ps(cutoffHz + q), _mm_loadu_ps(bank.lastCutoff + i));
        same =
            _mm_and_ps(same, _mm_cmpeq_ps(_mm_loadu_ps(resonance + q), _mm_loadu_ps(bank.lastResonance + i)));
        same = _mm_and_ps(same, _mm_cmpeq_ps(_mm_loadu_ps(distortion + q), _mm_loadu_ps(bank.lastVowel + i)));
        const __m128i types = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bank.filterType + i));
        same = _mm_and_ps(same, _mm_castsi128_ps(_mm_cmpeq_epi32(types, sameType)));
        int32_t stale;
        std::memcpy(&stale, bank.coefficientsStale + i, sizeof stale);
        const __m128i staleLanes =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(stale), zero), zero);
        same = _mm_and_ps(same, _mm_castsi128_ps(_mm_cmpeq_epi32(staleLanes, zero)));
        kept |= static_cast<uint32_t>(_mm_movemask_ps(same)) << q;
    }
    return kept;
}
} // namespace

void SynthPlugin::updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                           float distortion)
{
    ::updateFilterCoefficients(filters, instance, type, cutoffHz, resonance, distortion,
                               FilterRate{timing.sampleRateHz, timing.inverseSampleRate}, vowels);
}

void SynthPlugin::updateFilterCoefficientsOfVoices(uint32_t voices, const uint8_t* active, const int* types,
                                                   const float (*cutoffHz)[kLanes],
                                                   const float (*resonance)[kLanes],
                                                   const float (*distortion)[kLanes])
{
    // Each call reads only its arguments and writes only its own instance, and one that would return
    // at once (the usual case: the arguments of the latest call) is left out.
    uint32_t due[kVoiceFilters] = {};
    for (int f = 0; f < kVoiceFilters; ++f)
        if (active[f])
            due[f] = voices & ~instancesKeeping(filters, f * kMaxVoices, types[f], cutoffHz[f], resonance[f],
                                                distortion[f]);
    for (uint32_t work = due[0] | due[1]; work != 0; work &= work - 1)
    {
        const int v = __builtin_ctz(work);
        for (int f = 0; f < kVoiceFilters; ++f)
            if ((due[f] >> v) & 1u)
                updateFilterCoefficients(f * kMaxVoices + v, types[f], cutoffHz[f][v], resonance[f][v],
                                         distortion[f][v]);
    }
}
