// Program (.fxp) and bank (.fxb) files: exact bytes, round trips, and every failure leaving memory
// and disk as they were.

#include "support/PluginSupport.h"

#include "params/ParameterIndices.h"
#include "platform/MessageSink.h"
#include "plugin/AudioThread.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Checks the plugin's program and bank files through the same route a user command takes: a path
// is placed with setPendingFilePath, then writing kCommandTrigger to a command parameter makes the
// plugin save or load. Results are read back from disk as raw bytes, from the plugin's records and
// current values, and from the message queue. Failure tests take a Snapshot first, drain old
// messages, run the command, then compare memory, messages and disk. The order matters, because
// the command's own parameter write changes the current record and the message queue outlives a
// single command.
constexpr size_t kProgramSize = 10056;
// A bank is a 156-byte header followed by 32 whole program images: 156 + 32 * 10056 = 321948. A
// program is 56 bytes of header and name plus 4 bytes per value, so 10056 leaves room for 2500
// values.
constexpr size_t kBankSize = 321948;

// The headers as the fxProgram and fxBank layouts define them, written out by hand.
const uint8_t kProgramHeader[28] = {'C', 'c', 'n', 'K', 0,   0,   0, 0, 'F', 'x', 'C', 'k', 0, 0,
                                    0,   1,   'V', 'a', 'z', 'I', 0, 0, 0,   1,   0,   0,   9, 196};
// Ends in the program count, 32. The 128 bytes that follow in the file, up to offset 156, must be
// zero and are checked separately.
const uint8_t kBankHeader[28] = {'C', 'c', 'n', 'K', 0,   0,   0, 0, 'F', 'x', 'B', 'k', 0, 0,
                                 0,   1,   'V', 'a', 'z', 'I', 0, 0, 0,   1,   0,   0,   0, 32};
// Values are stored with the high byte first, so on a little-endian machine this cannot be
// compared with the float's own memory.
const uint8_t kTriggerBigEndian[4] = {0x3F, 0x6B, 0x85, 0x1F}; // 0.92f

// A file that cannot be opened gives an empty vector rather than an error, so callers that index
// into the result assert its size first or compare whole vectors.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so a command run next sees the
// full content; write errors are not reported.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Messages queue up across commands, so this must run before the command whose message is to be
// checked.
void drainMessages()
{
    char text[256];
    while (platform::takeMessage(text, sizeof text))
    {
    }
}

// The one message raised since drainMessages, or "" when none (or more than one) was.
std::string onlyMessage()
{
    char text[256];
    if (!platform::takeMessage(text, sizeof text))
        return "";
    // A second message turns the result into a text that matches none of the expected ones, so a
    // test expecting silence or one message fails either way.
    char extra[256];
    if (platform::takeMessage(extra, sizeof extra))
        return "more than one message";
    return text;
}

// The path has to be placed before the parameter write, since that write runs the command at once
// and uses up the path. A failed ASSERT here leaves only this helper, not the calling test.
void runCommand(SynthPlugin& plugin, int command, const std::string& path)
{
    ASSERT_TRUE(plugin.setPendingFilePath(path.c_str()));
    plugin.setParameter(command, kCommandTrigger);
}

// Everything a file command may change: parameter sets, records, names and the file state; taken
// before the command, with the trigger that the command's own write leaves in the current record.
struct Snapshot
{
    // Must be built after all setup and directly before the command, while the program that will
    // receive the trigger is still current.
    Snapshot(SynthPlugin& plugin, int command)
        : parameters(std::make_unique<ParameterState>(plugin.parameters)), program(plugin.getProgram()),
          programModified(plugin.files.programModified), bankModified(plugin.files.bankModified),
          bankDisplayName(plugin.files.bankDisplayName)
    {
        // Only the record is patched. The current values are left as copied, so the comparison
        // also requires that the trigger does not stay in them.
        parameters->programs[program].values[command] = kCommandTrigger;
    }
    // Held on the heap as a full copy, so later changes in the plugin cannot reach it.
    std::unique_ptr<ParameterState> parameters;
    int program;
    uint8_t programModified, bankModified;
    std::string bankDisplayName;
};

