#pragma once
// The harmonic spectra text ("BANK" 10201): 71 entries, each a name line followed by 64 harmonic
// lines, every line ended by a single LF. Harmonic line k (1..64) holds " <amplitude> <phase>", each
// number written as one digit, a point, 14 decimals, 'E', a sign and a four-digit exponent
// (" 9.95455384254456E-0001 0.00000000000000E+0000": 46 characters before the LF). Amplitudes and
// phases (fractions of a cycle) lie in 0..1. Names are 1 to 255 characters without leading blank
// and without NUL.
// The text of our resource is exactly kSpectraTextSize bytes long.

#include <cstddef>
#include <cstdint>
#include <string>

namespace spectratext
{
constexpr int kEntries = 71;
constexpr int kHarmonics = 64;
constexpr size_t kNameSize = 256; // a name and its terminator
constexpr size_t kNumberLength = 22;
constexpr size_t kValueLineLength = 1 + kNumberLength + 1 + kNumberLength; // 46, without the LF
constexpr size_t kMaxNameLength = kNameSize - 1;
constexpr size_t kSpectraTextSize = 214244;

// One parsed entry.
struct Entry
{
    char name[kNameSize]{};
    float amplitude[kHarmonics]{};
    float phase[kHarmonics]{};
};

// Writes value (finite, 0..1) in the number format into out (kNumberLength characters and a NUL).
// Values below 1e-300 are written as zero. Independent of the C locale.
void formatNumber(double value, char* out);

// Appends one entry (name line and 64 harmonic lines) to text. name must be 1..255 characters
// without LF; amplitude and phase hold 64 values each, 0..1.
void appendEntry(std::string& text, const char* name, const double* amplitude, const double* phase);

// Parses the entry that starts at byte pos of text (size bytes). Returns the position just past the
// entry's last LF, or 0 when the bytes there do not follow the layout (a line without LF, an empty or
// too long name or one holding a NUL, a harmonic line of another length or number format, a value
// outside 0..1). Never reads at or past text + size. out is filled only as far as the parse got.
size_t parseEntry(const uint8_t* text, size_t size, size_t pos, Entry& out);

// True when text is exactly kSpectraTextSize bytes of kEntries entries in the layout.
bool isValidText(const uint8_t* text, size_t size);
} // namespace spectratext
