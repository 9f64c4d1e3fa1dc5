#pragma once
// Named text values that outlive the process, in place of a registry key. They are kept in one text
// file, settings.txt in $XDG_CONFIG_HOME/<vendor>/<product>/ (or ~/.config/... when XDG_CONFIG_HOME is
// not set), one "Name=value" line per value. Writes replace the file atomically.

#include <string>

namespace platform
{
class SettingsStore
{
public:
    // vendor and product name the folder, e.g. ("Tolm", "Mirn").
    SettingsStore(std::string vendor, std::string product);

    // Reads the named value into out; false (out empty) when it is missing or unreadable.
    bool read(const std::string& name, std::string& out) const;
    // Stores the value, creating the folder and file when needed. Refuses (false) a name holding
    // '=' or a line break, or a value holding a line break; nothing is written then.
    bool write(const std::string& name, const std::string& value) const;

    // The file the values live in.
    std::string filePath() const;

private:
    std::string vendor;
    std::string product;
};
} // namespace platform
