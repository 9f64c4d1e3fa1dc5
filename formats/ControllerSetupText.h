#pragma once
// The controller set-up file (*.stp): 148 values as text, one a line, no header. Lines 1 to 20
// hold the 20 set-up parameters in the editor's table order, lines 21 to 148 the controller map
// (line 21 + k: controller number k). Writers use "%f\n" (six decimals, LF only), independent of
// the C locale; the reader takes the numbers in the "C" locale separated by any white space (so
// CR LF files load too).

#include <cstddef>

namespace setuptext
{
constexpr int kSetupValueCount = 20;
constexpr int kControllerCount = 128;
constexpr int kValueCount = kSetupValueCount + kControllerCount; // 148
// Longest text a well-formed file can have that the reader accepts: generous for any white space.
constexpr size_t kMaxFileSize = 64 * 1024;
// The text writeText produces for values in 0..1 is at most this long ("1.000000\n" a line, and
// room for any finite value's "%f").
constexpr size_t kMaxWrittenSize = kValueCount * 48;

// Parses text (size bytes, need not be terminated) into values. True only when it holds exactly
// kValueCount numbers, each finite, each taking its whole white-space separated token, and at most
// kMaxFileSize bytes; values is written only then. Signs, exponents and leading '+' are accepted
// as strtof does in the "C" locale; "nan", "inf" and hexadecimal are not.
bool parseText(const char* text, size_t size, float (&values)[kValueCount]);

// Writes values as "%f\n" lines into out (size bytes). Returns the length written (no terminator
// counted), or 0 when out is too small or a value is not finite.
size_t writeText(const float (&values)[kValueCount], char* out, size_t size);
} // namespace setuptext
