#pragma once
// The 71 harmonic spectra of the "BANK" 10201 resource, designed from their names. Deterministic:
// the same numbers on every run and machine (no library random distributions).

#include "formats/HarmonicSpectraText.h"

#include <string>
#include <vector>

namespace spectradesign
{
struct Spectrum
{
    std::string name;
    double amplitude[spectratext::kHarmonics]{}; // harmonic k at index k - 1, 0..1
    double phase[spectratext::kHarmonics]{};     // fraction of a cycle, 0..1
};

// The 71 spectra in resource order ("Harmonic 1" .. "Spectral 32").
std::vector<Spectrum> designSpectra();

// The resource text of the spectra (LF line ends).
std::string spectraText(const std::vector<Spectrum>& spectra);
} // namespace spectradesign
