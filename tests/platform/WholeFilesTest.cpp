// Whole-file reads and the replacing write: sizes, kinds of file, and that a failed write keeps
// the old file.

#include "platform/WholeFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Reads in binary mode so the bytes compare unchanged. A file that cannot be opened gives an empty
// string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(WholeFiles, AReadTakesTheWholeFileOrTellsWhyNot)
{
    const std::string dir = testing_support::scratchFolder("whole-files-read");
    std::ofstream(dir + "/ten", std::ios::binary) << "0123456789";
    std::ofstream(dir + "/empty", std::ios::binary);
    // Opening a pipe for reading normally waits for a writer, and there is none here. The read has
    // to refuse it without waiting, or the test would hang.
    mkfifo((dir + "/pipe").c_str(), 0600);
    std::filesystem::create_directory(dir + "/folder");

    uint8_t buffer[16];
    size_t size = 99;
    struct Case
    {
        const char* name;
        size_t capacity;
        platform::ReadStatus status;
        size_t size;
    };
    // A capacity equal to the file size is enough. One byte less gives TooLarge with size 0, not
    // the first nine bytes. An empty file and a missing one both give size 0, so the status alone
    // tells them apart.
    const Case cases[] = {
        {"ten", 16, platform::ReadStatus::Ok, 10},       {"ten", 10, platform::ReadStatus::Ok, 10},
        {"ten", 9, platform::ReadStatus::TooLarge, 0},   {"empty", 16, platform::ReadStatus::Ok, 0},
        {"missing", 16, platform::ReadStatus::Unreadable, 0}, {"pipe", 16, platform::ReadStatus::Unreadable, 0},
        {"folder", 16, platform::ReadStatus::Unreadable, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(platform::readWholeFile((dir + "/" + c.name).c_str(), buffer, c.capacity, size), c.status)
            << c.name << " " << c.capacity;
        // The size is carried over from case to case, so the 0 expected after a failure must be
        // written by the call: the TooLarge case starts with the 10 of the case before it.
        EXPECT_EQ(size, c.size) << c.name;
    }
    EXPECT_EQ(platform::readWholeFile(nullptr, buffer, 16, size), platform::ReadStatus::Unreadable);

    // The exact form wants the file length to equal the given size: ten bytes pass for 10 but fail
    // for 9 and for 11.
    EXPECT_TRUE(platform::readWholeFileExact((dir + "/ten").c_str(), buffer, 10));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "0123456789");
    EXPECT_FALSE(platform::readWholeFileExact((dir + "/ten").c_str(), buffer, 9));
    EXPECT_FALSE(platform::readWholeFileExact((dir + "/ten").c_str(), buffer, 11));
    EXPECT_FALSE(platform::readWholeFileExact((dir + "/pipe").c_str(), buffer, 10));
}

TEST(WholeFiles, AReplacementIsAllOrNothing)
{
    const std::string dir = testing_support::scratchFolder("whole-files-write");
    const std::string target = dir + "/target.txt";
    const uint8_t first[] = {'o', 'l', 'd'};
    // The target does not exist yet, so this call also covers creating a file.
    ASSERT_TRUE(platform::replaceFileContents(target.c_str(), first, sizeof first));
    EXPECT_EQ(readAll(target), "old");
    // Set with chmod() because that ignores the process's umask, which gives the later check a
    // known mode.
    chmod(target.c_str(), 0640);

    // Much longer than the three old bytes, so leftovers or a partial write would show in the
    // comparison.
    const std::string text(5000, 'n');
    ASSERT_TRUE(platform::replaceFileContents(target.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                                              text.size()));
    EXPECT_EQ(readAll(target), text);
    struct stat info = {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file's permissions stay";
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // Failures: a folder in the way, a missing folder, an over-long path, no path.
    std::filesystem::create_directory(dir + "/folder");
    EXPECT_FALSE(platform::replaceFileContents((dir + "/folder").c_str(), first, 3));
    EXPECT_FALSE(platform::replaceFileContents((dir + "/no/such/file").c_str(), first, 3));
    // The name alone has kMaxPathLength characters, so with the folder in front the path is over
    // the limit.
    const std::string longPath = dir + "/" + std::string(platform::kMaxPathLength, 'x');
    EXPECT_FALSE(platform::replaceFileContents(longPath.c_str(), first, 3));
    EXPECT_FALSE(platform::replaceFileContents(nullptr, first, 3));
    EXPECT_FALSE(platform::replaceFileContents("", first, 3));
    // The target still holds the text of the last successful write after the failed calls.
    EXPECT_EQ(readAll(target), text);
}
