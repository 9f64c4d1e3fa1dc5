#pragma once
// The in-process instance for the instrument's tests, with the shared helpers of TestSupport.h.

#include "plugin/SynthPlugin.h"
#include "support/TestSupport.h"

#include <memory>

namespace testing_support
{
// A SynthPlugin made directly in this process (no dlopen, no editor), with no host callback.
std::unique_ptr<SynthPlugin> makePlugin();
} // namespace testing_support
