#pragma once
// The plug-in's own program and bank loads over fuzz input. The bytes become a file in the scratch
// folder, its path is placed as the pending path, and readProgram or readBank runs on one instance
// kept for the whole process (made with its settings in the scratch folder). Then what a load
// promises is checked:
// - a file of another size than the image is refused with the file's message and changes nothing;
// - a file of the image's size raises no message and stores each value as its record's value, NaN
//   as 0 and others clamped to 0..1; the current values and the compare copy stay in 0..1; each name
//   is the file's name cut at its terminator with trailing blanks dropped; a program load leaves the
//   other records and the current program as they were, a bank load makes program 0 current.

#include <cstddef>
#include <cstdint>

namespace fuzzsupport
{
enum class PluginFileKind
{
    Program, // an .fxp file, readProgram
    Bank,    // an .fxb file, readBank
};

void loadThroughPlugin(PluginFileKind kind, const uint8_t* data, size_t size);
} // namespace fuzzsupport
