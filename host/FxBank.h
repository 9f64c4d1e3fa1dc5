#pragma once
// A reader for VST parameter banks (.fxb, 'CcnK' / 'FxBk'): a pure function from the file's bytes
// to program names and parameter values. All numbers in the file are big-endian.
//
//   bank header, 156 bytes: 'CcnK', byteSize, 'FxBk', version (1 or 2), fxID, fxVersion,
//                           numPrograms, then 128 reserved bytes (version 2: currentProgram + 124)
//   each program, 56 + 4 * numParams bytes: 'CcnK', byteSize, 'FxCk', version, fxID, fxVersion,
//                           numParams, prgName (28 bytes, NUL-terminated), numParams floats
//
// byteSize and fxVersion are not checked (some writers leave byteSize at 0). Opaque-chunk banks
// ('FBCh') are refused, as are files whose counts, sizes or magic numbers do not add up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vsthost
{
constexpr size_t kFxBankHeaderBytes = 156;
constexpr size_t kFxProgramHeaderBytes = 56;
constexpr size_t kFxProgramNameBytes = 28;

struct FxProgram
{
    std::string name;          // up to 27 characters
    std::vector<float> values; // numParams values, as stored (normally 0..1)
};

struct FxBank
{
    int32_t fxId = 0;    // the plug-in's unique ID the bank was saved from
    int32_t version = 0; // 1 or 2
    std::vector<FxProgram> programs;
};

// Reads a bank. Every program must have the same parameter count. Returns false with a short
// reason in error when the bytes are not such a bank.
bool parseFxBank(const uint8_t* bytes, size_t size, FxBank& out, std::string& error);

class PluginHost;

// Writes a bank into a loaded plug-in through the standard interface: for each program, selects it
// (effBeginSetProgram, effSetProgram, effEndSetProgram), sets every parameter (values clamped to
// 0..1) and its name (effSetProgramName, cut to 23 characters). Program 0 is selected at the end.
// Refuses (false, nothing written) a bank of another plug-in (fxID), with more programs than the
// plug-in has, with another parameter count, or holding a value that is not a finite number.
bool applyFxBank(PluginHost& host, const FxBank& bank, std::string& error);

// Selects a program as hosts do: effBeginSetProgram, effSetProgram, effEndSetProgram.
void selectProgram(PluginHost& host, int program);
} // namespace vsthost