void expectUnchanged(const Snapshot& before, SynthPlugin& plugin, const std::string& label)
{
    // Compares bits, not float values, so a change from 0 to -0 or to another NaN pattern would
    // show up too.
    EXPECT_EQ(std::memcmp(before.parameters.get(), &plugin.parameters, sizeof(ParameterState)), 0) << label;
    EXPECT_EQ(before.program, plugin.getProgram()) << label;
    EXPECT_EQ(before.programModified, plugin.files.programModified) << label;
    EXPECT_EQ(before.bankModified, plugin.files.bankModified) << label;
    EXPECT_EQ(before.bankDisplayName, plugin.files.bankDisplayName) << label;
}

// Gives every record distinct values (exact 0 and 1 and a subnormal among them) and a name.
void fillBank(SynthPlugin& plugin)
{
    // A fixed seed makes each call produce the same bank, so a failure can be repeated.
    uint32_t x = 12345;
    for (int p = 0; p < kNumPrograms; ++p)
    {
        for (int j = 0; j < kNumParams; ++j)
        {
            // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus. Shifting by
            // 8 leaves at most 16777215, a 24-bit number a float holds exactly, so the quotient
            // stays within 0 to 1.
            x = x * 1664525u + 1013904223u;
            // Written straight into the records, past setParameter: no flags are set and the
            // current values do not follow until a setProgram call applies a record.
            plugin.parameters.programs[p].values[j] = static_cast<float>(x >> 8) / 16777215.0f;
        }
        plugin.parameters.programs[p].values[0] = 0;
        plugin.parameters.programs[p].values[1] = 1;
        // Lies below the smallest normal float, so it survives only if no step on the way to disk
        // and back flushes it to zero.
        plugin.parameters.programs[p].values[2] = 1e-40f;
        plugin.parameters.programs[p].values[kLoopUpgradeIndex] = 0; // keeps params equal to the record
        // Lengths vary from program to program, so leftovers of a longer name would show. The
        // longest is 11 + 2 + 11 = 24 characters, for example at p = 11, which fits the 27 a file
        // can carry.
        std::string name = "Bank sound " + std::to_string(p) + std::string(static_cast<size_t>(p % 12), '#');
        std::snprintf(plugin.parameters.programs[p].name, kProgramNameSize, "%s", name.c_str());
    }
}
} // namespace

// Uses program 3 rather than the first, and an edited value, so the file must come from the
// current program and not from defaults.
TEST(ProgramFiles, ProgramFileBytes)
{
    auto plugin = testing_support::makePlugin();
    const std::string path = testing_support::scratchFolder("fxp-bytes") + "/p.fxp";
    plugin->setProgram(3);
    char name[] = "Glass";
    plugin->setProgramName(name);
    plugin->setParameter(1, 0.25f);
    runCommand(*plugin, kProgramSaveCommand, path);

    const std::vector<uint8_t> file = readBytes(path);
    // Stops the test on a short or missing file, because the comparisons below read at fixed
    // offsets.
    ASSERT_EQ(file.size(), kProgramSize);
    EXPECT_EQ(std::memcmp(file.data(), kProgramHeader, 28), 0);
    // Six bytes, so the terminator after the five letters is checked as well.
    EXPECT_EQ(std::memcmp(file.data() + 28, "Glass", 6), 0);
    // 0.25f is 0x3E800000.
    const uint8_t quarter[4] = {0x3E, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(file.data() + 56 + 4 * 1, quarter, 4), 0);
    // The trigger is in the file because the write that starts the command is stored before the
    // save runs.
    EXPECT_EQ(std::memcmp(file.data() + 56 + 4 * kProgramSaveCommand, kTriggerBigEndian, 4), 0);
    // Saving a program file clears neither flag.
    EXPECT_TRUE(plugin->files.programModified);
    EXPECT_TRUE(plugin->files.bankModified);
    // The path is used once; a later trigger without a new path finds nothing to save to.
    EXPECT_EQ(plugin->files.pendingFilePath[0], 0);
}

