#pragma once
// Reading and replacing a file as one piece. Neither allocates, so both can run on any thread.

#include <cstddef>
#include <cstdint>

namespace platform
{
enum class ReadStatus
{
    Ok,
    Unreadable, // missing, not a regular file, or a read failed
    TooLarge,   // longer than the caller's buffer
};
// Reads the regular file at path into buffer (capacity bytes); size gets its length (0 unless Ok).
// A named pipe never blocks the caller.
ReadStatus readWholeFile(const char* path, uint8_t* buffer, size_t capacity, size_t& size);
// Reads the regular file at path into buffer only when it is exactly size bytes long.
bool readWholeFileExact(const char* path, uint8_t* buffer, size_t size);

// Makes data (size bytes) the whole content of path. A regular file (or a new one) is replaced by
// writing a temporary file beside it, checking every write, the flush and the close, and renaming it
// over the target, so a failure leaves the old file as it was (the old file's permissions are kept);
// a device or pipe is written in place. False on any failure; paths longer than kMaxPathLength fail.
bool replaceFileContents(const char* path, const uint8_t* data, size_t size);

constexpr size_t kMaxPathLength = 1024;
} // namespace platform
