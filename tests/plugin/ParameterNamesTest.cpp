#include "support/PluginSupport.h"

#include "params/OptionLists.h"
#include "params/ParameterMap.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using testing_support::choice;

// Every index with every value kind, every effect type in both slots and both LFO sync states:
// no fault (run under AddressSanitizer, the buffers below are exactly the size the plug-in may
// fill), names within 21 characters and display texts within 22.
TEST(ParameterNames, SweepStaysWithinLimits)
{
    auto plugin = testing_support::makePlugin();
    float* params = plugin->parameters.params;
    const float values[] = {0.0f, 1e-6f, 0.5f, 1.0f};
    auto name = std::make_unique<char[]>(kParameterNameSize);
    auto display = std::make_unique<char[]>(kParameterDisplaySize);
    size_t longestName = 0, longestDisplay = 0;
    for (int type = 0; type < kFxTypeCount; ++type)
        for (float sync : {0.0f, 1.0f})
            for (float v : values)
            {
                // Every parameter at v, then the deciding ones: slot A runs type t, slot B 16 - t.
                for (int i = 0; i < kNumParams; ++i)
                    params[i] = v;
                params[kFxTypeParamA] = choice(type, kFxTypeFactor);
                params[kFxTypeParamA + 1] = choice(kFxTypeCount - 1 - type, kFxTypeFactor);
                for (int k = 0; k < 10; ++k)
                    params[kLfoSyncBase + k] = sync;
                for (int i = 0; i < kNumParams; ++i)
                {
                    const float saved = params[i];
                    params[i] = v;
                    plugin->getParameterName(i, name.get());
                    plugin->getParameterDisplay(i, display.get());
                    params[i] = saved;
                    const size_t nameLength = std::strlen(name.get());
                    const size_t displayLength = std::strlen(display.get());
                    ASSERT_LE(nameLength, 21u) << i << ": " << name.get();
                    ASSERT_LE(displayLength, 22u) << i << ": " << display.get();
                    longestName = std::max(longestName, nameLength);
                    longestDisplay = std::max(longestDisplay, displayLength);
                }
            }
    EXPECT_EQ(longestName, 21u);
    EXPECT_EQ(longestDisplay, 22u);
}
