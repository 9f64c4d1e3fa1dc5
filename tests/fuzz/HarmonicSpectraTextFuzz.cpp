// Fuzz target: the harmonic spectra text (formats/HarmonicSpectraText.h) over any bytes. Entries are
// parsed one after the other from the start, as the plug-in reads them, until one is refused. Each
// parsed entry must hold a name of 1..255 characters and values in 0..1, and must come back the same
// when written with appendEntry and parsed again. The whole-text check may pass only for a text of
// the resource's size that parses into its 71 entries end to end.

#include "FuzzCheck.h"

#include "formats/HarmonicSpectraText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using fuzzsupport::fuzzCheck;

namespace
{
bool isUnit(float v)
{
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

void checkEntry(const spectratext::Entry& entry, size_t lineBytes)
{
    const size_t nameLength = strnlen(entry.name, spectratext::kNameSize);
    fuzzCheck(nameLength >= 1 && nameLength <= spectratext::kMaxNameLength, "a name has 1..255 characters");
    fuzzCheck(nameLength + 1 + spectratext::kHarmonics * (spectratext::kValueLineLength + 1) == lineBytes,
              "an entry is its name line and 64 harmonic lines");
    fuzzCheck(entry.name[0] != ' ' && std::memchr(entry.name, '\n', nameLength) == nullptr,
              "a name has no leading blank and no line break");
    for (int k = 0; k < spectratext::kHarmonics; ++k)
        fuzzCheck(isUnit(entry.amplitude[k]) && isUnit(entry.phase[k]), "values lie in 0..1");

    double amplitude[spectratext::kHarmonics];
    double phase[spectratext::kHarmonics];
    for (int k = 0; k < spectratext::kHarmonics; ++k)
    {
        amplitude[k] = entry.amplitude[k];
        phase[k] = entry.phase[k];
    }
    std::string text;
    spectratext::appendEntry(text, entry.name, amplitude, phase);
    spectratext::Entry again;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    fuzzCheck(spectratext::parseEntry(bytes, text.size(), 0, again) == text.size(),
              "a written entry parses to its end");
    fuzzCheck(std::strcmp(again.name, entry.name) == 0 &&
                  std::memcmp(again.amplitude, entry.amplitude, sizeof entry.amplitude) == 0 &&
                  std::memcmp(again.phase, entry.phase, sizeof entry.phase) == 0,
              "a written entry parses to the same name and values");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    spectratext::Entry entry;
    fuzzCheck(spectratext::parseEntry(nullptr, size, 0, entry) == 0, "a null text has no entry");
    fuzzCheck(!spectratext::isValidText(nullptr, size), "a null text is not valid");

    size_t pos = 0;
    int entries = 0;
    while (pos < size)
    {
        const size_t next = spectratext::parseEntry(data, size, pos, entry);
        if (next == 0)
            break;
        fuzzCheck(next > pos && next <= size, "a parsed entry ends inside the text");
        checkEntry(entry, next - pos);
        pos = next;
        ++entries;
    }
    const bool wholeText = entries == spectratext::kEntries && pos == size;
    fuzzCheck(spectratext::isValidText(data, size) == (wholeText && size == spectratext::kSpectraTextSize),
              "the whole-text check passes exactly for 71 entries over the resource's size");
    return 0;
}
