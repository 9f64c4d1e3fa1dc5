// The settings file: values written and read back through a real file under a scratch
// XDG_CONFIG_HOME, refused input, atomic replacement and folders that cannot be used.

#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using platform::SettingsStore;
namespace fs = std::filesystem;

namespace
{
// Points XDG_CONFIG_HOME at a fresh scratch folder for one test.
std::string useScratchConfig(const std::string& name)
{
    const std::string folder = testing_support::scratchFolder(name);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return folder;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SettingsStore, WritesAndReadsBack)
{
    const std::string root = useScratchConfig("settings-roundtrip");
    SettingsStore store("Tolm", "Mirn");
    EXPECT_EQ(store.filePath(), root + "/Tolm/Mirn/settings.txt");
    const struct
    {
        const char* name;
        const char* value;
    } values[] = {{"BankFolder", "/home/user/My Banks"}, {"Skin", ""}, {"Formula", "a=b=c"}, {"Zoom", "1.5"}};
    for (const auto& v : values)
        ASSERT_TRUE(store.write(v.name, v.value)) << v.name;
    ASSERT_TRUE(store.write("Zoom", "2")); // replaces, keeps the others
    SettingsStore again("Tolm", "Mirn");
    for (const auto& v : values)
    {
        std::string out = "stale";
        ASSERT_TRUE(again.read(v.name, out)) << v.name;
        EXPECT_EQ(out, std::string(v.name) == "Zoom" ? "2" : v.value) << v.name;
    }
    // Another product keeps its own file.
    std::string out;
    EXPECT_FALSE(SettingsStore("Tolm", "Other").read("Zoom", out));
}

TEST(SettingsStore, MissingValueIsFalseAndEmpty)
{
    useScratchConfig("settings-missing");
    SettingsStore store("Tolm", "Mirn");
    std::string out = "stale";
    EXPECT_FALSE(store.read("Zoom", out)); // no file yet
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(store.write("Skin", "dark"));
    out = "stale";
    EXPECT_FALSE(store.read("Zoom", out));
    EXPECT_TRUE(out.empty());
}

TEST(SettingsStore, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    useScratchConfig("settings-refused");
    SettingsStore store("Tolm", "Mirn");
    ASSERT_TRUE(store.write("Skin", "dark"));
    const std::string before = fileText(store.filePath());
    const struct
    {
        std::string name;
        std::string value;
    } refused[] = {{"", "x"},     {"a=b", "x"},           {"a\nb", "x"},
                   {"a\rb", "x"}, {"Skin", "two\nlines"}, {"Skin", "cr\r"}};
    for (const auto& r : refused)
    {
        EXPECT_FALSE(store.write(r.name, r.value)) << r.name;
        EXPECT_EQ(fileText(store.filePath()), before);
    }
}

TEST(SettingsStore, ReplacesTheFileAtomically)
{
    useScratchConfig("settings-atomic");
    SettingsStore store("Tolm", "Mirn");
    ASSERT_TRUE(store.write("Skin", "dark"));
    // A second name for the old file: an in-place rewrite would change it, a rename does not.
    const std::string oldLink = store.filePath() + ".old";
    fs::create_hard_link(store.filePath(), oldLink);
    ASSERT_TRUE(store.write("Skin", "light"));
    EXPECT_EQ(fileText(oldLink), "Skin=dark\n");
    EXPECT_EQ(fileText(store.filePath()), "Skin=light\n");
    fs::remove(oldLink);
    // No temporary file is left next to it.
    for (const auto& entry : fs::directory_iterator(fs::path(store.filePath()).parent_path()))
        EXPECT_EQ(entry.path().filename(), "settings.txt");
}

TEST(SettingsStore, UnusableFoldersGiveFalse)
{
    // These work even for root, who ignores permission bits: the path is blocked by the wrong kind
    // of file.
    {
        const std::string root = useScratchConfig("settings-blocked-folder");
        std::ofstream(root + "/Tolm") << "a file where the folder should be";
        SettingsStore store("Tolm", "Mirn");
        std::string out;
        EXPECT_FALSE(store.write("Skin", "dark"));
        EXPECT_FALSE(store.read("Skin", out));
    }
    {
        const std::string root = useScratchConfig("settings-blocked-file");
        fs::create_directories(root + "/Tolm/Mirn/settings.txt");
        SettingsStore store("Tolm", "Mirn");
        std::string out;
        EXPECT_FALSE(store.read("Skin", out));
        EXPECT_FALSE(store.write("Skin", "dark"));
        for (const auto& entry : fs::directory_iterator(root + "/Tolm/Mirn"))
            EXPECT_EQ(entry.path().filename(), "settings.txt"); // the temporary file was removed
    }
}

TEST(SettingsStore, WithoutAnAbsoluteXdgFolderTheHomeConfigIsUsed)
{
    const std::string home = testing_support::scratchFolder("settings-home");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative/folder", 1);
    SettingsStore store("Tolm", "Mirn");
    EXPECT_EQ(store.filePath(), home + "/.config/Tolm/Mirn/settings.txt");
    EXPECT_TRUE(store.write("Skin", "dark"));
    EXPECT_TRUE(fs::exists(home + "/.config/Tolm/Mirn/settings.txt"));
    setenv("HOME", savedHome.c_str(), 1);
}
