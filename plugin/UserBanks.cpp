// The user bank list: the .fxb files of the bank folder named by the setting "Bank", sorted by file
// name; entry n is the bank that MIDI bank select with value n loads.

#include "plugin/SynthPlugin.h"

#include "platform/FolderListing.h"
#include "plugin/UserSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The default bank folder: the user's home folder, or the root when $HOME is unset or too long.
void defaultBankFolder(char* out, size_t size)
{
    const char* home = std::getenv("HOME");
    if (!home || !*home || std::strlen(home) >= size)
        home = "/";
    std::snprintf(out, size, "%s", home);
}

// The suffix test is case-sensitive: a.FXB is not listed.
bool isBankFileName(const std::string& name)
{
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".fxb") == 0;
}
} // namespace

void SynthPlugin::scanUserBanks()
{
    std::memset(files.userBankList, 0, sizeof files.userBankList);

    char* folder = files.bankFolder;
    readSetting("Bank", folder, kBankPathSize);
    if (!folder[0])
    {
        defaultBankFolder(folder, kBankPathSize);
        writeSetting("Bank", folder);
    }
    size_t length = std::strlen(folder);
    if (folder[length - 1] != '/')
    {
        // A folder of 254 characters has no room for the separator, nor any file name behind it.
        if (length + 1 >= kBankPathSize)
            return;
        folder[length++] = '/';
        folder[length] = 0;
    }

    std::vector<platform::FolderEntry> entries;
    if (!platform::listFolder(folder, entries))
        return;
    int count = 0;
    for (const platform::FolderEntry& entry : entries)
    {
        if (count == kMaxUserBanks)
            break;
        if (entry.isDirectory || !isBankFileName(entry.name))
            continue;
        // A path that does not fit its entry is skipped, never cut: a cut path names another file.
        if (length + entry.name.size() >= kBankPathSize)
            continue;
        std::snprintf(files.userBankList[count++], kBankPathSize, "%s%s", folder, entry.name.c_str());
    }
}