// A bank save writes all 32 programs and, unlike a program save, clears both modified flags.
TEST(ProgramFiles, BankFileBytes)
{
    auto plugin = testing_support::makePlugin();
    const std::string path = testing_support::scratchFolder("fxb-bytes") + "/b.fxb";
    // Raises the modified flags first, so that finding them clear at the end means something.
    plugin->setParameter(1, 0.5f);
    runCommand(*plugin, kBankSaveCommand, path);

    const std::vector<uint8_t> file = readBytes(path);
    ASSERT_EQ(file.size(), kBankSize);
    EXPECT_EQ(std::memcmp(file.data(), kBankHeader, 28), 0);
    for (size_t i = 28; i < 156; ++i)
        ASSERT_EQ(file[i], 0) << i;
    // Program p starts at 156 + 10056 * p, so program 1 starts at 10212 and program 31 ends
    // exactly at the file size.
    for (int p = 0; p < kNumPrograms; ++p)
        ASSERT_EQ(std::memcmp(file.data() + 156 + 10056 * p, kProgramHeader, 28), 0) << p;
    // The current program's record holds the trigger at the bank-save index.
    EXPECT_EQ(std::memcmp(file.data() + 156 + 56 + 4 * kBankSaveCommand, kTriggerBigEndian, 4), 0);
    EXPECT_FALSE(plugin->files.programModified);
    EXPECT_FALSE(plugin->files.bankModified);
}

// Two plugins are used so that nothing can pass by staying in memory: whatever the second one
// holds must have come through the file.
TEST(ProgramFiles, BankRoundTripIsBitIdentical)
{
    const std::string folder = testing_support::scratchFolder("fxb-round-trip");
    auto source = testing_support::makePlugin();
    fillBank(*source);
    // Puts the save trigger into record 9. The source's record keeps it too, so the record
    // comparison below still matches.
    source->setProgram(9);
    runCommand(*source, kBankSaveCommand, folder + "/first.fxb");

    auto loaded = testing_support::makePlugin();
    // Makes the target differ from a fresh plugin and sets its flags, which the load must then
    // clear.
    loaded->setParameter(1, 0.5f);
    runCommand(*loaded, kBankLoadCommand, folder + "/first.fxb");
    for (int p = 0; p < kNumPrograms; ++p)
    {
        // Program 0 is included, which shows that the load also overwrites the bank-load trigger
        // its own command had just put there.
        EXPECT_EQ(std::memcmp(loaded->parameters.programs[p].values, source->parameters.programs[p].values,
                              sizeof(float) * kNumParams),
                  0)
            << p;
        EXPECT_STREQ(loaded->parameters.programs[p].name, source->parameters.programs[p].name) << p;
    }
    EXPECT_EQ(loaded->getProgram(), 0);
    EXPECT_FALSE(loaded->files.programModified);
    EXPECT_FALSE(loaded->files.bankModified);
    EXPECT_STREQ(loaded->files.bankDisplayName, "first");
    EXPECT_EQ(loaded->getParameter(kBankSaveCommand), 0.0f); // a stored command value runs nothing

    // Saving what was loaded, from the same current program, gives the same file byte for byte.
    loaded->setProgram(9);
    // Record 9 already holds the bank-save trigger from the first file, so writing it again
    // changes nothing. Saving from another program would put the trigger into that record and the
    // files would differ.
    runCommand(*loaded, kBankSaveCommand, folder + "/second.fxb");
    EXPECT_EQ(readBytes(folder + "/first.fxb"), readBytes(folder + "/second.fxb"));
}

