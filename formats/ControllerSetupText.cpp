/*
 * Fixes the value count and size limit of the set-up layout and leaves all parsing and formatting
 * to valuetext.
 */
#include "formats/ControllerSetupText.h"

#include "formats/ValueListText.h"

namespace setuptext
{
bool parseText(const char* text, size_t size, float (&values)[kValueCount])
{
    return valuetext::parseText(text, size, values, kValueCount, kMaxFileSize);
}

size_t writeText(const float (&values)[kValueCount], char* out, size_t size)
{
    return valuetext::writeText(values, kValueCount, out, size);
}
} // namespace setuptext
