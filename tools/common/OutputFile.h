#pragma once
// How the build-time generators write their output: the whole file or nothing, so that a failed
// run never leaves a half-written resource for the build to link.

#include <cstddef>
#include <cstdio>

// Writes size bytes to path. On any failure it prints "<path>: cannot be written", removes what was
// written and returns false.
inline bool writeOutputFile(const char* path, const void* data, size_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
    {
        std::fprintf(stderr, "%s: cannot be written\n", path);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
    {
        std::fprintf(stderr, "%s: cannot be written\n", path);
        std::remove(path);
        return false;
    }
    return true;
}