// Saves from program 4 and loads into program 11, so the target slot must come from the loading
// plugin's current program and not from the source.
TEST(ProgramFiles, ProgramRoundTripIsBitIdentical)
{
    const std::string folder = testing_support::scratchFolder("fxp-round-trip");
    auto source = testing_support::makePlugin();
    fillBank(*source);
    source->setProgram(4);
    runCommand(*source, kProgramSaveCommand, folder + "/p.fxp");

    auto loaded = testing_support::makePlugin();
    loaded->setProgram(11);
    // Set by hand because a fresh plugin's flag could not show whether the load keeps it.
    loaded->files.bankModified = 1;
    runCommand(*loaded, kProgramLoadCommand, folder + "/p.fxp");
    EXPECT_EQ(loaded->getProgram(), 11);
    for (int j = 0; j < kNumParams; ++j)
    {
        // The file holds the current values, with the trigger at the program-save index.
        const float expected = j == kProgramSaveCommand ? kCommandTrigger : source->parameters.params[j];
        // Covers the program-load index as well: the loaded value there replaces the trigger that
        // started the load.
        ASSERT_EQ(loaded->parameters.programs[11].values[j], expected) << j;
    }
    EXPECT_STREQ(loaded->parameters.programs[11].name, source->parameters.programs[4].name);
    EXPECT_FALSE(loaded->files.programModified);
    EXPECT_TRUE(loaded->files.bankModified); // a program load keeps the bank's flag
    // The record already holds the trigger at the program-save index, so this second save adds no
    // difference.
    runCommand(*loaded, kProgramSaveCommand, folder + "/again.fxp");
    EXPECT_EQ(readBytes(folder + "/p.fxp"), readBytes(folder + "/again.fxp"));
}

// The name field runs from offset 28 to 55, 28 bytes, which leaves 27 characters and a terminator.
TEST(ProgramFiles, NamesCarryTwentySevenCharacters)
{
    const std::string folder = testing_support::scratchFolder("fxp-names");
    // The tail of 'c' characters marks the cut: if more than 27 characters came back, the result
    // would no longer be all 'b'.
    const std::string n27(27, 'a'), n30 = std::string(27, 'b') + "ccc";
    const struct
    {
        std::string name, loaded;
    } cases[] = {{n27, n27}, {n30, n30.substr(0, 27)}, {"Short", "Short"}};
    auto plugin = testing_support::makePlugin();
    for (const auto& c : cases)
    {
        std::string name = c.name;
        plugin->setProgramName(name.data());
        runCommand(*plugin, kProgramSaveCommand, folder + "/n.fxp");
        char other[] = "other";
        // Renames the program between save and load; otherwise the check would pass even if the
        // load ignored the name.
        plugin->setProgramName(other);
        runCommand(*plugin, kProgramLoadCommand, folder + "/n.fxp");
        EXPECT_EQ(plugin->parameters.programs[0].name, c.loaded) << c.name;
    }
}

// The two file kinds draw on different data: a bank takes the stored records, a program file takes
// the current values, which the loop upgrade may have changed.
TEST(ProgramFiles, SavingABankStoresTheRecordsNotTheUpgradedValues)
{
    const std::string folder = testing_support::scratchFolder("fxb-upgrade");
    auto plugin = testing_support::makePlugin();
    // A flag above 0.5 asks for the upgrade. Writing to the record directly keeps the old-style
    // values in place until the program is applied.
    plugin->parameters.programs[0].values[kLoopUpgradeIndex] = 1.0f;
    plugin->parameters.programs[0].values[kMenvLoopFirst] = 0.2f;
    // Applying program 0 again, though it is already current, runs the upgrade: the current flag
    // becomes 0 and the loop value goes from 0.2 to 0.9, while the record keeps 1 and 0.2.
    plugin->setProgram(0);
    runCommand(*plugin, kBankSaveCommand, folder + "/b.fxb");
    runCommand(*plugin, kProgramSaveCommand, folder + "/p.fxp");
    const std::vector<uint8_t> bank = readBytes(folder + "/b.fxb");
    const std::vector<uint8_t> program = readBytes(folder + "/p.fxp");
    const uint8_t one[4] = {0x3F, 0x80, 0, 0}, zero[4] = {0, 0, 0, 0};
    // 0.2f is 0x3E4CCCCD and 0.9f is 0x3F666666.
    const uint8_t point2[4] = {0x3E, 0x4C, 0xCC, 0xCD}, point9[4] = {0x3F, 0x66, 0x66, 0x66};
    EXPECT_EQ(std::memcmp(bank.data() + 156 + 56 + 4 * kLoopUpgradeIndex, one, 4), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 156 + 56 + 4 * kMenvLoopFirst, point2, 4), 0);
    EXPECT_EQ(std::memcmp(program.data() + 56 + 4 * kLoopUpgradeIndex, zero, 4), 0);
    EXPECT_EQ(std::memcmp(program.data() + 56 + 4 * kMenvLoopFirst, point9, 4), 0);
}

