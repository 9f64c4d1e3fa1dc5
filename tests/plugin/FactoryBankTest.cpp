#include "support/PluginSupport.h"

#include "formats/FxFormat.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
std::vector<uint8_t> linkedResource(int id)
{
    platform::ResourceView view;
    EXPECT_TRUE(platform::findResource("BANK", id, view));
    return std::vector<uint8_t>(view.data, view.data + view.size);
}

std::string factoryName(int program)
{
    const auto bank = linkedResource(10200);
    char name[28];
    std::vector<float> values(kNumParams);
    fxformat::readProgramImage(fxformat::bankProgramImage(bank.data(), program), name, values.data());
    return name;
}

// The plug-in fields the two resource steps write.
struct ResourceFields
{
    std::vector<char> names;
    std::vector<float> spectra;
    std::vector<float> slots;
    std::vector<char> programs;

    explicit ResourceFields(const SynthPlugin& p)
        : names(&p.waves.harmonicNames[0][0], &p.waves.harmonicNames[0][0] + sizeof p.waves.harmonicNames),
          spectra(&p.waves.harmonicAmplitude[0][0], &p.waves.harmonicAmplitude[0][0] + 71 * 64),
          slots(&p.waves.waveTables[0][0], &p.waves.waveTables[0][0] + kWaveSlots * kWaveLength),
          programs(reinterpret_cast<const char*>(p.parameters.programs),
                   reinterpret_cast<const char*>(p.parameters.programs) + sizeof p.parameters.programs)
    {
        spectra.insert(spectra.end(), &p.waves.harmonicPhase[0][0], &p.waves.harmonicPhase[0][0] + 71 * 64);
    }
    bool operator==(const ResourceFields&) const = default;
};
} // namespace

TEST(FactoryBank, AfterConstruction)
{
    auto plugin = testing_support::makePlugin();
    EXPECT_STREQ(plugin->waves.harmonicNames[0], "Harmonic 1");
    EXPECT_STREQ(plugin->waves.harmonicNames[70], "Spectral 32");
    EXPECT_EQ(plugin->waves.harmonicAmplitude[0][0], 0.995455384254456f);
    EXPECT_EQ(plugin->getProgram(), 0);
    EXPECT_FALSE(plugin->files.programModified);
    EXPECT_FALSE(plugin->files.bankModified);
    for (int p = 0; p < kNumPrograms; ++p)
    {
        char text[kVstMaxProgNameLen] = {};
        ASSERT_TRUE(plugin->getProgramNameIndexed(0, p, text));
        EXPECT_EQ(text, factoryName(p)) << p;
    }
    EXPECT_STREQ(plugin->parameters.programs[0].name, factoryName(0).c_str());
}

TEST(FactoryBank, TheLoadedModuleCarriesTheFactoryNames)
{
    auto host = testing_support::loadPlugin();
    ASSERT_NE(host->effect(), nullptr);
    EXPECT_EQ(host->dispatch(effGetProgram), 0);
    EXPECT_EQ(host->getString(effGetProgramName), factoryName(0));
    for (int p = 0; p < kNumPrograms; ++p)
        EXPECT_EQ(host->getString(effGetProgramNameIndexed, p), factoryName(p)) << p;
}

TEST(FactoryBank, SpectralSlotsAreBuiltFromTheSpectra)
{
    // "Harmonic 1" (harmonic 1 alone, phase 0) becomes a negative cosine at its amplitude.
    auto plugin = testing_support::makePlugin();
    const float* slot = plugin->waves.waveTables[kFirstSpectralSlot];
    EXPECT_NEAR(slot[0], -0.9954554f, 1e-6);
    EXPECT_NEAR(slot[1024], 0.0f, 1e-6);
    EXPECT_NEAR(slot[2048], 0.9954554f, 1e-6);
    for (int s = 0; s < kHarmonicSpectra; ++s)
    {
        float largest = 0;
        for (float v : plugin->waves.waveTables[kFirstSpectralSlot + s])
            largest = std::max(largest, std::fabs(v));
        const float* amplitude = plugin->waves.harmonicAmplitude[s];
        EXPECT_NEAR(largest, *std::max_element(amplitude, amplitude + 64), 1e-6) << s;
    }
}

