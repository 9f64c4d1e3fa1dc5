/*
 * Checks the factory bank linked into the test program against the text source it is generated
 * from, and the source parser on its own. The linked image is unpacked program by program and
 * compared with the parsed source laid over a default program's values. It is then rebuilt twice,
 * in process and by the external generator, and must match byte for byte both times. The parser
 * tests use short texts and a name list that is blank except for a few entries, so they depend on
 * neither the linked bank nor a plugin instance.
 */
#include "support/PluginSupport.h"

#include "formats/FactoryBankImage.h"
#include "formats/FxFormat.h"
#include "platform/Resources.h"
#include "tools/factorybank/FactoryBankSource.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// The lookup is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value. Tests that read at offsets into the bytes therefore assert the size first.
std::vector<uint8_t> linkedBank()
{
    platform::ResourceView view;
    EXPECT_TRUE(platform::findResource("BANK", 10200, view));
    return std::vector<uint8_t>(view.data, view.data + view.size);
}

std::string readText(const std::string& path)
{
    // Binary mode keeps the bytes unchanged, which the comparison of whole images needs. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string text = readText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The position in the returned list is the parameter index, which is how parseSource can turn a
// name back into an index.
std::vector<std::string> hostNames(SynthPlugin& plugin)
{
    std::vector<std::string> names(kNumParams);
    for (int i = 0; i < kNumParams; ++i)
    {
        char text[256] = {};
        plugin.getParameterName(i, text);
        names[i] = text;
    }
    return names;
}

// Runs the generator; returns its exit status and fills its error output.
int runGenerator(const std::string& source, const std::string& output, std::string& messages)
{
    const std::string log = output + ".log";
    // The quotes keep paths with blanks in one piece in the shell. Error output goes to a file
    // beside the image, since std::system hands back a status and no text.
    const std::string command = std::string("\"") + MIRN_MAKE_FACTORY_BANK + "\" \"" + source + "\" \"" +
                                output + "\" 2>\"" + log + "\"";
    const int status = std::system(command.c_str());
    messages = readText(log);
    return status;
}
} // namespace

TEST(FactoryBankResource, IsABankImageOfThe32SourcePrograms)
{
    const auto bank = linkedBank();
    // 156 bytes of bank header and 32 programs of 56 header bytes plus 2500 four-byte values: 156
    // + 32 * 10056 = 321948. It is asserted because the reads below use fixed offsets.
    ASSERT_EQ(bank.size(), 321948u);
    EXPECT_TRUE(isFactoryBankImage(bank.data(), bank.size()));
    EXPECT_EQ(std::memcmp(bank.data(), "CcnK", 4), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 8, "FxBk", 4), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 16, "VazI", 4), 0);
    EXPECT_EQ(fxformat::getInt32(bank.data() + 24), 32);

    // Parsed again from the source against the defaults, the programs give back the image's values.
    // The base is default program 0 as an instance without the factory bank holds it: records that
    // start at zero, filled by the default programs.
    auto plugin = testing_support::makePlugin();
    for (auto& record : plugin->parameters.programs)
        record = ProgramRecord{};
    plugin->initDefaultPrograms();
    std::vector<float> base(plugin->parameters.programs[0].values,
                            plugin->parameters.programs[0].values + kNumParams);
    std::vector<factorybank::Program> programs;
    std::string error;
    ASSERT_TRUE(factorybank::parseSource(readText(MIRN_FACTORY_BANK_SOURCE), "factory-bank.txt",
                                         hostNames(*plugin), programs, error))
        << error;
    ASSERT_EQ(programs.size(), 32u);
    for (int p = 0; p < 32; ++p)
    {
        char name[28];
        std::vector<float> values(kNumParams);
        fxformat::readProgramImage(fxformat::bankProgramImage(bank.data(), p), name, values.data());
        EXPECT_EQ(programs[p].name, name);
        // 20 is also the longest name the parser accepts; a name of 21 characters is one of the
        // rejected cases below.
        EXPECT_LE(std::strlen(name), 20u);
        // A parsed program holds just the index and value pairs its source sets. Each one starts
        // from a fresh copy of base, or the settings of one program would leak into the next.
        std::vector<float> expected = base;
        for (const auto& [index, value] : programs[p].values)
            expected[index] = value;
        // Compared without tolerance: the number in the text and the one in the image must be the
        // same float.
        EXPECT_EQ(values, expected) << "program " << p;
        // The name area holds the name and zeros behind it.
        const uint8_t* area = fxformat::bankProgramImage(bank.data(), p) + 28;
        // Starts at the terminating zero, so for a name of 5 characters bytes 5 to 27 are checked.
        for (size_t i = std::strlen(name); i < 28; ++i)
            ASSERT_EQ(area[i], 0);
    }
    // Rebuilding the whole image also covers the header bytes that the checks above do not look
    // at.
    EXPECT_EQ(factorybank::buildBankImage(programs, base.data()), bank);
}

