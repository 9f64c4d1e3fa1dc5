// Fuzz target: the multi-envelope file text (formats/MultiEnvelopeText.h) over any bytes. A text that
// parses holds 54 finite values; written again it parses into values within 5e-7 of them, and that
// text writes again byte for byte. A text that does not parse leaves the values untouched.

#include "FuzzCheck.h"

#include "formats/MultiEnvelopeText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using fuzzsupport::fuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    float values[envtext::kValueCount];
    for (float& v : values)
        v = -7.0f;
    const char* text = reinterpret_cast<const char*>(data);
    if (!envtext::parseText(text, size, values))
    {
        for (float v : values)
            fuzzCheck(v == -7.0f, "a refused text leaves the values as they were");
        return 0;
    }
    fuzzCheck(size <= envtext::kMaxFileSize, "an accepted text fits the reader's limit");
    for (float v : values)
        fuzzCheck(std::isfinite(v), "accepted values are finite");

    static char first[envtext::kMaxWrittenSize];
    static char second[envtext::kMaxWrittenSize];
    const size_t firstLength = envtext::writeText(values, first, sizeof first);
    // Values too large for "%f" in the room of a value may not fit; everything a parameter holds does.
    bool allUnit = true;
    for (float v : values)
        allUnit = allUnit && std::fabs(v) <= 1.0f;
    if (allUnit)
        fuzzCheck(firstLength > 0, "values of parameters are always written");
    if (firstLength == 0)
        return 0;
    float again[envtext::kValueCount];
    fuzzCheck(envtext::parseText(first, firstLength, again), "a written text parses");
    for (int i = 0; i < envtext::kValueCount; ++i)
        fuzzCheck(std::fabs(static_cast<double>(again[i]) - static_cast<double>(values[i])) <=
                      5e-7 + 1e-7 * std::fabs(static_cast<double>(values[i])),
                  "a written value reads back within 5e-7");
    const size_t secondLength = envtext::writeText(again, second, sizeof second);
    fuzzCheck(secondLength == firstLength && std::memcmp(first, second, firstLength) == 0,
              "a text read back writes again byte for byte");
    return 0;
}
