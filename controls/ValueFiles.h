#pragma once
// The text value files of the step editors (*.seq, *.arp): a fixed list of parameters, one "%f\n"
// value a line in list order. A load reads the whole file first and applies nothing unless it holds
// exactly the list's count of finite numbers; a save replaces the file only when every write worked.
// Failures queue a message for the editor's idle to show. User-interface thread.

#include <cstddef>

class SynthPlugin;

namespace controls
{
// Path dialogs give this much room: 255 characters and the terminator.
inline constexpr size_t kValueFilePathSize = 256;

struct ValueFileLayout
{
    const int* parameters; // in file order
    int count;
    const char* readFailed; // the file cannot be read (missing, not a regular file)
    const char* invalid;    // wrong count of values, a text that is no finite number, too long
    const char* saveFailed; // the new file could not be written
};

// Reads path and, when it passes the check, writes each value (limited to 0..1, as the plug-in
// stores it) to its parameter with setParameterAutomated, in file order. Otherwise changes nothing,
// queues the layout's message and returns false.
bool loadValueFile(SynthPlugin& plugin, const char* path, const ValueFileLayout& layout);
// Writes the layout's parameters' current values as the whole content of path. False, with a queued
// message, when it failed; an old file then stays as it was.
bool saveValueFile(SynthPlugin& plugin, const char* path, const ValueFileLayout& layout);

// Asks the user for a file to open (pattern such as "*.seq") or to save through the installed
// dialogs. path (kValueFilePathSize bytes) gets the answer; false, with path empty, when the user
// cancelled or the answer does not fit path: a longer path is refused whole, never cut.
bool chooseValueFileToOpen(const char* title, const char* pattern, char* path);
bool chooseValueFileToSave(const char* title, const char* pattern, char* path);

// A menu's "Load" and "Save": the dialog with title and pattern, then the file as loadValueFile and
// saveValueFile do. True when a file was loaded or saved; false when cancelled or failed.
bool chooseAndLoadValueFile(SynthPlugin& plugin, const char* title, const char* pattern,
                            const ValueFileLayout& layout);
bool chooseAndSaveValueFile(SynthPlugin& plugin, const char* title, const char* pattern,
                            const ValueFileLayout& layout);
} // namespace controls
