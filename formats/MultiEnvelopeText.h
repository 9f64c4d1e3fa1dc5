#pragma once
// The multi-envelope file (*.env): 54 values as text, one a line, no header. Line 1 the point count,
// 2 the loop start, 3 the loop end, 4 the length, 5 the tempo sync, 6 the release stage, then per
// point k = 0..15 its time (line 7 + 3k), level (8 + 3k) and curve (9 + 3k), as the raw parameter
// values. Writers use "%f\n" (six decimals, LF only), independent of the C locale; the reader takes
// the numbers in the "C" locale separated by any white space (so CR LF files load too).

#include <cstddef>

namespace envtext
{
constexpr int kSettingCount = 6;
constexpr int kPointCount = 16;
constexpr int kValueCount = kSettingCount + 3 * kPointCount; // 54
// Longest text the reader accepts: generous for any white space.
constexpr size_t kMaxFileSize = 16 * 1024;
// Room for writeText's output: "%f" of any finite value and its line feed, per value.
constexpr size_t kMaxWrittenSize = kValueCount * 48;

// Parses text (size bytes, need not be terminated) into values. True only when it holds exactly
// kValueCount numbers, each finite, each taking its whole white-space separated token, and at most
// kMaxFileSize bytes; values is written only then. "nan", "inf" and hexadecimal are refused.
bool parseText(const char* text, size_t size, float (&values)[kValueCount]);

// Writes values as "%f\n" lines into out (size bytes). Returns the length written, or 0 when out is
// too small or a value is not finite.
size_t writeText(const float (&values)[kValueCount], char* out, size_t size);
} // namespace envtext
