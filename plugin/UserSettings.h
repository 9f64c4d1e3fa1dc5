#pragma once
// The instrument's stored settings ("Bank": the bank folder, "Panel": the editor page shown last),
// kept by the platform's settings store under vendor "Tolm", product "Mirn". User-interface thread
// and constructor only: these allocate and touch files.

#include <cstddef>

// Stores text as the named value; false when it could not be stored (nothing is reported).
bool writeSetting(const char* name, const char* text);

// Reads the named value into out (size bytes, NUL-terminated). A missing value, or one that does not
// fit with its terminator, gives the empty text and false.
bool readSetting(const char* name, char* out, size_t size);
