// The parameter store and the command parameters, through the loaded module where the host can
// reach them, in-process where the test needs the instance's own fields.

#include "support/PluginSupport.h"

#include "params/ParameterIndices.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// The cast is unchecked: the loaded module must be built with the same class layout as this test,
// or the fields read through the reference would be at the wrong offsets.
SynthPlugin& pluginOf(vsthost::PluginHost& host)
{
    return *static_cast<SynthPlugin*>(host.effect()->object);
}

// Writes the fields directly, so no parameter write takes part and the next flag seen comes from
// the step under test.
void clearFlags(SynthPlugin& plugin)
{
    plugin.files.programModified = 0;
    plugin.files.bankModified = 0;
}

// Compares bytes, not numbers: 0.0 and -0.0 count as different, and identical NaNs as equal. Both
// pointers must reach kNumParams floats.
bool sameValues(const float* a, const float* b)
{
    return std::memcmp(a, b, sizeof(float) * kNumParams) == 0;
}
} // namespace

TEST(ParameterStore, ClampsIntoParamsAndRecord)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The two infinities go to the nearest limit, but NaN has no nearest limit and is expected as
    // 0. Each value must reach both the live parameter and the current program's record.
    const struct
    {
        float written;
        float stored;
    } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.3f, 0.3f}, {1, 1}, {0, 0}, {kNan, 0}, {kInf, 1}, {-kInf, 0}};
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    for (const auto& c : cases)
    {
        host->setParameter(1, c.written);
        EXPECT_EQ(host->getParameter(1), c.stored) << c.written;
        EXPECT_EQ(plugin.parameters.programs[plugin.getProgram()].values[1], c.stored) << c.written;
    }
}

TEST(ParameterStore, OutOfRangeIndicesAreIgnored)
{
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    // kNumParams is the first index past the end. Reads there give 0, and writes must leave both
    // flags as loading left them, which is clear.
    EXPECT_EQ(host->getParameter(kNumParams), 0.0f);
    EXPECT_EQ(host->getParameter(-1), 0.0f);
    host->setParameter(kNumParams, 0.5f);
    host->setParameter(-1, 0.5f);
    EXPECT_FALSE(plugin.files.programModified);
    EXPECT_FALSE(plugin.files.bankModified);
}

TEST(ParameterStore, ModifiedFlags)
{
    const struct
    {
        int index;
        bool changeValue;
        bool setsFlags;
    } cases[] = {
        {1, false, false}, // the value it already holds
        {1, true, true},
        {1411, true, false}, // page selectors
        {1412, true, false},
        {1413, true, false},
        {1417, true, false},
        {1429, true, true}, // the oscillator shown on the shaping page is stored with the program
        {1439, true, true}, // MIDI learn parameters are not exempt
        {1441, true, true},
        {kProgramSaveCommand, true, false}, // commands, written without the trigger
        {kCompareCommand, true, false},
        {kCopyCommand, true, false},
        {kInitCommand, true, true}, // init and paste are not exempt
        {kPasteCommand, true, true},
    };
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    for (const auto& c : cases)
    {
        // Flags are cleared for each row, since one left set by an earlier row would hide a
        // missing or unwanted change in this one.
        clearFlags(plugin);
        const float current = host->getParameter(c.index);
        // The new value surely differs from the current one: 0.1 becomes 0.5, and 0.7 becomes
        // 0.125. Both are within range, so clamping cannot turn the write into an unchanged one.
        const float value = c.changeValue ? (current < 0.25f ? 0.5f : 0.125f) : current;
        host->setParameter(c.index, value);
        EXPECT_EQ(plugin.files.programModified != 0, c.setsFlags) << c.index;
        EXPECT_EQ(plugin.files.bankModified != 0, c.setsFlags) << c.index;
    }
    // No write clears a flag.
    plugin.files.programModified = 1;
    plugin.files.bankModified = 1;
    // The first row shows that rewriting a held value sets no flag. Both flags still being 1
    // therefore means the write left them alone, not that it set them again.
    host->setParameter(1, host->getParameter(1));
    EXPECT_TRUE(plugin.files.programModified && plugin.files.bankModified);
}

TEST(ParameterStore, AnyWriteToAResetModeRestartsAllStepModulators)
{
    auto plugin = testing_support::makePlugin();
    for (int index = kStepResetModeFirst; index <= kStepResetModeLast; ++index)
    {
        // Positions start at 3 and 5, away from the expected 0, and are refilled for each index so
        // that every reset mode has to clear all of them by itself.
        for (auto& voice : plugin->sequencer.stepSeqVoicePosition)
            for (float& position : voice)
                position = 3;
        for (float& position : plugin->sequencer.stepSeqPosition)
            position = 5;
        // Writing back the same value must still restart the modulators, so a shortcut that
        // returns early on equal values would break this.
        plugin->setParameter(index, plugin->getParameter(index)); // unchanged value
        for (const auto& voice : plugin->sequencer.stepSeqVoicePosition)
            for (float position : voice)
                ASSERT_EQ(position, 0.0f) << index;
        for (float position : plugin->sequencer.stepSeqPosition)
            ASSERT_EQ(position, 0.0f) << index;
    }
}

