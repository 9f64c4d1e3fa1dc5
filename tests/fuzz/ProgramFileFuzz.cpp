// Fuzz target: the plug-in's program file load (readProgram) over any bytes; see PluginFileLoad.h.

#include "PluginFileLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::loadThroughPlugin(fuzzsupport::PluginFileKind::Program, data, size);
    return 0;
}
