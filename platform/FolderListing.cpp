/*
 * Reads a directory through opendir and readdir, settles for each entry whether it is a folder,
 * and sorts the result by name.
 */
#include "FolderListing.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace platform
{
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems report no type, and a link's own type says nothing of its target. stat
        // follows links, so a link to a folder counts as a folder and a dangling one does not.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat info{};
            std::string full = folder;
            if (!full.empty() && full.back() != '/')
                full += '/';
            full += name;
            isDirectory = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(FolderEntry{name, isDirectory});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}
} // namespace platform