// Needs the parameter store's command handling and setProgram's loop upgrade.
TEST(FactoryBank, ProgramZeroRunsItsSaveCommandAndLoopUpgrade)
{
    auto plugin = testing_support::makePlugin();
    EXPECT_EQ(plugin->parameters.params[1435], 0.0f);
    EXPECT_EQ(plugin->parameters.programs[0].values[1435], 0.92f);
    EXPECT_EQ(plugin->parameters.params[96], 0.0f);
    EXPECT_EQ(plugin->parameters.programs[0].values[96], 1.0f);
    for (int i = 372; i <= 375; ++i)
        EXPECT_EQ(plugin->parameters.params[i], 0.9f) << i;
}

TEST(FactoryBank, ConstructionWritesNoFileIntoTheWorkingFolder)
{
    const std::string folder = testing_support::scratchFolder("factory-bank-working-folder");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        auto plugin = testing_support::makePlugin();
        EXPECT_EQ(plugin->files.pendingFilePath[0], 0);
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(FactoryBank, BrokenBankImagesLeaveTheProgramsAlone)
{
    const auto good = linkedResource(10200);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"one byte more", longer});
    cases.push_back({"empty", {}});
    auto mutated = [&](const char* what, size_t offset, uint8_t value)
    {
        auto image = good;
        image[offset] = value;
        cases.push_back({what, image});
    };
    mutated("chunk magic", 0, 'X');
    mutated("bank magic", 8 + 3, 'x');
    mutated("plug-in ID", 16, 'W');
    mutated("program count", 24 + 3, 31);
    mutated("last program's magic", 156 + 31 * 10056 + 8 + 2, 'c');
    mutated("a program's parameter count", 156 + 5 * 10056 + 24 + 3, 0);

    auto plugin = testing_support::makePlugin();
    // Mark the records so that a half-applied image would show.
    for (int p = 0; p < kNumPrograms; ++p)
    {
        std::snprintf(plugin->parameters.programs[p].name, kProgramNameSize, "Mark %d", p);
        plugin->parameters.programs[p].values[1] = 0.125f;
    }
    const ResourceFields before(*plugin);
    for (const auto& c : cases)
    {
        plugin->setProgram(5);
        EXPECT_FALSE(plugin->applyFactoryBankImage(c.image.data(), c.image.size())) << c.what;
        EXPECT_EQ(plugin->getProgram(), 0) << c.what;
        EXPECT_STREQ(plugin->parameters.programs[3].name, "Mark 3") << c.what;
        EXPECT_TRUE(ResourceFields(*plugin) == before) << c.what;
    }
    EXPECT_FALSE(plugin->applyFactoryBankImage(nullptr, good.size()));

    // The intact image still applies.
    EXPECT_TRUE(plugin->applyFactoryBankImage(good.data(), good.size()));
    EXPECT_EQ(plugin->parameters.programs[3].name, factoryName(3));
}

TEST(FactoryBank, BrokenSpectraTextsLeaveTheWavesAlone)
{
    const auto good = linkedResource(10201);
    std::vector<std::vector<uint8_t>> broken;
    broken.emplace_back(good.begin(), good.end() - 1);
    broken.emplace_back(good.begin(), good.begin() + 1000);
    auto late = good;
    late[good.size() - 10] = 'z'; // in the last spectrum's last line
    broken.push_back(late);
    auto comma = good;
    comma[11 + 2] = ','; // the first number's point
    broken.push_back(comma);

    auto plugin = testing_support::makePlugin();
    std::strcpy(plugin->waves.harmonicNames[0], "Marked");
    plugin->waves.harmonicAmplitude[0][5] = 0.5f;
    plugin->waves.waveTables[kFirstSpectralSlot][7] = 3.0f;
    const ResourceFields before(*plugin);
    for (size_t i = 0; i < broken.size(); ++i)
    {
        EXPECT_FALSE(plugin->loadHarmonicSpectraText(broken[i].data(), broken[i].size())) << i;
        EXPECT_TRUE(ResourceFields(*plugin) == before) << i;
    }
    EXPECT_FALSE(plugin->loadHarmonicSpectraText(nullptr, 0));

    EXPECT_TRUE(plugin->loadHarmonicSpectraText(good.data(), good.size()));
    EXPECT_STREQ(plugin->waves.harmonicNames[0], "Harmonic 1");
    EXPECT_EQ(plugin->waves.harmonicAmplitude[0][5], 0.0f);
}
