// The default programs and the init template.

#include "support/PluginSupport.h"

#include "params/ParameterIndices.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(DefaultPrograms, NamesCurrentProgramAndNoCommands)
{
    auto plugin = testing_support::makePlugin();
    plugin->initDefaultPrograms();
    char name[kVstMaxProgNameLen];
    ASSERT_TRUE(plugin->getProgramNameIndexed(0, 0, name));
    EXPECT_STREQ(name, "Default 1");
    ASSERT_TRUE(plugin->getProgramNameIndexed(0, 31, name));
    EXPECT_STREQ(name, "Default 32");
    EXPECT_EQ(plugin->getProgram(), 31);
    EXPECT_FALSE(plugin->files.programModified);
    for (int p = 1; p < kNumPrograms; ++p)
        EXPECT_EQ(std::memcmp(plugin->parameters.programs[p].values, plugin->parameters.programs[0].values,
                              sizeof(float) * kNumParams),
                  0)
            << p;
    for (int index : kCommandIndices)
        EXPECT_EQ(plugin->parameters.programs[0].values[index], 0.0f) << index;
    EXPECT_EQ(std::memcmp(plugin->parameters.initTemplate, plugin->parameters.programs[0].values,
                          sizeof(float) * kNumParams),
              0);
}

TEST(DefaultPrograms, TellingValues)
{
    const struct
    {
        int index;
        float value;
    } cases[] = {
        {0, 0.0f},
        {1, 0.75f},                           // Volume
        {4, static_cast<float>(2.5 / 14.99)}, // Bend Up 2
        {kLoopUpgradeIndex, 0.0f},
        {180, 1.0f}, // volume envelope sustain
        {181, 0.25f},
        {207, 0.7f},
        {357, static_cast<float>(4 / 63.99)},   // Osc A ratio
        {376, static_cast<float>(1.5 / 15.99)}, // M-Env A: 2 points
        {400, 0.0f},                            // first point lane, point 0
        {401, 1.0f},
        {415, 1.0f},
        {464, 1.0f}, // second lane, point 0
        {465, 0.0f},
        {528, 0.5f}, // third lane, point 0
        {576, 0.5f}, // third lane of M-Env D
        {710, 0.0f}, // Osc A shaper line: 0 .. 1
        {742, 0.5f},
        {774, 1.0f},
        {1099, 1.0f},  // Osc F shaper line end
        {1360, 0.75f}, // Osc A on
        {1361, 0.0f},  // Osc B off
        {1409, 0.0f},  // FX A: None
        {1421, 0.915f},
        {1600, static_cast<float>(('I' + 0.5) / 255.99)}, // preset label "Info"
        {1603, static_cast<float>(('o' + 0.5) / 255.99)},
        {1604, 0.0f},
        {1806, 0.48452642f},                     // Arp No Steps: 16
        {1890, static_cast<float>(100.0 / 127)}, // arp velocity 100
        {2049, 1.0f},
        {2050, 0.0f},
    };
    auto plugin = testing_support::makePlugin();
    plugin->initDefaultPrograms();
    for (const auto& c : cases)
        EXPECT_EQ(plugin->parameters.initTemplate[c.index], c.value) << c.index;
}
