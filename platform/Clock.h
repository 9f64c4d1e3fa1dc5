#pragma once
#include <cstdint>

namespace platform
{
// Milliseconds since an arbitrary start (the system's monotonic clock); wraps like a 32-bit tick count.
uint32_t tickCountMs();
} // namespace platform