TEST(FactoryBankResource, CarriesTheCommandAndLoopUpgradeValues)
{
    const auto bank = linkedBank();
    ASSERT_EQ(bank.size(), 321948u);
    for (int p = 0; p < 32; ++p)
    {
        char name[28];
        std::vector<float> values(kNumParams);
        fxformat::readProgramImage(fxformat::bankProgramImage(bank.data(), p), name, values.data());
        // Both flags are compared with the outcome of a test, so a program outside the list fails
        // if it does hold the value. Program 7, for example, must have 0.92 at 1435 but must not
        // have 1 at 96, and program 3 the reverse.
        const bool saves = p == 0 || p == 7 || p == 31;
        const bool upgrades = p == 0 || p == 3 || p == 31;
        EXPECT_EQ(values[1435] == 0.92f, saves) << p;
        EXPECT_EQ(values[96] == 1.0f, upgrades) << p;
        // Written as a condition that must hold, so a NaN fails it too.
        for (float v : values)
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    }
}

TEST(FactoryBankResource, GeneratorReproducesTheLinkedImage)
{
    const std::string folder = testing_support::scratchFolder("factory-bank-generator");
    const std::string output = folder + "/bank.fxb";
    std::string messages;
    // Asserted before the comparison so that a failed run reports the generator's own messages
    // instead of a difference in bytes.
    ASSERT_EQ(runGenerator(MIRN_FACTORY_BANK_SOURCE, output, messages), 0) << messages;
    EXPECT_EQ(readBytes(output), linkedBank());
}

TEST(FactoryBankResource, GeneratorFailsOnABrokenSourceWithItsLine)
{
    const std::string folder = testing_support::scratchFolder("factory-bank-broken");
    const std::string source = folder + "/broken.txt";
    const std::string output = folder + "/bank.fxb";
    std::ofstream(source) << "# a comment\nprogram One\n1 = 0.5\n1 = 1.5\n";
    std::string messages;
    EXPECT_NE(runGenerator(source, output, messages), 0);
    EXPECT_NE(messages.find(source + ":4: value 1.5 is outside 0..1"), std::string::npos) << messages;
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(FactoryBankSource, ResolvesIndicesAndNames)
{
    std::vector<std::string> names(kNumParams);
    names[1] = "Volume";
    names[40] = "Filter A Frequency";
    std::string source = "program First Program\n"
                         "  1 = 0.25   # by index\n"
                         "\n"
                         "Filter A Frequency = 0.5\n"
                         "2499 = 1\n";
    // Fills up to the 32 programs a source must have. The Volume line appended afterwards
    // therefore belongs to the last one, index 31.
    for (int p = 1; p < 32; ++p)
        source += "program P" + std::to_string(p) + "\n";
    source += "Volume=0\n";
    std::vector<factorybank::Program> programs;
    std::string error;
    ASSERT_TRUE(factorybank::parseSource(source, "src", names, programs, error)) << error;
    ASSERT_EQ(programs.size(), 32u);
    EXPECT_EQ(programs[0].name, "First Program");
    const std::vector<std::pair<int, float>> first = {{1, 0.25f}, {40, 0.5f}, {2499, 1.0f}};
    EXPECT_EQ(programs[0].values, first);
    const std::vector<std::pair<int, float>> last = {{1, 0.0f}};
    EXPECT_EQ(programs[31].values, last);
}

TEST(FactoryBankSource, RejectsBrokenSourcesWithTheLine)
{
    std::vector<std::string> names(kNumParams);
    names[1] = "Volume";
    // Two indices with one name make the name ambiguous, so the parser must refuse it rather than
    // pick one.
    names[60] = "FX A Mix";
    names[94] = "FX A Mix";
    auto programsText = [](int count)
    {
        std::string text;
        for (int p = 0; p < count; ++p)
            text += "program P" + std::to_string(p) + "\n";
        return text;
    };
    struct Case
    {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"program A\nLoudness = 0.5\n", "src:2: unknown parameter name \"Loudness\""},
        {"program A\n2500 = 0.5\n", "src:2: parameter index \"2500\" is not in 0..2499"},
        {"program A\n12x = 0.5\n", "src:2: parameter index \"12x\" is not in 0..2499"},
        {"program A\n-1 = 0.5\n", "src:2: unknown parameter name \"-1\""},
        {"program A\n1 = 1.0001\n", "src:2: value 1.0001 is outside 0..1"},
        {"program A\n1 = -0.1\n", "src:2: value -0.1 is outside 0..1"},
        {"program A\n1 = loud\n", "src:2: value \"loud\" is not a number"},
        {"program A\n1 =\n", "src:2: value \"\" is not a number"},
        {"program A\n1 = 0.5\n1 = 0.6\n", "src:3: parameter 1 is set twice in program \"A\""},
        {"program A\nFX A Mix = 0.5\n", "src:2: parameter name \"FX A Mix\" is shared by indices 60, 94"},
        {"1 = 0.5\n", "src:1: parameter value before the first program"},
        {"program\n", "src:1: program without a name"},
        {"program A Name Of 21 Chars!!!\n",
         "src:1: program name \"A Name Of 21 Chars!!!\" is 21 characters long"},
        {"program A\njust words\n", "src:2: expected \"program <name>\""},
        {"# only a comment\n" + programsText(31), "src:32: 32 programs expected, found 31"},
        {programsText(33), "src:33: more than 32 programs"},
    };
    for (const auto& c : cases)
    {
        std::vector<factorybank::Program> programs;
        std::string error;
        EXPECT_FALSE(factorybank::parseSource(c.source, "src", names, programs, error)) << c.source;
        // rfind with position 0 tests for a prefix, so the parser may add detail after the
        // expected words.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nwanted: " << c.message;
        // Nothing may be handed out on failure, even where a valid program came before the bad
        // line.
        EXPECT_TRUE(programs.empty());
    }
}
