#pragma once
// Files for the fuzz targets that reach a parser through a file: one scratch folder per process,
// under $TMPDIR (or /tmp), removed when the process ends normally.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport
{
// The process's scratch folder, made on the first call. Aborts when it cannot be made.
const std::string& scratchFolder();

// Points XDG_CONFIG_HOME at a folder inside the scratch folder, so that settings are read and
// written there and never in the user's own folder. Call before anything reads a setting.
void useScratchConfigFolder();

// Writes size bytes as the whole content of path. Aborts when it cannot: the target would check nothing.
void writeWholeFile(const std::string& path, const uint8_t* data, size_t size);
} // namespace fuzzsupport