TEST(Commands, RunOnlyOnTheExactTriggerValue)
{
    // The nextafter values are the closest floats on either side of the trigger, so a comparison
    // with any tolerance would fail here.
    const float cases[] = {0.9f, 0.93f, std::nextafter(kCommandTrigger, 1.0f),
                           std::nextafter(kCommandTrigger, 0.0f), 1.0f};
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    host->setParameter(1, 0.1f);
    // The write to parameter 1 may have set the flags. They must be clear here, since compare
    // flips programModified and the checks below expect it to start at 0.
    clearFlags(plugin);
    for (float value : cases)
    {
        host->setParameter(kCompareCommand, value);
        EXPECT_FALSE(plugin.files.programModified) << value; // compare would have toggled it
        EXPECT_EQ(host->getParameter(1), 0.1f) << value;
        EXPECT_EQ(host->getParameter(kCompareCommand), 0.0f);
        // A value that is not the trigger stays in the program record, while the live parameter
        // reads 0.
        EXPECT_EQ(plugin.parameters.programs[plugin.getProgram()].values[kCompareCommand], value);
    }
    host->setParameter(kCompareCommand, kCommandTrigger);
    EXPECT_TRUE(plugin.files.programModified);
}

TEST(Commands, CompareTwiceRestoresEverything)
{
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    host->dispatch(effSetProgram, 0, 2);
    // These edits move the live values away from the compare copy; if the two were equal, a swap
    // could not be seen.
    host->setParameter(1, 0.1f);
    host->setParameter(5, 0.9f);
    // A copy by value, needed because the commands below rewrite the plug-in's own arrays.
    const ParameterState before = plugin.parameters;
    const bool modifiedBefore = plugin.files.programModified;

    // Compare swaps the live values with the compare copy and writes the result to the program
    // record. The name stays, and programModified flips: a set flag goes to 0 here and back to 1
    // on the second run.
    host->setParameter(kCompareCommand, kCommandTrigger);
    EXPECT_TRUE(sameValues(plugin.parameters.params, before.compareCopy));
    EXPECT_TRUE(sameValues(plugin.parameters.compareCopy, before.params));
    EXPECT_TRUE(sameValues(plugin.parameters.programs[2].values, plugin.parameters.params));
    EXPECT_NE(plugin.files.programModified, modifiedBefore);
    EXPECT_STREQ(plugin.parameters.programs[2].name, before.programs[2].name);

    host->setParameter(kCompareCommand, kCommandTrigger);
    EXPECT_TRUE(sameValues(plugin.parameters.params, before.params));
    EXPECT_TRUE(sameValues(plugin.parameters.compareCopy, before.compareCopy));
    EXPECT_TRUE(sameValues(plugin.parameters.programs[2].values, before.programs[2].values));
    EXPECT_EQ(plugin.files.programModified, modifiedBefore);
}

TEST(Commands, CopyChangeProgramPaste)
{
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    host->dispatch(effSetProgram, 0, 0);
    host->setParameter(1, 0.33f);
    char name[] = "Copied sound";
    host->dispatch(effSetProgramName, 0, 0, name);
    host->setParameter(kCopyCommand, kCommandTrigger);
    EXPECT_EQ(host->getParameter(kCopyCommand), 0.0f);
    // After a trigger the record holds 0 too, unlike a write of another value, which stays in the
    // record.
    EXPECT_EQ(plugin.parameters.programs[0].values[kCopyCommand], 0.0f);
    const ParameterState copied = plugin.parameters;

    host->dispatch(effSetProgram, 0, 5);
    // Cleared after the program change, so the flags checked below can come only from the paste.
    clearFlags(plugin);
    const int displayUpdates = host->updateDisplayCount;
    host->setParameter(kPasteCommand, kCommandTrigger);

    EXPECT_EQ(host->dispatch(effGetProgram), 5);
    EXPECT_EQ(host->getString(effGetProgramName), "Copied sound");
    EXPECT_EQ(host->getParameter(1), 0.33f);
    // The two command entries are left out of the comparison; the copy entry is checked against 0
    // after the loop.
    for (int j = 0; j < kNumParams; ++j)
    {
        const bool command = j == kCopyCommand || j == kPasteCommand;
        if (!command)
        {
            ASSERT_EQ(plugin.parameters.programs[5].values[j], copied.params[j]) << j;
        }
    }
    EXPECT_EQ(plugin.parameters.programs[5].values[kCopyCommand], 0.0f);
    EXPECT_EQ(host->getParameter(kCopyCommand), 0.0f);
    // Paste also refreshes the compare copy, so a compare straight afterwards would swap equal
    // values.
    EXPECT_TRUE(sameValues(plugin.parameters.compareCopy, plugin.parameters.params)); // applied in full
    EXPECT_TRUE(plugin.files.programModified);
    EXPECT_TRUE(plugin.files.bankModified);
    EXPECT_GT(host->updateDisplayCount, displayUpdates);
}

