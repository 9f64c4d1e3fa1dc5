#include "formats/HarmonicSpectraText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace spectratext
{
namespace
{
bool isDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The number at p (kNumberLength bytes, known to be inside the text) in the strict format, or false.
bool parseNumber(const uint8_t* p, float& out)
{
    if (!isDigit(p[0]) || p[1] != '.' || p[16] != 'E' || (p[17] != '+' && p[17] != '-'))
        return false;
    for (int i = 2; i < 16; ++i)
        if (!isDigit(p[i]))
            return false;
    for (int i = 18; i < 22; ++i)
        if (!isDigit(p[i]))
            return false;
    const char* first = reinterpret_cast<const char*>(p);
    const auto result = std::from_chars(first, first + kNumberLength, out, std::chars_format::scientific);
    return result.ec == std::errc() && result.ptr == first + kNumberLength && out >= 0.0f && out <= 1.0f;
}
} // namespace

void formatNumber(double value, char* out)
{
    if (!(value >= 1e-300))
        value = 0;
    // "%.14E" gives d.ddddddddddddddE+dd (two or three exponent digits); the exponent is rewritten
    // with four. The mantissa's point is replaced in case the C locale uses another separator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    buffer[1] = '.';
    const char* e = std::strchr(buffer, 'E');
    int exponent = e ? std::atoi(e + 1) : 0;
    const char sign = exponent < 0 ? '-' : '+';
    exponent = std::min(exponent < 0 ? -exponent : exponent, 9999); // doubles need at most 324
    char number[48];
    std::snprintf(number, sizeof number, "%.16sE%c%04d", buffer, sign, exponent);
    std::memcpy(out, number, kNumberLength);
    out[kNumberLength] = 0;
}

void appendEntry(std::string& text, const char* name, const double* amplitude, const double* phase)
{
    text += name;
    text += '\n';
    char a[kNumberLength + 1];
    char p[kNumberLength + 1];
    for (int k = 0; k < kHarmonics; ++k)
    {
        formatNumber(amplitude[k], a);
        formatNumber(phase[k], p);
        text += ' ';
        text += a;
        text += ' ';
        text += p;
        text += '\n';
    }
}

size_t parseEntry(const uint8_t* text, size_t size, size_t pos, Entry& out)
{
    if (!text || pos >= size)
        return 0;
    const void* lf = std::memchr(text + pos, '\n', size - pos);
    if (!lf)
        return 0;
    const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(lf) - (text + pos));
    // A NUL would end the name early (an empty name when it comes first), so it is refused.
    if (nameLength == 0 || nameLength > kMaxNameLength || text[pos] == ' ' ||
        std::memchr(text + pos, 0, nameLength))
        return 0;
    std::memcpy(out.name, text + pos, nameLength);
    out.name[nameLength] = 0;
    pos += nameLength + 1;

    for (int k = 0; k < kHarmonics; ++k)
    {
        if (size - pos < kValueLineLength + 1)
            return 0;
        const uint8_t* line = text + pos;
        if (line[0] != ' ' || line[1 + kNumberLength] != ' ' || line[kValueLineLength] != '\n')
            return 0;
        if (!parseNumber(line + 1, out.amplitude[k]) || !parseNumber(line + 2 + kNumberLength, out.phase[k]))
            return 0;
        pos += kValueLineLength + 1;
    }
    return pos;
}

bool isValidText(const uint8_t* text, size_t size)
{
    if (!text || size != kSpectraTextSize)
        return false;
    Entry entry;
    size_t pos = 0;
    for (int i = 0; i < kEntries; ++i)
    {
        pos = parseEntry(text, size, pos, entry);
        if (pos == 0)
            return false;
    }
    return pos == size;
}
} // namespace spectratext
