// The layers' include rules: dependencies point one way, from the plug-in object down to the
// kernels and tables, and the reusable layers (sdk, platform, gui, host) know nothing of the
// instrument. Every project include ("folder/File.h") of every source file is checked against the
// folders its own folder may use.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// For each source folder, the project folders its files may include from.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"params", {"params"}},
    {"formats", {"formats"}},
    {"dsp", {"dsp"}},
    {"engine", {"engine", "dsp", "params"}},
    {"voice", {"voice", "dsp", "params"}},
    {"effects", {"effects", "voice", "dsp", "params"}}, // the filtered types run the shared filter core
    {"plugin", {"plugin", "engine", "voice", "effects", "dsp", "params", "formats", "sdk", "platform"}},
    {"controls",
     {"controls", "plugin", "engine", "voice", "effects", "dsp", "params", "formats", "sdk", "platform",
      "gui"}},
    {"editor",
     {"editor", "controls", "plugin", "engine", "voice", "effects", "dsp", "params", "formats", "sdk",
      "platform", "gui"}},
    {"sdk", {"sdk"}},
    {"platform", {"platform"}},
    {"gui", {"gui", "sdk", "platform"}},
    {"host", {"host", "sdk"}},
};

struct Include
{
    std::string file;
    int line;
    std::string target;
};

// The quoted includes of every .h and .cpp under folder, as written ("voice/VoiceSynthState.h").
std::vector<Include> quotedIncludes(const fs::path& root, const std::string& folder)
{
    static const std::regex pattern(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    if (!fs::is_directory(root / folder))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder))
    {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line)
        {
            std::smatch match;
            if (std::regex_search(text, match, pattern))
                found.push_back({fs::relative(entry.path(), root).string(), line, match[1].str()});
        }
    }
    return found;
}

// The folder an include names, or "" for a file beside the includer ("AudioEffect.h").
std::string folderOf(const std::string& target)
{
    const auto slash = target.find('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash);
}
} // namespace

TEST(IncludeRules, EveryLayerIncludesOnlyTheLayersBelowIt)
{
    const fs::path root = MIRN_SOURCE_DIR;
    int checked = 0;
    for (const auto& [folder, allowed] : kAllowed)
        for (const Include& include : quotedIncludes(root, folder))
        {
            ++checked;
            const std::string target = folderOf(include.target);
            if (target.empty())
                continue;
            EXPECT_TRUE(allowed.count(target))
                << include.file << ":" << include.line << " includes \"" << include.target << "\"";
        }
    // The walk found the tree: the instrument alone has well over a hundred includes.
    EXPECT_GT(checked, 100);
}

TEST(IncludeRules, OnlyThePluginFolderAndAboveSeeTheInstanceObject)
{
    const fs::path root = MIRN_SOURCE_DIR;
    for (const std::string folder :
         {"params", "formats", "dsp", "engine", "voice", "effects", "sdk", "platform", "gui", "host"})
        for (const Include& include : quotedIncludes(root, folder))
            EXPECT_NE(include.target, "plugin/SynthPlugin.h") << include.file << ":" << include.line;
}
