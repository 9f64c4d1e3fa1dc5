#pragma once
// Denormal handling for the audio path: set flush-to-zero and denormals-are-zero in the SSE control
// register for the lifetime of the object, and restore the caller's register on exit. The register is
// per thread, so this is done at the entry of every audio callback, not once at load time.

#include <xmmintrin.h>

namespace platform
{
class ScopedFlushDenormals
{
public:
    static constexpr unsigned kFlushToZero = 0x8000;     // MXCSR bit 15
    static constexpr unsigned kDenormalsAreZero = 0x0040; // MXCSR bit 6

    ScopedFlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    unsigned saved;
};
} // namespace platform
