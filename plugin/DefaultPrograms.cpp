// The default programs and the init template.

#include "plugin/SynthPlugin.h"

#include <cstdio>

void SynthPlugin::initDefaultPrograms()
{
    for (int p = 0; p < kNumPrograms; ++p)
        std::snprintf(parameters.programs[p].name, kProgramNameSize, "Init %d", p + 1);
}
