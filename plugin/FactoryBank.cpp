// The factory bank: the bank image in the module's resources replaces the default programs.

#include "plugin/SynthPlugin.h"

#include "formats/FactoryBankImage.h"
#include "platform/Resources.h"

namespace
{
constexpr const char* kResourceType = "BANK";
constexpr int kFactoryBankId = 10200;
} // namespace

void SynthPlugin::applyFactoryBank()
{
    platform::ResourceView view;
    if (!platform::findResource(kResourceType, kFactoryBankId, view))
    {
        // Without the resource the default programs stay; program 0 is still made current.
        setProgram(0);
        return;
    }
    applyFactoryBankImage(view.data, view.size);
}

bool SynthPlugin::applyFactoryBankImage(const uint8_t* image, size_t size)
{
    const bool valid = isFactoryBankImage(image, size);
    if (valid)
        applyBankPrograms(image);
    setProgram(0);
    return valid;
}
