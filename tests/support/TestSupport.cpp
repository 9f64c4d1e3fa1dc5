/*
 * Gives tests a loaded plug-in host and an emptied scratch directory, both located through paths
 * fixed at compile time.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace testing_support
{
const char* pluginPath()
{
    return MIRN_PLUGIN_PATH;
}

std::unique_ptr<vsthost::PluginHost> loadPlugin()
{
    auto host = std::make_unique<vsthost::PluginHost>();
    // A failed load is recorded without stopping, so the caller still receives a non-null host.
    EXPECT_TRUE(host->load(pluginPath())) << host->error();
    return host;
}

std::string scratchFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(MIRN_BINARY_DIR) / "test-scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}
} // namespace testing_support
