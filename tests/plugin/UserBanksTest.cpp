// The user bank list and the "Bank" setting, with the settings and the home folder in scratch folders.

#include "support/PluginSupport.h"

#include "plugin/UserSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Points the settings store and $HOME at fresh scratch folders for this test process.
std::string isolate(const std::string& name)
{
    const std::string root = testing_support::scratchFolder(name);
    fs::create_directories(root + "/config");
    fs::create_directories(root + "/home");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    return root;
}

void touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

std::vector<std::string> listed(const SynthPlugin& plugin)
{
    std::vector<std::string> paths;
    for (const auto& entry : plugin.files.userBankList)
    {
        if (!entry[0])
            break;
        paths.push_back(entry);
    }
    return paths;
}
} // namespace

TEST(UserBanks, MissingSettingGivesTheHomeFolder)
{
    const std::string root = isolate("banks-default");
    touch(root + "/home/mine.fxb");
    auto plugin = testing_support::makePlugin();
    EXPECT_EQ(std::string(plugin->files.bankFolder), root + "/home/");
    char stored[256];
    ASSERT_TRUE(readSetting("Bank", stored, sizeof stored));
    EXPECT_EQ(std::string(stored), root + "/home"); // stored without the separator
    EXPECT_EQ(listed(*plugin), std::vector<std::string>{root + "/home/mine.fxb"});
}

TEST(UserBanks, ListsOnlyFilesEndingInLowerCaseFxb)
{
    const std::string root = isolate("banks-filter");
    const std::string folder = root + "/banks";
    fs::create_directories(folder + "/c.fxb");
    touch(folder + "/a.fxb");
    touch(folder + "/b.FXB");
    touch(folder + "/d.fxb.txt");
    touch(folder + "/fxb");
    for (const std::string& setting : {folder, folder + "/"}) // a trailing separator is not doubled
    {
        ASSERT_TRUE(writeSetting("Bank", setting.c_str()));
        auto plugin = testing_support::makePlugin();
        EXPECT_EQ(std::string(plugin->files.bankFolder), folder + "/");
        EXPECT_EQ(listed(*plugin), std::vector<std::string>{folder + "/a.fxb"}) << setting;
    }
}

TEST(UserBanks, SortedAndLimited)
{
    const std::string root = isolate("banks-limits");
    const std::string folder = root + "/b";
    fs::create_directories(folder);
    for (int i = 0; i < 1030; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%04d.fxb", 1029 - i);
        touch(folder + "/" + name);
    }
    // A path of 255 characters does not fit its 255-byte entry: skipped, not cut.
    const std::string longName = std::string(254 - folder.size() - 4, 'z') + ".fxb";
    touch(folder + "/" + longName);
    ASSERT_EQ(folder.size() + 1 + longName.size(), 255u);
    ASSERT_TRUE(writeSetting("Bank", folder.c_str()));
    auto plugin = testing_support::makePlugin();
    const std::vector<std::string> paths = listed(*plugin);
    ASSERT_EQ(paths.size(), 1024u);
    EXPECT_EQ(paths.front(), folder + "/0000.fxb");
    EXPECT_EQ(paths.back(), folder + "/1023.fxb");
}

TEST(UserBanks, UnusableFoldersGiveAnEmptyList)
{
    const std::string root = isolate("banks-unusable");
    // A folder of 254 characters has no room for the separator.
    std::string deep = root;
    while (deep.size() < 254)
    {
        deep.push_back('/');
        deep.append(std::min<size_t>(100, 254 - deep.size()), 'd');
    }
    ASSERT_EQ(deep.size(), 254u);
    fs::create_directories(deep);
    const std::string cases[] = {root + "/no-such-folder", deep};
    for (const std::string& folder : cases)
    {
        ASSERT_TRUE(writeSetting("Bank", folder.c_str()));
        auto plugin = testing_support::makePlugin();
        EXPECT_TRUE(listed(*plugin).empty()) << folder;
    }
}
