#pragma once
// The readable source of the factory bank and its translation into the "BANK" 10200 image.
//
// Source text, one statement per line:
//   program <name>       starts the next program; name 1..20 characters
//   <index> = <value>    sets parameter index (0..2499) to value (0..1)
//   <name> = <value>     sets the parameter with that host name (as getParameterName reports it)
// Blank lines and lines whose first non-blank character is '#' are ignored; a '#' after a value
// starts a comment. Each program starts from the base values and holds only what differs. A name
// that several indices share must be written as an index. Exactly 32 programs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace factorybank
{
constexpr int kMaxNameLength = 20;

struct Program
{
    std::string name;
    std::vector<std::pair<int, float>> values; // (parameter index, value) in source order
};

// Parses source (named sourceName in messages). parameterNames[i] is the host name of index i
// (empty when it has none). On success fills programs and returns true; otherwise returns false with
// error set to one line "<sourceName>:<line>: <what is wrong>".
bool parseSource(const std::string& source, const std::string& sourceName,
                 const std::vector<std::string>& parameterNames, std::vector<Program>& programs,
                 std::string& error);

// The bank image (321948 bytes): program i holds base (2500 values) with programs[i]'s values set,
// and its name in the 28-byte name area (NUL-filled). programs must hold 32 parsed programs.
std::vector<uint8_t> buildBankImage(const std::vector<Program>& programs, const float* base);
} // namespace factorybank
