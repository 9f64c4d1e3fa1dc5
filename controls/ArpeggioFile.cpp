/*
 * Loads and saves the arpeggiator's parameters by handing one table of parameter indices and the
 * error texts to the shared value file functions, for a given path or through a dialog.
 */
#include "controls/ArpeggioFile.h"

#include "controls/ValueFiles.h"
#include "params/ParameterIndices.h"

#include <array>

namespace controls
{
namespace
{
static_assert(kArpeggioFileFirstParameter == kArpModeParam);
// 1800 + 250 = 2050 must lie one past the length of step 32, so renumbered parameters stop the
// build instead of shifting the file's values.
static_assert(kArpeggioFileFirstParameter + kArpeggioFileValueCount == kArpLengthLaneBase + 32);

constexpr std::array<int, kArpeggioFileValueCount> makeLayout()
{
    std::array<int, kArpeggioFileValueCount> order{};
    for (int i = 0; i < kArpeggioFileValueCount; ++i)
        order[static_cast<size_t>(i)] = kArpeggioFileFirstParameter + i;
    return order;
}
constexpr std::array<int, kArpeggioFileValueCount> kLayout = makeLayout();

ValueFileLayout layout()
{
    // The layout only points into kLayout, whose static lifetime keeps that pointer valid after
    // the return.
    return ValueFileLayout{kLayout.data(), kArpeggioFileValueCount, kArpeggioReadFailed, kArpeggioInvalid,
                           kArpeggioSaveFailed};
}
} // namespace

bool loadArpeggioFile(SynthPlugin& plugin, const char* path)
{
    return loadValueFile(plugin, path, layout());
}

bool saveArpeggioFile(SynthPlugin& plugin, const char* path)
{
    return saveValueFile(plugin, path, layout());
}

bool loadArpeggio(SynthPlugin& plugin)
{
    return chooseAndLoadValueFile(plugin, kArpeggioLoadTitle, kArpeggioPattern, layout());
}

bool saveArpeggio(SynthPlugin& plugin)
{
    return chooseAndSaveValueFile(plugin, kArpeggioSaveTitle, kArpeggioPattern, layout());
}
} // namespace controls
