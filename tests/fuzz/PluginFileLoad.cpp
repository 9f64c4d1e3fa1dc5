/*
 * Writes the fuzz bytes to a scratch file, lets a long-lived plug-in load it and compares the
 * plug-in's state with a snapshot taken just before. The input's size picks the checks: a wrong
 * size must leave the snapshot valid, a right size must give records that match the raw bytes. The
 * message queue is shared with the plug-in, so it is emptied before a load and read after it.
 * State carries over from one input to the next, which is why nothing is compared with a fresh
 * plug-in.
 */
#include "PluginFileLoad.h"

#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "formats/FxFormat.h"
#include "platform/MessageSink.h"
#include "plugin/SynthPlugin.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace fuzzsupport
{
namespace
{
// NaN and infinities fail; 0 and 1 themselves pass.
bool isUnit(float v)
{
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

void drainMessages()
{
    char text[platform::kMaxMessageLength + 1];
    while (platform::takeMessage(text, sizeof text))
    {
    }
}

// The one message raised since drainMessages, or "" when none was.
std::string onlyMessage()
{
    char text[platform::kMaxMessageLength + 1];
    if (!platform::takeMessage(text, sizeof text))
        return "";
    // Counted after one message has been taken, so anything still pending is a second one.
    fuzzCheck(platform::pendingMessageCount() == 0, "a load raises at most one message");
    return text;
}

// The lambda runs on the first call only. The scratch config folder has to be set before the
// constructor runs, and messages raised while constructing are dropped so that they don't count
// against the first load.
SynthPlugin& instance()
{
    static const std::unique_ptr<SynthPlugin> plugin = []
    {
        useScratchConfigFolder();
        auto made = std::make_unique<SynthPlugin>(nullptr);
        drainMessages();
        return made;
    }();
    return *plugin;
}

// A program image's value i as a load stores it: NaN as 0, others clamped to 0..1.
float storedValue(const uint8_t* image, int i)
{
    // Values are 4 bytes each and follow the header and the name field, so value 3 starts 12 bytes
    // after the name.
    const float v = fxformat::getFloat(image + fxformat::kProgramHeaderSize + fxformat::kNameSize + 4 * i);
    // NaN is tested first because it compares false with both bounds and would pass through the
    // clamp. -0.5 gives 0, 2.0 and infinity give 1.
    return std::isnan(v) ? 0.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
}

// The record must hold the image's values and name as a load stores them.
void checkRecord(const ProgramRecord& record, const uint8_t* image)
{
    for (int i = 0; i < kNumParams; ++i)
        fuzzCheck(record.values[i] == storedValue(image, i), "a record holds the file's value, clamped");
    const char* fileName = reinterpret_cast<const char*>(image + fxformat::kProgramHeaderSize);
    // The last byte of the name field is never read as text, so a name that fills the field
    // without a terminator is cut by one character.
    size_t length = strnlen(fileName, fxformat::kNameSize - 1);
    while (length > 0 && fileName[length - 1] == ' ')
        --length;
    // Equal lengths show that the record's name ends where the trimmed one does; comparing the
    // bytes alone would accept extra characters after it. A name of blanks only must come out
    // empty.
    fuzzCheck(strnlen(record.name, kProgramNameSize) == length &&
                  std::memcmp(record.name, fileName, length) == 0,
              "a record's name is the file's name without trailing blanks");
}

void checkCurrentValues(const ParameterState& parameters)
{
    for (int i = 0; i < kNumParams; ++i)
        fuzzCheck(isUnit(parameters.params[i]) && isUnit(parameters.compareCopy[i]),
                  "current and compare values lie in 0..1");
}
} // namespace

void loadThroughPlugin(PluginFileKind kind, const uint8_t* data, size_t size)
{
    SynthPlugin& plugin = instance();
    const bool isBank = kind == PluginFileKind::Bank;
    const std::string path = scratchFolder() + (isBank ? "/loaded.fxb" : "/loaded.fxp");
    writeWholeFile(path, data, size);

    // One heap snapshot is reused by every call and overwritten before each load.
    static const auto before = std::make_unique<ParameterState>();
    *before = plugin.parameters;
    const VstInt32 programBefore = plugin.getProgram();
    const uint8_t programModifiedBefore = plugin.files.programModified;
    const uint8_t bankModifiedBefore = plugin.files.bankModified;
    drainMessages();

    fuzzCheck(plugin.setPendingFilePath(path.c_str()), "the scratch path is accepted");
    if (isBank)
        plugin.readBank();
    else
        plugin.readProgram();
    // Stands ahead of the size test, so it holds for refused files too.
    fuzzCheck(plugin.files.pendingFilePath[0] == 0, "a load consumes the pending path");

    const size_t imageSize = isBank ? fxformat::kBankFileSize : fxformat::kProgramFileSize;
    // Size is the only ground for refusal expected here: an image of the right length must load
    // whatever its header bytes are.
    if (size != imageSize)
    {
        fuzzCheck(onlyMessage() == (isBank ? "Invalid .fxb file!" : "Invalid .fxp file!"),
                  "a refused file raises its message");
        // Compared byte for byte, so even a change from 0 to -0 would count.
        fuzzCheck(std::memcmp(before.get(), &plugin.parameters, sizeof(ParameterState)) == 0 &&
                      plugin.getProgram() == programBefore &&
                      plugin.files.programModified == programModifiedBefore &&
                      plugin.files.bankModified == bankModifiedBefore,
                  "a refused file changes nothing");
        return;
    }

    fuzzCheck(onlyMessage().empty(), "a loaded file raises no message");
    checkCurrentValues(plugin.parameters);
    fuzzCheck(plugin.files.programModified == 0, "a loaded file leaves the program unmodified");
    if (isBank)
    {
        fuzzCheck(plugin.getProgram() == 0, "a bank load makes program 0 current");
        fuzzCheck(plugin.files.bankModified == 0 && std::strcmp(plugin.files.bankDisplayName, "loaded") == 0,
                  "a bank load names the bank after its file");
        for (int p = 0; p < kNumPrograms; ++p)
            checkRecord(plugin.parameters.programs[p], fxformat::bankProgramImage(data, p));
        return;
    }
    fuzzCheck(plugin.getProgram() == programBefore, "a program load keeps the current program");
    for (int p = 0; p < kNumPrograms; ++p)
        if (p != programBefore)
            fuzzCheck(
                std::memcmp(&before->programs[p], &plugin.parameters.programs[p], sizeof(ProgramRecord)) == 0,
                "a program load leaves the other records");
    // The loaded program goes into the slot that was current before the load, the one the loop
    // above skips.
    checkRecord(plugin.parameters.programs[programBefore], data);
}
} // namespace fuzzsupport
