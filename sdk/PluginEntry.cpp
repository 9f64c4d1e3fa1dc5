// The module's two exported entry points. Hosts look up VSTPluginMain first and fall back to main.

#include "AudioEffect.h"

#include <cstdint>

#define MIRN_EXPORT extern "C" __attribute__((visibility("default")))

MIRN_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster)
        return nullptr;
    try
    {
        // Only an answer of 0 means "no host"; 2, 2300 and 2400 are all seen.
        if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0)
            return nullptr;
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

// g++ will not declare a C function named main that does not return int, so the alias carries the
// assembler name instead. A small integer in place of the callback means the file was run as a
// program, not loaded by a host.
MIRN_EXPORT AEffect* vstLegacyMain(audioMasterCallback audioMaster) asm("main");
MIRN_EXPORT AEffect* vstLegacyMain(audioMasterCallback audioMaster)
{
    if (reinterpret_cast<uintptr_t>(audioMaster) < 0x100)
        return nullptr;
    return VSTPluginMain(audioMaster);
}
