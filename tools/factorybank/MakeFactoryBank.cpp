// Writes the factory bank image: mirn_make_factory_bank <source file> <output file>
//
// The base of every program is default program 0 of a plug-in instance made here (without the
// module's resources, so it holds the built-in defaults), and parameter names are resolved through
// that instance's getParameterName, so names have one source.

#include "tools/factorybank/FactoryBankSource.h"

#include "formats/FxFormat.h"
#include "plugin/SynthPlugin.h"

#include "tools/common/OutputFile.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <source file> <output file>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();

    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    std::vector<std::string> names(fxformat::kParams);
    for (int i = 0; i < fxformat::kParams; ++i)
    {
        // Host names are short, but a generous buffer lets any length through.
        char text[256] = {};
        plugin->getParameterName(i, text);
        text[sizeof text - 1] = 0;
        names[static_cast<size_t>(i)] = text;
    }

    std::vector<factorybank::Program> programs;
    std::string error;
    if (!factorybank::parseSource(source.str(), argv[1], names, programs, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> image =
        factorybank::buildBankImage(programs, plugin->parameters.programs[0].values);

    return writeOutputFile(argv[2], image.data(), image.size()) ? 0 : 1;
}
