#pragma once
// The one float-to-integer conversion of the engine, for every step whose value can leave the
// integer type (phase increments, host sixteenths, envelope lengths and times, table indices made
// from parameter values). It truncates toward zero in double precision, as int(x) does, but a NaN
// gives 0 and a value beyond the type's range saturates at its limit instead of being undefined.
// Masks and wraps of phases are then done in uint32_t.

#include <cstdint>
#include <limits>

namespace dsp
{
template <class Int> constexpr Int truncateTo(double x)
{
    static_assert(std::numeric_limits<Int>::is_integer);
    if (x != x)
        return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::lowest());
    constexpr double highest = static_cast<double>(std::numeric_limits<Int>::max());
    if (x <= lowest)
        return std::numeric_limits<Int>::lowest();
    // highest may round up to 2^N in double; anything at or above it saturates.
    if (x >= highest)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(x);
}

// int(x) of the engine: truncation toward zero into int32_t, NaN 0, saturating.
constexpr int32_t truncateToInt(double x)
{
    return truncateTo<int32_t>(x);
}

// An index int(x) bounded to 0..count-1, for table reads made from parameter products.
constexpr int32_t boundedIndex(double x, int32_t count)
{
    const int32_t i = truncateToInt(x);
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}
} // namespace dsp
