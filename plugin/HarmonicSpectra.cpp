// The harmonic spectra: read from the module's text resource, each spectrum built into its wave slot.

#include "plugin/SynthPlugin.h"

#include "formats/HarmonicSpectraText.h"
#include "platform/Resources.h"
#include "voice/SpectralWaveBuilder.h"

#include <cstring>

namespace
{
// The text's layout and the wave-table bank are sized alike.
static_assert(spectratext::kEntries == kHarmonicSpectra && spectratext::kHarmonics == kHarmonicsPerSpectrum &&
              spectratext::kNameSize == kHarmonicNameSize);

constexpr const char* kResourceType = "BANK";
constexpr int kHarmonicSpectraId = 10201;
} // namespace

void SynthPlugin::loadHarmonicSpectra()
{
    // Without the resource the spectral slots stay silent and the names empty.
    platform::ResourceView view;
    if (platform::findResource(kResourceType, kHarmonicSpectraId, view))
        loadHarmonicSpectraText(view.data, view.size);
}

bool SynthPlugin::loadHarmonicSpectraText(const uint8_t* text, size_t size)
{
    // The whole text is checked before anything is written, so a damaged resource leaves all 71
    // spectra and their slots as they were instead of half of them.
    if (!spectratext::isValidText(text, size))
        return false;

    spectratext::Entry entry;
    size_t pos = 0;
    for (int i = 0; i < kHarmonicSpectra; ++i)
    {
        pos = spectratext::parseEntry(text, size, pos, entry);
        std::memcpy(waves.harmonicNames[i], entry.name, sizeof entry.name);
        std::memcpy(waves.harmonicAmplitude[i], entry.amplitude, sizeof entry.amplitude);
        std::memcpy(waves.harmonicPhase[i], entry.phase, sizeof entry.phase);
        buildSpectralWave(waves, spectralScratch, i);
    }
    return true;
}
