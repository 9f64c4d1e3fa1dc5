#pragma once
// Lists one folder's entries (not recursive), sorted by name in byte order so that callers see the
// same order on every run (the system's own order is arbitrary).

#include <string>
#include <vector>

namespace platform
{
struct FolderEntry
{
    std::string name;
    bool isDirectory = false;
};

// Returns false when the folder cannot be opened; "." and ".." are left out.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries);
} // namespace platform
