// Fuzz target: the settings file (platform/Settings.h) over any bytes. The bytes become the settings
// file of a store in the scratch folder. Every value the file holds must read back as written there
// ("Name=value" lines, split at the first '=', the last line of a name winning), a name it does not
// hold must read as missing, and a write must keep every other value while storing its own, or, when
// refused, leave the file's bytes as they were.

#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "platform/Settings.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using fuzzsupport::fuzzCheck;

namespace
{
using Values = std::map<std::string, std::string>;

constexpr size_t kMaxNamesChecked = 16; // each read parses the whole file again
constexpr char kAbsentName[] = "Fuzz:absent";
constexpr char kWrittenValue[] = "written by the fuzz target";

// The values the file's bytes hold: one line per '\n' (a last line without one counts), lines
// without '=' or with an empty name ignored.
Values expectedValues(const uint8_t* data, size_t size)
{
    Values values;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void checkReads(const platform::SettingsStore& store, const Values& values)
{
    size_t checked = 0;
    for (const auto& [name, value] : values)
    {
        if (checked++ == kMaxNamesChecked)
            break;
        std::string read;
        fuzzCheck(store.read(name, read) && read == value, "every value in the file reads back");
    }
    if (values.count(kAbsentName) == 0)
    {
        std::string read = "left from before";
        fuzzCheck(!store.read(kAbsentName, read) && read.empty(), "a missing name reads as missing");
    }
}

bool isWritableName(const std::string& name)
{
    return !name.empty() && name.find_first_of("=\r\n") == std::string::npos;
}

// The store, with its folders made by a first write before any input runs.
const platform::SettingsStore& scratchStore()
{
    static const platform::SettingsStore store = []
    {
        fuzzsupport::useScratchConfigFolder();
        platform::SettingsStore made("Tolm", "Mirn");
        fuzzCheck(made.filePath() == fuzzsupport::scratchFolder() + "/config/Tolm/Mirn/settings.txt",
                  "the file lives in the scratch config folder");
        fuzzCheck(made.write(kAbsentName, "made"), "a first write makes the folders");
        return made;
    }();
    return store;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const platform::SettingsStore& store = scratchStore();
    const std::string path = store.filePath();
    const std::string original(reinterpret_cast<const char*>(data), size);
    fuzzsupport::writeWholeFile(path, data, size);

    Values values = expectedValues(data, size);
    checkReads(store, values);

    // A value with a line break is refused whatever the name, and so is a name with '=' or a line
    // break; the file stays as it was.
    const std::string name = values.empty() ? std::string("Bank") : values.begin()->first;
    fuzzCheck(!store.write(name, "two\nlines") && fileBytes(path) == original,
              "a refused value leaves the file's bytes");
    if (!isWritableName(name))
    {
        fuzzCheck(!store.write(name, kWrittenValue) && fileBytes(path) == original,
                  "a refused name leaves the file's bytes");
        return 0;
    }
    fuzzCheck(store.write(name, kWrittenValue), "a value is stored");
    values[name] = kWrittenValue;
    checkReads(store, values);
    return 0;
}
