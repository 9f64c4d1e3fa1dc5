/*
 * Keeps named text values in the platform's settings store, building a new store object for each
 * call, so no state lasts between calls.
 */
#include "plugin/UserSettings.h"

#include "platform/Settings.h"

#include <cstring>
#include <string>

namespace
{
platform::SettingsStore store()
{
    return platform::SettingsStore("Tolm", "Mirn");
}
} // namespace

bool writeSetting(const char* name, const char* text)
{
    if (!name || !text)
        return false;
    return store().write(name, text);
}

bool readSetting(const char* name, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    out[0] = 0;
    std::string value;
    // With size 8, a value of 7 characters fits with its terminator.
    if (!name || !store().read(name, value) || value.size() >= size)
        return false;
    std::memcpy(out, value.c_str(), value.size() + 1);
    return true;
}
