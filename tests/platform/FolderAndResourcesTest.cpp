// Folder listing over a real scratch folder; resource lookup; the denormal guard.

#include "platform/FloatEnvironment.h"
#include "platform/FolderListing.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

TEST(FolderListing, SortedByNameWithDirectoriesFlagged)
{
    const std::string folder = testing_support::scratchFolder("folder-listing");
    for (const char* file : {"b.fxb", "a.fxb", "C.fxb", "a"})
        std::ofstream(folder + "/" + file) << "x";
    fs::create_directory(folder + "/banks");
    // Links to a folder and to a file show that the directory flag follows the link's target.
    fs::create_directory_symlink(folder + "/banks", folder + "/link-to-banks");
    fs::create_symlink(folder + "/b.fxb", folder + "/link-to-file");

    // The old entry must be gone afterwards: the call replaces the list and does not append to it.
    std::vector<platform::FolderEntry> entries{{"stale", true}};
    ASSERT_TRUE(platform::listFolder(folder, entries));
    // The order is by character code, so "C.fxb" comes before "a", and "a" before the longer
    // "a.fxb". The entries "." and ".." are not listed.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"C.fxb", false},        {"a", false},           {"a.fxb", false}, {"b.fxb", false}, {"banks", true},
        {"link-to-banks", true}, {"link-to-file", false}};
    // Fatal, because the loop below indexes entries by the expected count.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isDirectory, expected[i].second) << entries[i].name;
    }
    // A trailing slash on the folder name changes nothing.
    std::vector<platform::FolderEntry> again;
    ASSERT_TRUE(platform::listFolder(folder + "/", again));
    EXPECT_EQ(again.size(), expected.size());
}

TEST(FolderListing, EmptyAndMissingFolders)
{
    const std::string folder = testing_support::scratchFolder("folder-empty");
    std::vector<platform::FolderEntry> entries{{"stale", false}};
    EXPECT_TRUE(platform::listFolder(folder, entries));
    EXPECT_TRUE(entries.empty());
    // Filled again so that the failing call, too, has something to clear.
    entries = {{"stale", false}};
    EXPECT_FALSE(platform::listFolder(folder + "/missing", entries));
    EXPECT_TRUE(entries.empty());
    std::ofstream(folder + "/file") << "x";
    EXPECT_FALSE(platform::listFolder(folder + "/file", entries)); // not a folder
}

TEST(Resources, UnknownTypeOrIdIsNotFound)
{
    // Static, so the bytes outlive the test. The lookup must return this same address and not a
    // copy.
    static const uint8_t data[] = {1, 2, 3};
    platform::registerResource("TEST", 7, data, sizeof data);
    // The row with "test" shows that the type is matched by case.
    const struct
    {
        const char* type;
        int id;
        bool found;
    } cases[] = {{"TEST", 7, true},  {"TEST", 8, false}, {"NONE", 7, false},
                 {"test", 7, false}, {"", 7, false},     {nullptr, 7, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type ? c.type : "(null)");
        // Starts with a valid pointer and a wrong size, so a miss has to clear both.
        platform::ResourceView view{data, 99};
        EXPECT_EQ(platform::findResource(c.type, c.id, view), c.found);
        EXPECT_EQ(view.data, c.found ? data : nullptr);
        EXPECT_EQ(view.size, c.found ? sizeof data : 0u);
    }
}

TEST(FloatEnvironment, FlushesDenormalsInsideTheScopeOnly)
{
    // Volatile forces the multiplication to happen at run time, under the mode then in force, and
    // not during compilation.
    volatile float tiny = 1e-30f;
    volatile float scale = 1e-10f; // tiny * scale = 1e-40, a denormal
    // This register holds exception flags besides the mode bits, so the comparison after the scope
    // covers the whole word.
    const unsigned before = _mm_getcsr();
    {
        platform::ScopedFlushDenormals guard;
        EXPECT_EQ(tiny * scale, 0.0f);
    }
    EXPECT_EQ(_mm_getcsr(), before);
    EXPECT_GT(tiny * scale, 0.0f);
}
