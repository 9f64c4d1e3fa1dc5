#include "support/PluginSupport.h"

namespace testing_support
{
std::unique_ptr<SynthPlugin> makePlugin()
{
    return std::make_unique<SynthPlugin>(nullptr);
}
} // namespace testing_support
