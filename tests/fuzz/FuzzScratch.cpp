/*
 * Gives a fuzzing process its own folder on disk and writes inputs to files. The folder is a
 * function-local static behind scratchFolder(), so useScratchConfigFolder() creates it if nothing
 * has yet. Failed steps go to fuzzCheck, which aborts, and an abort skips the destructor that
 * removes the folder.
 */
#include "FuzzScratch.h"

#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzsupport
{
namespace
{
// Made once; its destructor runs at a normal exit (libFuzzer's -max_total_time ends with exit()).
struct ScratchFolder
{
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirn-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        fuzzCheck(made != nullptr, "the scratch folder can be made");
        path = made;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};
} // namespace

const std::string& scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path;
}

void useScratchConfigFolder()
{
    fuzzCheck(setenv("XDG_CONFIG_HOME", (scratchFolder() + "/config").c_str(), 1) == 0,
              "XDG_CONFIG_HOME can be set");
}

void writeWholeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also sees write errors that only surface
    // then.
    out.close();
    fuzzCheck(out.good(), "the input can be written to the scratch folder");
}
} // namespace fuzzsupport