// A load must refuse a file of the wrong size before touching any state, and must leave the file
// itself alone.
TEST(ProgramFiles, LoadFailuresChangeNothing)
{
    const std::string folder = testing_support::scratchFolder("load-failures");
    auto writer = testing_support::makePlugin();
    runCommand(*writer, kProgramSaveCommand, folder + "/good.fxp");
    runCommand(*writer, kBankSaveCommand, folder + "/good.fxb");
    const std::vector<uint8_t> program = readBytes(folder + "/good.fxp");
    const std::vector<uint8_t> bank = readBytes(folder + "/good.fxb");

    // Takes its bytes by value, so the good image stays intact for the next case. Shrinking cuts
    // the tail, growing pads with zeros.
    auto withSize = [](std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize(size, 0);
        return bytes;
    };
    const struct
    {
        const char* label;
        int command;
        std::vector<uint8_t> content; // empty: the path is used as given (missing file, a folder)
        std::string path;
        const char* message;
    } cases[] = {
        {"fxp truncated", kProgramLoadCommand, withSize(program, kProgramSize - 1), "", "Invalid .fxp file!"},
        {"fxp oversized", kProgramLoadCommand, withSize(program, kProgramSize + 1), "", "Invalid .fxp file!"},
        {"fxp empty file", kProgramLoadCommand, {0}, "", "Invalid .fxp file!"},
        {"fxp a bank", kProgramLoadCommand, bank, "", "Invalid .fxp file!"},
        {"fxp missing", kProgramLoadCommand, {}, folder + "/missing.fxp", "Invalid .fxp file!"},
        {"fxp a folder", kProgramLoadCommand, {}, folder, "Invalid .fxp file!"},
        {"fxb truncated", kBankLoadCommand, withSize(bank, kBankSize - 1), "", "Invalid .fxb file!"},
        {"fxb oversized", kBankLoadCommand, withSize(bank, kBankSize + 1), "", "Invalid .fxb file!"},
        {"fxb 31 programs", kBankLoadCommand, withSize(bank, kBankSize - kProgramSize), "",
         "Invalid .fxb file!"},
        {"fxb a program", kBankLoadCommand, program, "", "Invalid .fxb file!"},
        {"fxb missing", kBankLoadCommand, {}, folder + "/missing.fxb", "Invalid .fxb file!"},
        {"fxb a folder", kBankLoadCommand, {}, folder, "Invalid .fxb file!"},
    };
    auto plugin = testing_support::makePlugin();
    // Program 5, an edited value and a preset bank name move the state away from its defaults, so
    // a load that reset anything before failing would be noticed.
    plugin->setProgram(5);
    plugin->setParameter(1, 0.3f);
    char bankName[] = "kept";
    std::memcpy(plugin->files.bankDisplayName, bankName, sizeof bankName);
    for (const auto& c : cases)
    {
        std::string path = c.path;
        if (path.empty())
        {
            path = folder + "/case.bin";
            // A single byte stands for an empty file, because an empty content vector already
            // means that the path is used as given.
            writeBytes(path, c.content.size() == 1 ? std::vector<uint8_t>{} : c.content);
        }
        const std::vector<uint8_t> onDisk =
            fs::is_regular_file(path) ? readBytes(path) : std::vector<uint8_t>{};
        // Taken anew for each case: the plugin is shared, and earlier cases have left their
        // triggers in record 5.
        const Snapshot before(*plugin, c.command);
        drainMessages();
        runCommand(*plugin, c.command, path);
        expectUnchanged(before, *plugin, c.label);
        // The message must follow the command that was run, not the file's kind: a bank given to
        // the program load reports an invalid .fxp.
        EXPECT_EQ(onlyMessage(), c.message) << c.label;
        EXPECT_EQ(plugin->files.pendingFilePath[0], 0) << c.label; // consumed all the same
        if (fs::is_regular_file(path))
        {
            EXPECT_EQ(readBytes(path), onDisk) << c.label;
        }
    }
}

