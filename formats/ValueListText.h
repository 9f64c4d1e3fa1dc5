#pragma once
// Text value files: a fixed number of values, one a line, no header (the sequence file *.seq, the
// arpeggio file *.arp, and under their own limits the set-up file *.stp and the envelope file *.env). Writers
// use "%f\n" (six decimals, LF only) independent of the C locale; the reader takes numbers in the "C" locale
// separated by any white space, so CR LF files load too.

#include <cstddef>

namespace valuetext
{
// Longest text the reader accepts: generous for any white space around a few hundred values.
constexpr size_t kMaxFileSize = 64 * 1024;
// Room writeText needs per value of a parameter (0..1 gives nine characters at most).
constexpr size_t kMaxWrittenValueSize = 16;

// Parses text (size bytes, need not be terminated) into values[0..count). True only when it holds
// exactly count numbers, each finite and taking its whole white-space separated token, in at most
// maxSize bytes; values is written only then. Signs, exponents and a leading '+' are accepted
// as strtof takes them in the "C" locale; "nan", "inf" and hexadecimal numbers are not.
bool parseText(const char* text, size_t size, float* values, int count, size_t maxSize = kMaxFileSize);

// Writes values[0..count) as "%f\n" lines into out (size bytes). Returns the length written (no
// terminator), or 0 when out is too small or a value is not finite.
size_t writeText(const float* values, int count, char* out, size_t size);
} // namespace valuetext
