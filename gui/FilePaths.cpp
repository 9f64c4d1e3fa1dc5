/*
 * Tests and builds path names; only the two stat checks touch the file system, the rest is string
 * work.
 */
#include "gui/FilePaths.h"

#include <sys/stat.h>

#include <cctype>

namespace gui
{
bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWithNoCase(const std::string& text, const std::string& tail)
{
    // Without this check the unsigned subtraction below would wrap.
    if (tail.size() > text.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    // Adds a slash only where one is missing: "/a" and "/a/" with "b" both give "/a/b".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string parentOf(const std::string& folder)
{
    if (folder.size() <= 1)
        return "/";
    std::string f = folder;
    if (f.back() == '/')
        f.pop_back();
    // For "/a/b/" the last slash left is at 2, giving "/a"; for "/a" it is at 0, giving the root.
    const size_t slash = f.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : f.substr(0, slash);
}
} // namespace gui
