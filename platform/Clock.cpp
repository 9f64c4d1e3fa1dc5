/*
 * Reads the POSIX monotonic clock, so setting the system time causes no jump.
 */
#include "Clock.h"

#include <ctime>

namespace platform
{
uint32_t tickCountMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Sums in 64 bits; the outer cast makes the wrap, after 4294967295 comes 0.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
} // namespace platform
