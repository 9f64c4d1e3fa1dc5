/*
 * Keeps named values in a text file under the user's configuration folder. Nothing is cached: read
 * parses the whole file on each call, and write loads it, changes one value and writes everything
 * back through a temporary file. Both get the location from filePath, whose empty result, when no
 * root folder is known, makes them fail.
 */
#include "Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
std::string configRoot()
{
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

bool makeFolders(const std::string& path)
{
    // Starting at 1 skips the leading slash. "/a/b" makes "/a", then finds no further slash and
    // makes the full path, since substr with npos takes the rest.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool readAll(const std::string& file, std::map<std::string, std::string>& values)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        // The first '=' splits the line, so a value may contain more of them: "a=b=c" gives "a"
        // and "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}
} // namespace

SettingsStore::SettingsStore(std::string vendor, std::string product)
    : vendor(std::move(vendor)), product(std::move(product))
{
}

std::string SettingsStore::filePath() const
{
    const std::string root = configRoot();
    if (root.empty())
        return {};
    return root + "/" + vendor + "/" + product + "/settings.txt";
}

bool SettingsStore::read(const std::string& name, std::string& out) const
{
    out.clear();
    std::map<std::string, std::string> values;
    const std::string file = filePath();
    if (file.empty() || !readAll(file, values))
        return false;
    const auto found = values.find(name);
    if (found == values.end())
        return false;
    out = found->second;
    return true;
}

bool SettingsStore::write(const std::string& name, const std::string& value) const
{
    // The file format has no escapes, so these characters would be read back as a different name
    // or an extra line.
    if (name.empty() || name.find_first_of("=\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string file = filePath();
    if (file.empty() || !makeFolders(file.substr(0, file.rfind('/'))))
        return false;
    std::map<std::string, std::string> values;
    readAll(file, values);
    values[name] = value;

    std::ostringstream text;
    for (const auto& [key, val] : values)
        text << key << '=' << val << '\n';
    const std::string body = text.str();

    // In the same folder as the target, so the rename stays within one file system; the process id
    // keeps two processes off each other's file.
    const std::string temp = file + ".tmp" + std::to_string(getpid());
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(body.data(), 1, body.size(), out) == body.size();
    // fclose flushes buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temp.c_str(), file.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
} // namespace platform
