/*
 * Moves a fixed list of plug-in parameters to and from a text file, with a dialog in front when
 * the user picks the path. A load goes from file bytes to parsed values to parameters, and a save
 * goes the other way; each stage must succeed before the next begins. Values pass through a
 * temporary array in both directions, so a failed load has not touched the plug-in. Failures of
 * the file stage post a message from the layout, while a cancelled dialog just returns false.
 */
#include "controls/ValueFiles.h"

#include "formats/ValueListText.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "platform/WholeFiles.h"
#include "plugin/SynthPlugin.h"

#include <cstring>
#include <vector>

namespace controls
{
namespace
{
float limitUnit(float v)
{
    // NaN would pass both comparisons unchanged, so the values must be known to be finite before
    // they come here.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The dialog writes into a buffer one byte longer than a path may be, so that an answer longer than
// kValueFilePathSize - 1 characters shows as such (the dialog cuts to its buffer) and is refused.
template <class Ask> bool choosePath(Ask&& ask, char* path)
{
    char answer[kValueFilePathSize + 1] = "";
    const bool chosen = ask(answer, sizeof answer);
    // Terminates the answer whatever the dialog wrote, so that strlen stays inside the buffer.
    // With 257 bytes, a 255-character path is accepted and one of 256 characters is refused.
    answer[kValueFilePathSize] = 0;
    const size_t length = std::strlen(answer);
    if (!chosen || length == 0 || length >= kValueFilePathSize)
    {
        path[0] = 0;
        return false;
    }
    std::memcpy(path, answer, length + 1);
    return true;
}
} // namespace

bool loadValueFile(SynthPlugin& plugin, const char* path, const ValueFileLayout& layout)
{
    // The buffer has the largest size a value file may have; a bigger file is reported as TooLarge
    // and counts as invalid, not as unreadable.
    std::vector<uint8_t> bytes(valuetext::kMaxFileSize);
    size_t size = 0;
    const platform::ReadStatus status = platform::readWholeFile(path, bytes.data(), bytes.size(), size);
    if (status == platform::ReadStatus::Unreadable)
    {
        platform::postMessage(layout.readFailed);
        return false;
    }
    std::vector<float> values(static_cast<size_t>(layout.count));
    // The status is tested first, so the text of a file that is too large is not parsed at all.
    // parseText fills the temporary array, and a fault in the last line therefore leaves every
    // parameter as it was.
    if (status == platform::ReadStatus::TooLarge ||
        !valuetext::parseText(reinterpret_cast<const char*>(bytes.data()), size, values.data(), layout.count))
    {
        platform::postMessage(layout.invalid);
        return false;
    }
    // Limited here as the plug-in limits, so the host's automation hears the values that are stored.
    for (int i = 0; i < layout.count; ++i)
        plugin.setParameterAutomated(layout.parameters[i], limitUnit(values[static_cast<size_t>(i)]));
    return true;
}

bool saveValueFile(SynthPlugin& plugin, const char* path, const ValueFileLayout& layout)
{
    std::vector<float> values(static_cast<size_t>(layout.count));
    for (int i = 0; i < layout.count; ++i)
        values[static_cast<size_t>(i)] = plugin.getParameter(layout.parameters[i]);
    // Room for the longest form of each value, so the buffer grows with the layout's count.
    std::vector<char> text(static_cast<size_t>(layout.count) * valuetext::kMaxWrittenValueSize);
    const size_t length = valuetext::writeText(values.data(), layout.count, text.data(), text.size());
    // A length of 0 means that no text was produced. The test comes first, so in that case the
    // existing file is not replaced.
    if (length == 0 ||
        !platform::replaceFileContents(path, reinterpret_cast<const uint8_t*>(text.data()), length))
    {
        platform::postMessage(layout.saveFailed);
        return false;
    }
    return true;
}

bool chooseValueFileToOpen(const char* title, const char* pattern, char* path)
{
    // The lambda only passes the dialog call on; choosePath supplies the larger buffer and applies
    // the same length check to opening and saving.
    return choosePath([&](char* answer, size_t size)
                      { return platform::dialogs().chooseOpenFile(title, pattern, answer, size); },
                      path);
}

bool chooseValueFileToSave(const char* title, const char* pattern, char* path)
{
    return choosePath([&](char* answer, size_t size)
                      { return platform::dialogs().chooseSaveFile(title, pattern, answer, size); },
                      path);
}

bool chooseAndLoadValueFile(SynthPlugin& plugin, const char* title, const char* pattern,
                            const ValueFileLayout& layout)
{
    char path[kValueFilePathSize];
    // The file is touched only after a path was chosen. The result is false for a cancelled dialog
    // and for a failed load alike, but only the failed load posts a message.
    return chooseValueFileToOpen(title, pattern, path) && loadValueFile(plugin, path, layout);
}

bool chooseAndSaveValueFile(SynthPlugin& plugin, const char* title, const char* pattern,
                            const ValueFileLayout& layout)
{
    char path[kValueFilePathSize];
    // Here too path is filled before it is used, because && evaluates its left side first.
    return chooseValueFileToSave(title, pattern, path) && saveValueFile(plugin, path, layout);
}
} // namespace controls
