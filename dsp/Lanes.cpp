#include "dsp/Lanes.h"

#include <cstdlib>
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
