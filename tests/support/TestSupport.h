#pragma once
// Shared helpers for the tests: the built plug-in's path, a loaded host, and a scratch folder.
// Tests that make an instance in-process include support/PluginSupport.h.

#include "host/PluginHost.h"

#include <memory>
#include <string>

namespace testing_support
{
// Path of the built plug-in module.
const char* pluginPath();

// A host with the built Mirn.so loaded and one instance made; fails the current test when it
// cannot load.
std::unique_ptr<vsthost::PluginHost> loadPlugin();

// A fresh, empty folder under the build tree for this test; removed and made again on each call.
std::string scratchFolder(const std::string& name);

// The parameter value that picks entry index of a list read as int(factor x v): the entry's middle.
inline float choice(int index, float factor)
{
    return (index + 0.5f) / factor;
}
} // namespace testing_support
