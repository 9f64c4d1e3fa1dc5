/*
 * Describes the sequence file as a list of parameter numbers and leaves reading, writing, dialogs
 * and messages to the shared value file functions. Load and save pass the same layout, so a change
 * of the order in makeLayout() changes both alike, and files saved earlier would then be read into
 * the wrong parameters.
 */
#include "controls/SequenceFile.h"

#include "controls/ValueFiles.h"
#include "params/ParameterIndices.h"

namespace controls
{
namespace
{
constexpr int kSteps = 32;
constexpr int kHeaderValues = 5;

// Step i, lane n lands at 5 + 8i + n: the Tune value of step 3 (i = 2, n = 2) is entry 23. The
// last entry is 5 + 248 + 7 = 260, which fills the array exactly.
constexpr std::array<int, kSequenceFileValueCount> makeLayout()
{
    std::array<int, kSequenceFileValueCount> order{};
    order[0] = kSeqLengthParam;
    order[1] = kSeqSpeedParam;
    order[2] = kSeqSlideLaneBase; // the first step's Slide flag; line 12 sets it again
    order[3] = kSeqSwingParam;
    order[4] = kSeqVolSmoothParam;
    // Within a step the Slide flag follows Filt B.
    const int lanes[8] = {kSeqRestLaneBase,    kSeqRetriggerLaneBase, kSeqTuneLaneBase,  kSeqVolumeLaneBase,
                          kSeqFilterALaneBase, kSeqFilterBLaneBase,   kSeqSlideLaneBase, kSeqFreeLaneBase};
    for (int i = 0; i < kSteps; ++i)
        for (int lane = 0; lane < 8; ++lane)
            order[static_cast<size_t>(kHeaderValues + 8 * i + lane)] = lanes[lane] + i;
    return order;
}

// The layout only points at the parameter table, which has static storage and so outlives each
// call.
ValueFileLayout layout()
{
    return ValueFileLayout{kSequenceFileParameters.data(), kSequenceFileValueCount, kSequenceReadFailed,
                           kSequenceInvalid, kSequenceSaveFailed};
}
} // namespace

const std::array<int, kSequenceFileValueCount> kSequenceFileParameters = makeLayout();

bool loadSequenceFile(SynthPlugin& plugin, const char* path)
{
    return loadValueFile(plugin, path, layout());
}

bool saveSequenceFile(SynthPlugin& plugin, const char* path)
{
    return saveValueFile(plugin, path, layout());
}

bool loadSequence(SynthPlugin& plugin)
{
    return chooseAndLoadValueFile(plugin, kSequenceLoadTitle, kSequencePattern, layout());
}

bool saveSequence(SynthPlugin& plugin)
{
    return chooseAndSaveValueFile(plugin, kSequenceSaveTitle, kSequencePattern, layout());
}
} // namespace controls
