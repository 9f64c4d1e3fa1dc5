/*
 * Reads and writes plain lists of numbers whose length the caller fixes. Parsing collects the
 * numbers in a temporary list and copies them out only when the whole text has passed, so a
 * refused file leaves the caller's values as they were.
 */
#include "formats/ValueListText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace valuetext
{
namespace
{
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

bool parseText(const char* text, size_t size, float* values, int count, size_t maxSize)
{
    if (!text || !values || count <= 0 || size > maxSize)
        return false;
    std::vector<float> parsed;
    parsed.reserve(static_cast<size_t>(count));
    const char* p = text;
    const char* const end = text + size;
    for (;;)
    {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            break;
        const char* tokenEnd = p;
        while (tokenEnd < end && !isSpace(*tokenEnd))
            ++tokenEnd;
        // Tested before the token is parsed, so a surplus token ends the read whatever it
        // contains.
        if (static_cast<int>(parsed.size()) == count)
            return false; // more values than the layout has: another kind of file
        // from_chars reads the "C" locale's numbers whatever the process locale is; it takes no '+'.
        const char* first = (*p == '+' && tokenEnd - p > 1 && p[1] != '-') ? p + 1 : p;
        float v = 0;
        const auto result = std::from_chars(first, tokenEnd, v, std::chars_format::general);
        // Each test refuses something else: 1e50 is out of range for a float, "0x10" stops at the
        // x before the token's end, and "nan" or "inf" parse but are not finite.
        if (result.ec != std::errc() || result.ptr != tokenEnd || !std::isfinite(v))
            return false;
        parsed.push_back(v);
        p = tokenEnd;
    }
    if (static_cast<int>(parsed.size()) != count)
        return false;
    std::memcpy(values, parsed.data(), parsed.size() * sizeof(float));
    return true;
}

size_t writeText(const float* values, int count, char* out, size_t size)
{
    if (!values || !out || count < 0)
        return 0;
    size_t length = 0;
    for (int i = 0; i < count; ++i)
    {
        const float v = values[i];
        if (!std::isfinite(v))
            return 0;
        // "%f" of the value promoted to double, independent of the process locale.
        const auto result =
            std::to_chars(out + length, out + size, static_cast<double>(v), std::chars_format::fixed, 6);
        // When the number ends exactly at the buffer's end there is no room for its line feed. For
        // 0.5, "0.500000" takes eight bytes, so nine must be free.
        if (result.ec != std::errc() || result.ptr == out + size)
            return 0;
        *result.ptr = '\n';
        length = static_cast<size_t>(result.ptr - out) + 1;
    }
    return length;
}
} // namespace valuetext
