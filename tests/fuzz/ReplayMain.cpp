// Runs a fuzz target without libFuzzer, as the ctest tests do: each argument is an input file or a
// corpus folder, whose regular files (not its subfolders) run in name order. The empty input runs
// first, as in libFuzzer. Each input is passed to LLVMFuzzerTestOneInput from a buffer of exactly
// its size, so that the sanitizers see any read past its end. A failed check or a sanitizer report
// ends the program; an argument that cannot be read, or no input file at all, is an error too, so
// that a wrong corpus path cannot pass.
//
// Usage: <replay program> <file or folder>...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace
{
// Adds the file, or the regular files of the folder sorted by name; false with a message otherwise.
bool collectInputs(const fs::path& argument, std::vector<fs::path>& inputs)
{
    std::error_code error;
    if (fs::is_regular_file(argument, error))
    {
        inputs.push_back(argument);
        return true;
    }
    if (!fs::is_directory(argument, error))
    {
        std::fprintf(stderr, "%s: not a file or folder\n", argument.c_str());
        return false;
    }
    std::vector<fs::path> found;
    for (fs::directory_iterator it(argument, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            found.push_back(it->path());
    if (error)
    {
        std::fprintf(stderr, "%s: %s\n", argument.c_str(), error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

// Reads the whole file into a buffer of its exact size (never null, even when empty).
bool readInput(const fs::path& path, std::unique_ptr<uint8_t[]>& bytes, size_t& size)
{
    std::error_code error;
    const auto length = fs::file_size(path, error);
    if (error)
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    size = static_cast<size_t>(length);
    bytes.reset(new uint8_t[size]);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size));
    if (!in || static_cast<size_t>(in.gcount()) != size)
    {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!collectInputs(argv[i], inputs))
            return 1;
    if (inputs.empty())
    {
        std::fprintf(stderr, "no input files\n");
        return 1;
    }

    const std::unique_ptr<uint8_t[]> empty(new uint8_t[0]);
    LLVMFuzzerTestOneInput(empty.get(), 0);
    for (const fs::path& path : inputs)
    {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        if (!readInput(path, bytes, size))
            return 1;
        // Named before the run, so that a crash report can be traced to its input.
        std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), size);
        LLVMFuzzerTestOneInput(bytes.get(), size);
    }
    std::printf("%zu inputs and the empty one ran\n", inputs.size());
    return 0;
}
