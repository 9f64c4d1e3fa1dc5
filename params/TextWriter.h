#pragma once
// A bounded text writer over a caller's buffer, with locale-independent number formatting: numbers
// always come out as in the "C" locale (decimal point '.') whatever locale the host has set, since
// they are made with std::to_chars, which gives the digits of printf's "%.Nf" / "%d" in "C".

#include <charconv>
#include <cmath>
#include <cstddef>

class TextWriter
{
  public:
    // Writes into buffer, which holds capacity bytes (the terminator included); the text is
    // terminated after every call and never runs past the buffer. A null buffer or a capacity
    // of 0 writes nothing.
    TextWriter(char* buffer, size_t capacity) : buffer(buffer), capacity(buffer ? capacity : 0)
    {
        if (this->capacity > 0)
            buffer[0] = 0;
    }

    TextWriter& text(const char* s)
    {
        if (s)
            while (*s)
                put(*s++);
        return *this;
    }
    // As "%d" (or "%+d" with plus).
    TextWriter& integer(long long value, bool plus = false)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        if (plus && value >= 0)
            put('+');
        return chars(digits, result.ptr);
    }
    // As "%W.Pf" (or "%+W.Pf" with plus): precision digits after the point, padded on the left
    // with blanks to width characters. Like printf, a negative value that rounds to zero keeps
    // its sign ("-0").
    TextWriter& fixed(double value, int precision, bool plus = false, int width = 0)
    {
        char digits[64];
        char* end = digits;
        if (plus && !std::signbit(value))
            *end++ = '+';
        const auto result =
            std::to_chars(end, digits + sizeof digits, value, std::chars_format::fixed, precision);
        if (result.ec != std::errc())
            return text("?"); // only for values far beyond any parameter's range
        for (int pad = width - static_cast<int>(result.ptr - digits); pad > 0; --pad)
            put(' ');
        return chars(digits, result.ptr);
    }

    size_t length() const { return used; }

  private:
    TextWriter& chars(const char* begin, const char* end)
    {
        while (begin < end)
            put(*begin++);
        return *this;
    }
    void put(char c)
    {
        if (used + 1 >= capacity)
            return;
        buffer[used++] = c;
        buffer[used] = 0;
    }

    char* buffer;
    size_t capacity;
    size_t used = 0;
};
