#include "dsp/Lanes.h"

#include <cstdlib>
#include <emmintrin.h>
#include <cstring>
#include <initializer_list>

namespace dsp
{
namespace
{
LaneIsa requestedByEnvironment(LaneIsa fallback)
{
    const char* name = std::getenv("MIRN_SIMD");
    if (!name)
        return fallback;
    for (LaneIsa isa : {LaneIsa::Scalar, LaneIsa::Avx2, LaneIsa::Avx512})
        if (std::strcmp(name, laneIsaName(isa)) == 0)
            return isa;
    return fallback;
}
} // namespace

bool laneIsaSupported(LaneIsa isa)
{
    switch (isa)
    {
    case LaneIsa::Scalar:
        return true;
    case LaneIsa::Avx2:
        return __builtin_cpu_supports("avx2");
    case LaneIsa::Avx512:
        return __builtin_cpu_supports("avx512f");
    }
    return false;
}

LaneIsa widestLaneIsa()
{
    return supportedLaneIsaAtMost(LaneIsa::Avx512);
}

LaneIsa supportedLaneIsaAtMost(LaneIsa isa)
{
    if (isa == LaneIsa::Avx512 && !laneIsaSupported(LaneIsa::Avx512))
        isa = LaneIsa::Avx2;
    if (isa == LaneIsa::Avx2 && !laneIsaSupported(LaneIsa::Avx2))
        isa = LaneIsa::Scalar;
    return isa == LaneIsa::Avx2 || isa == LaneIsa::Avx512 ? isa : LaneIsa::Scalar;
}

LaneIsa defaultLaneIsa()
{
    static const LaneIsa chosen = supportedLaneIsaAtMost(requestedByEnvironment(LaneIsa::Avx512));
    return chosen;
}

uint32_t laneBits(const uint8_t (&flags)[kLanes])
{
    static_assert(kLanes == 16, "one SSE2 register of flags");
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))) ^ 0xFFFFu;
}

const char* laneIsaName(LaneIsa isa)
{
    switch (isa)
    {
    case LaneIsa::Avx2:
        return "avx2";
    case LaneIsa::Avx512:
        return "avx512";
    case LaneIsa::Scalar:
        break;
    }
    return "scalar";
}
} // namespace dsp
