// Writes the harmonic spectra text resource: mirn_make_spectra <output file>

#include "tools/spectra/HarmonicSpectraDesign.h"

#include "tools/common/OutputFile.h"

#include <cstdio>

// Exits with 2 for a wrong argument count, 1 for an invalid text or a failed write, and 0 on
// success.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::string text = spectradesign::spectraText(spectradesign::designSpectra());
    // Size and format are both checked before the write, so a design that fails leaves an existing
    // output file as it was.
    if (text.size() != spectratext::kSpectraTextSize ||
        !spectratext::isValidText(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    {
        std::fprintf(stderr, "%s: the designed spectra do not give a valid text (%zu bytes, %zu expected)\n",
                     argv[1], text.size(), spectratext::kSpectraTextSize);
        return 1;
    }
    return writeOutputFile(argv[1], text.data(), text.size()) ? 0 : 1;
}