TEST(Commands, InitInstallsTheTemplateWithoutTouchingTheCompareCopy)
{
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    host->dispatch(effSetProgram, 0, 3);
    const ParameterState applied = plugin.parameters;
    host->setParameter(kInitCommand, kCommandTrigger);

    EXPECT_TRUE(sameValues(plugin.parameters.params, plugin.parameters.initTemplate));
    EXPECT_TRUE(sameValues(plugin.parameters.programs[3].values, plugin.parameters.initTemplate));
    // Init leaves the compare copy alone, which is what lets the compare below bring back the
    // sound that init replaced.
    EXPECT_TRUE(sameValues(plugin.parameters.compareCopy, applied.compareCopy));
    // The name counts from 1, so program index 3 becomes "Default 4".
    EXPECT_EQ(host->getString(effGetProgramName), "Default 4");
    EXPECT_TRUE(plugin.files.programModified);

    // Compare swaps in the values the program was applied with (before any loop upgrade).
    host->setParameter(kCompareCommand, kCommandTrigger);
    EXPECT_TRUE(sameValues(plugin.parameters.params, applied.compareCopy));
}

TEST(Commands, StoredCommandValuesNeverRunWhenAProgramIsApplied)
{
    auto plugin = testing_support::makePlugin();
    const std::string folder = testing_support::scratchFolder("stored-commands");
    const std::string target = folder + "/must-not-exist.fxb";
    ProgramRecord& record = plugin->parameters.programs[2];
    // Written straight into the record, since setParameter with the trigger would run the commands
    // at once.
    for (int index : kCommandIndices)
        record.values[index] = kCommandTrigger;
    // Copied into a string because a rename could overwrite the record's own characters, and the
    // comparison would then prove nothing.
    const std::string nameBefore = record.name;
    plugin->runCopy(); // a known copy buffer, so a stray paste would show
    // With a path waiting, a file command that ran by mistake would have something to act on and
    // would leave a trace: a new file or a used-up path.
    ASSERT_TRUE(plugin->setPendingFilePath(target.c_str()));

    plugin->setProgram(2);
    // Applying the program zeroes the commands in the live values and the compare copy but leaves
    // the triggers in the record, so they can be met again each time it is applied.
    for (int index : kCommandIndices)
    {
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
        EXPECT_EQ(record.values[index], kCommandTrigger) << index;
        EXPECT_EQ(plugin->parameters.compareCopy[index], 0.0f) << index;
    }
    EXPECT_EQ(record.name, nameBefore); // neither init nor paste renamed it
    // Compare would have flipped this flag, so it also shows that compare did not run.
    EXPECT_FALSE(plugin->files.programModified);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_STREQ(plugin->files.pendingFilePath, target.c_str()); // no command consumed it
}

TEST(Commands, FileCommandsWithoutTriggerOrPath)
{
    auto plugin = testing_support::makePlugin();
    const std::string folder = testing_support::scratchFolder("file-command-values");
    const std::string target = folder + "/p.fxp";
    ASSERT_TRUE(plugin->setPendingFilePath(target.c_str()));
    // Without the exact trigger no file is written and the path stays pending for a later command.
    plugin->setParameter(kProgramSaveCommand, 0.9f);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_STREQ(plugin->files.pendingFilePath, target.c_str());
    EXPECT_EQ(plugin->getParameter(kProgramSaveCommand), 0.0f);
    EXPECT_EQ(plugin->parameters.programs[0].values[kProgramSaveCommand], 0.9f);

    plugin->setPendingFilePath("");
    const ParameterState before = plugin->parameters;
    for (int index : {kProgramLoadCommand, kBankLoadCommand, kProgramSaveCommand, kBankSaveCommand})
    {
        plugin->setParameter(index, kCommandTrigger);
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
    }
    // A load that went through would be expected to change names or the compare copy, so both are
    // compared with the state taken before the triggers.
    for (int p = 0; p < kNumPrograms; ++p)
        EXPECT_STREQ(plugin->parameters.programs[p].name, before.programs[p].name);
    EXPECT_TRUE(sameValues(plugin->parameters.compareCopy, before.compareCopy));
    // Checks the whole folder rather than one name, so a save under another file name is caught
    // too.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}