// Headers full of nonsense must still load, so a size match is all a file needs. Any header check
// added to the loader would break this test.
TEST(ProgramFiles, OnlyTheSizeIsChecked)
{
    const std::string folder = testing_support::scratchFolder("foreign-headers");
    auto writer = testing_support::makePlugin();
    fillBank(*writer);
    writer->setProgram(0);
    runCommand(*writer, kProgramSaveCommand, folder + "/p.fxp");
    runCommand(*writer, kBankSaveCommand, folder + "/b.fxb");
    std::vector<uint8_t> program = readBytes(folder + "/p.fxp");
    std::vector<uint8_t> bank = readBytes(folder + "/b.fxb");
    // Wrong magics, version, ID and counts everywhere in the headers.
    std::memset(program.data(), 'X', 28);
    std::memset(bank.data(), 'X', 156);
    // Only the first 28 bytes of each program image are overwritten, which again spares the names.
    for (int p = 0; p < kNumPrograms; ++p)
        std::memset(bank.data() + 156 + 10056 * p, 'Y', 28);
    writeBytes(folder + "/p.fxp", program);
    writeBytes(folder + "/b.fxb", bank);

    auto plugin = testing_support::makePlugin();
    drainMessages();
    plugin->setProgram(2);
    runCommand(*plugin, kProgramLoadCommand, folder + "/p.fxp");
    EXPECT_STREQ(plugin->parameters.programs[2].name, writer->parameters.programs[0].name);
    // Compared with the writer's current values, since those are what a program file holds; the
    // bank check below compares records instead.
    EXPECT_EQ(plugin->getParameter(7), writer->parameters.params[7]);
    runCommand(*plugin, kBankLoadCommand, folder + "/b.fxb");
    EXPECT_STREQ(plugin->parameters.programs[31].name, writer->parameters.programs[31].name);
    EXPECT_EQ(plugin->parameters.programs[31].values[7], writer->parameters.programs[31].values[7]);
    // Covers both loads, as the queue was last drained before the first of them.
    EXPECT_EQ(onlyMessage(), "");
}

// File content is not trusted to lie within 0 to 1. NaN needs its own handling, since it fails
// every ordered comparison and would slip through a clamp made only of less-than and greater-than
// tests.
TEST(ProgramFiles, LoadedValuesAreClampedAndNaNBecomesZero)
{
    const std::string folder = testing_support::scratchFolder("fxp-odd-values");
    auto plugin = testing_support::makePlugin();
    runCommand(*plugin, kProgramSaveCommand, folder + "/p.fxp");
    std::vector<uint8_t> file = readBytes(folder + "/p.fxp");
    // Big-endian patterns: 0x7FC00000 is a quiet NaN, 0x40000000 is 2.0 and 0xBF800000 is -1.0.
    // They go to value indices 10, 11 and 12, at offsets 96, 100 and 104.
    const uint8_t nan[4] = {0x7F, 0xC0, 0, 0}, two[4] = {0x40, 0, 0, 0}, minusOne[4] = {0xBF, 0x80, 0, 0};
    std::memcpy(file.data() + 56 + 4 * 10, nan, 4);
    std::memcpy(file.data() + 56 + 4 * 11, two, 4);
    std::memcpy(file.data() + 56 + 4 * 12, minusOne, 4);
    writeBytes(folder + "/p.fxp", file);
    runCommand(*plugin, kProgramLoadCommand, folder + "/p.fxp");
    const float* record = plugin->parameters.programs[0].values;
    EXPECT_EQ(record[10], 0.0f);
    EXPECT_EQ(record[11], 1.0f);
    EXPECT_EQ(record[12], 0.0f);
    // The current value must be cleaned as well as the record, since the two are stored apart.
    EXPECT_EQ(plugin->getParameter(10), 0.0f);
}

