// Writes the Amp Sim cabinet responses as C++ data: mirn_make_cabinet_responses <output file>
// (the checked-in effects/CabinetResponses.cpp; tests/resources holds the file to this output).

#include "tools/cabinets/CabinetDesign.h"

#include "tools/common/OutputFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::string text = cabinetdesign::responsesSource(cabinetdesign::designResponses());
    return writeOutputFile(argv[1], text.data(), text.size()) ? 0 : 1;
}
