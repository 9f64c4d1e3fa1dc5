/*
 * Moves one M-Env between the plug-in's parameters and a text file. Both directions take the M-Env
 * number from the parameter that selects the shown one and walk the same index map, so each saved
 * value loads back into its own place. Loading parses the whole text into a local array before the
 * first parameter is written, and saving builds the whole text in memory before the file is
 * replaced.
 */
#include "controls/MultiEnvelopeFile.h"

#include "formats/MultiEnvelopeText.h"
#include "params/ParameterIndices.h"
#include "platform/MessageSink.h"
#include "platform/WholeFiles.h"
#include "plugin/SynthPlugin.h"

#include <cstdint>
#include <vector>

namespace
{
static_assert(envtext::kPointCount == kMultiEnvPointCount);
constexpr float kShownFactor = 3.999f;
// The six settings at the file's head, in file order.
constexpr int kFileSettingBases[envtext::kSettingCount] = {kMultiEnvPointCountBase, kMultiEnvLoopStartBase,
                                                           kMultiEnvLoopEndBase,    kMultiEnvLengthBase,
                                                           kMultiEnvSyncBase,       kMultiEnvReleaseBase};

// A parameter value of 0.5 gives int(1.9995) = 1 and 1.0 gives int(3.999) = 3; the clamp keeps e
// in range should the value lie outside 0..1.
int shownEnvelope(SynthPlugin& plugin)
{
    const int e = static_cast<int>(plugin.getParameter(kShownMultiEnvParam) * kShownFactor);
    return e < 0 ? 0 : (e >= kMenvCount ? kMenvCount - 1 : e);
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

int multiEnvelopeFileParameter(int e, int i)
{
    if (i < envtext::kSettingCount)
        return kFileSettingBases[i] + e;
    // After the settings, values run point by point as time, level, curve. For e = 2, i = 10 gives
    // k = 1 and remainder 1: the level of point 1, at kMultiEnvPointLevelBase + 33.
    const int k = (i - envtext::kSettingCount) / 3;
    const int lanes[3] = {kMultiEnvPointTimeBase, kMultiEnvPointLevelBase, kMultiEnvCurveBase};
    return lanes[(i - envtext::kSettingCount) % 3] + kMultiEnvPointCount * e + k;
}

bool loadMultiEnvelopeFile(SynthPlugin& plugin, const char* path)
{
    std::vector<uint8_t> bytes(envtext::kMaxFileSize);
    size_t size = 0;
    const platform::ReadStatus status = platform::readWholeFile(path, bytes.data(), bytes.size(), size);
    if (status == platform::ReadStatus::Unreadable)
    {
        platform::postMessage(kMultiEnvelopeReadFailed);
        return false;
    }
    float values[envtext::kValueCount];
    if (status == platform::ReadStatus::TooLarge ||
        !envtext::parseText(reinterpret_cast<const char*>(bytes.data()), size, values))
    {
        platform::postMessage(kMultiEnvelopeInvalid);
        return false;
    }
    const int e = shownEnvelope(plugin);
    for (int i = 0; i < envtext::kValueCount; ++i)
        plugin.setParameterAutomated(multiEnvelopeFileParameter(e, i), clamp01(values[i]));
    return true;
}

bool saveMultiEnvelopeFile(SynthPlugin& plugin, const char* path)
{
    const int e = shownEnvelope(plugin);
    float values[envtext::kValueCount];
    for (int i = 0; i < envtext::kValueCount; ++i)
        values[i] = plugin.getParameter(multiEnvelopeFileParameter(e, i));
    char text[envtext::kMaxWrittenSize];
    const size_t length = envtext::writeText(values, text, sizeof text);
    // An empty text counts as a failure and ends the test early, so the old file is not replaced
    // by nothing.
    if (length == 0 || !platform::replaceFileContents(path, reinterpret_cast<const uint8_t*>(text), length))
    {
        platform::postMessage(kMultiEnvelopeSaveFailed);
        return false;
    }
    return true;
}