// Each target fails in a different way, and each is tried with both save commands. The flags must
// stay set, because the work is still unsaved.
TEST(ProgramFiles, SaveFailuresChangeNothing)
{
    const std::string folder = testing_support::scratchFolder("save-failures");
    writeBytes(folder + "/plain-file", {1, 2, 3});
    fs::create_directory(folder + "/a-folder.fxb");
    fs::create_directory(folder + "/read-only");
    writeBytes(folder + "/read-only/old.fxb", {9, 9, 9});
    // Has to come after old.fxb is written, as no file can be created in the folder from here on.
    chmod((folder + "/read-only").c_str(), 0555);
    const bool root = geteuid() == 0; // permissions do not stop root

    const struct
    {
        const char* label;
        std::string target;
        bool skip;
    } cases[] = {
        {"full device", "/dev/full", !fs::exists("/dev/full")},
        {"missing folder", folder + "/no-such-folder/x", false},
        {"parent is a file", folder + "/plain-file/x", false},
        {"target is a folder", folder + "/a-folder.fxb", false},
        {"read-only folder", folder + "/read-only/old.fxb", root},
    };
    auto plugin = testing_support::makePlugin();
    plugin->setProgram(6);
    for (const auto& c : cases)
    {
        if (c.skip)
            continue;
        for (int command : {kBankSaveCommand, kProgramSaveCommand})
        {
            const std::string label =
                std::string(c.label) + (command == kBankSaveCommand ? " bank" : " program");
            // Must come before the snapshot, so that the snapshot records the raised flags and a
            // failed save that cleared them would be caught.
            plugin->setParameter(1, command == kBankSaveCommand ? 0.3f : 0.4f); // sets both flags
            const Snapshot before(*plugin, command);
            // Walks subfolders too, so a stray file beside any of the targets inside the scratch
            // folder is found.
            const auto listing = [&]
            {
                std::vector<std::string> names;
                for (const auto& entry : fs::recursive_directory_iterator(folder))
                    names.push_back(entry.path().string());
                return names;
            };
            const std::vector<std::string> filesBefore = listing();
            drainMessages();
            runCommand(*plugin, command, c.target);
            expectUnchanged(before, *plugin, label);
            EXPECT_EQ(onlyMessage(), command == kBankSaveCommand ? "Could not save the .fxb file!"
                                                                 : "Could not save the .fxp file!")
                << label;
            EXPECT_EQ(listing(), filesBefore) << label; // no temporary file left behind
        }
    }
    EXPECT_EQ(readBytes(folder + "/read-only/old.fxb"), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(readBytes(folder + "/plain-file"), (std::vector<uint8_t>{1, 2, 3}));
    // Gives back write access, without which an ordinary user could not delete the folder's
    // content later. The checks above do not end the test on failure, so this line is still
    // reached.
    chmod((folder + "/read-only").c_str(), 0755);
}

// Saving over a longer file must leave neither its old tail nor a helper file, and must keep its
// permissions.
TEST(ProgramFiles, SavingReplacesAnExistingFileWhole)
{
    const std::string folder = testing_support::scratchFolder("save-replace");
    // 500 bytes longer than a bank: overwriting in place without truncating would leave the size
    // at 322448.
    writeBytes(folder + "/b.fxb", std::vector<uint8_t>(kBankSize + 500, 7));
    // An uncommon mode, so that a file newly created with default permissions would be told apart
    // from one that kept the old mode.
    chmod((folder + "/b.fxb").c_str(), 0640);
    auto plugin = testing_support::makePlugin();
    runCommand(*plugin, kBankSaveCommand, folder + "/b.fxb");
    EXPECT_EQ(fs::file_size(folder + "/b.fxb"), kBankSize);
    EXPECT_EQ(fs::status(folder + "/b.fxb").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // One entry means that only the bank itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
}

// The shown name is worked out from the path text alone. In the last case the cut at the final '.'
// comes first, giving "sub/dir", and the part after the separator is then "dir".
TEST(ProgramFiles, BankDisplayName)
{
    const std::string folder = testing_support::scratchFolder("bank-names");
    auto plugin = testing_support::makePlugin();
    runCommand(*plugin, kBankSaveCommand, folder + "/source.fxb");
    const std::vector<uint8_t> bank = readBytes(folder + "/source.fxb");
    // On a POSIX system this is an ordinary folder name, which lets the drive-style path exist on
    // disk.
    fs::create_directory(folder + "/C:");
    fs::create_directories(folder + "/sub/dir.v2");
    const struct
    {
        std::string path; // relative to the scratch folder
        std::string shown;
    } cases[] = {
        {"C:\\Banks\\My.Set.fxb", "My.Set"}, // a file name holding backslashes
        {"C:/x\\y.fxb", "x\\y"},             // a '/' wins over a later '\'
        {"My.Set.fxb", ""},                  // neither separator
        {"sub/dir.v2/plain", "dir"},         // cut at the last '.', wherever it stands
    };
    const fs::path cwd = fs::current_path();
    // The paths must reach the plugin exactly as listed, one of them without a separator, so they
    // have to resolve from the current folder.
    fs::current_path(folder);
    for (const auto& c : cases)
    {
        // Each path gets a valid bank, because a failed load would leave the previous display name
        // in place.
        writeBytes(c.path, bank);
        runCommand(*plugin, kBankLoadCommand, c.path);
        EXPECT_EQ(plugin->files.bankDisplayName, c.shown) << c.path;
    }
    // The current folder belongs to the whole process, so later tests would otherwise run from the
    // scratch folder.
    fs::current_path(cwd);
}

// Two separate fields hold pending paths, and the calling thread decides which one is set and
// used. Sharing one would let a command on one side consume a path meant for the other.
TEST(ProgramFiles, PendingPathsBelongToTheirThread)
{
    const std::string folder = testing_support::scratchFolder("pending-paths");
    auto plugin = testing_support::makePlugin();
    runCommand(*plugin, kBankSaveCommand, folder + "/b.fxb");
    const std::vector<uint8_t> saved = readBytes(folder + "/b.fxb");

    // The user-interface side places a bank to load; a program save issued on the audio thread has no
    // path of its own and must not take that one.
    ASSERT_TRUE(plugin->setPendingFilePath((folder + "/b.fxb").c_str()));
    {
        // While this object lives, the calling thread counts as the audio thread; the inner block
        // ends that before the checks that follow.
        AudioThreadScope audio(plugin->audioThread);
        plugin->setParameter(kProgramSaveCommand, kCommandTrigger);
        plugin->setParameter(kBankSaveCommand, kCommandTrigger);
        EXPECT_EQ(plugin->files.audioPendingFilePath[0], 0);
    }
    // A program save that had taken the path would have left 10056 bytes here instead of a full
    // bank.
    EXPECT_EQ(readBytes(folder + "/b.fxb"), saved);
    EXPECT_STREQ(plugin->files.pendingFilePath, (folder + "/b.fxb").c_str());

    // The audio thread's bank load (MIDI bank select) uses its own path.
    char name[] = "changed";
    // Makes the load visible, since the file holds the name from before this change.
    plugin->setProgramName(name);
    {
        AudioThreadScope audio(plugin->audioThread);
        ASSERT_TRUE(plugin->setPendingFilePath((folder + "/b.fxb").c_str()));
        plugin->setParameter(kBankLoadCommand, kCommandTrigger);
    }
    EXPECT_STRNE(plugin->parameters.programs[0].name, "changed");
    // Still waiting: the audio thread's load used up its own path only.
    EXPECT_STREQ(plugin->files.pendingFilePath, (folder + "/b.fxb").c_str());
}

// A shortened path could name a different file, so a path that does not fit is rejected as a
// whole.
TEST(ProgramFiles, OverlongPathsAreRefusedNotCut)
{
    auto plugin = testing_support::makePlugin();
    const std::string longest(512, 'a'), tooLong(513, 'a');
    EXPECT_TRUE(plugin->setPendingFilePath(longest.c_str()));
    EXPECT_EQ(plugin->files.pendingFilePath, longest);
    EXPECT_FALSE(plugin->setPendingFilePath(tooLong.c_str()));
    // The refusal also drops the path accepted just before, so a later trigger cannot act on an
    // old one.
    EXPECT_EQ(plugin->files.pendingFilePath[0], 0);
    EXPECT_FALSE(plugin->setPendingFilePath(nullptr));

    // A path written straight into the field without a terminator is not taken either.
    std::memset(plugin->files.pendingFilePath, 'b', kPendingPathSize);
    drainMessages();
    plugin->setParameter(kBankLoadCommand, kCommandTrigger);
    // No message at all shows that no load was tried, since a failed one reports an invalid .fxb
    // file.
    EXPECT_EQ(onlyMessage(), "");
    EXPECT_EQ(plugin->files.pendingFilePath[0], 0);
}
