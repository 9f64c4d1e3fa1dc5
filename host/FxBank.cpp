/*
 * Turns the bytes of a parameter bank into programs, and writes such programs into a loaded
 * plug-in. The parser walks the bytes with one offset and checks how many are left before it reads
 * a header or a body. The writer works in two passes: the first only compares the bank with the
 * plug-in, the second sends the programs, so that no mismatch is found halfway through the
 * writing.
 */
#include "FxBank.h"

#include "PluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vsthost
{
namespace
{
// Both counts sit at byte 24, but this one is measured from the start of the file and the next
// from the start of each program's header.
constexpr size_t kProgramCountOffset = 24;
constexpr size_t kParamCountOffset = 24;
constexpr size_t kNameOffset = 28;
constexpr int32_t kMaxFxParams = 1 << 20; // far above any real plug-in; keeps size arithmetic safe

int32_t readBig32(const uint8_t* p)
{
    // The bytes are widened to unsigned first, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                uint32_t(p[3]));
}

float readBigFloat(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(readBig32(p));
    float value;
    // Copies the bit pattern unchanged; reading the integer through a float pointer would break
    // the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool hasMagic(const uint8_t* p, const char* magic)
{
    return std::memcmp(p, magic, 4) == 0;
}
} // namespace

bool parseFxBank(const uint8_t* bytes, size_t size, FxBank& out, std::string& error)
{
    // A failure further down can leave the header fields and the programs read so far in out, so
    // its content counts only when the result is true.
    out = {};
    error.clear();
    if (!bytes || size < kFxBankHeaderBytes || !hasMagic(bytes, "CcnK"))
    {
        error = "not a VST bank file (no CcnK header)";
        return false;
    }
    if (hasMagic(bytes + 8, "FBCh"))
    {
        error = "the bank holds an opaque chunk (FBCh), not parameter values";
        return false;
    }
    if (!hasMagic(bytes + 8, "FxBk"))
    {
        error = "not a VST bank file (no FxBk marker; a single program file?)";
        return false;
    }
    out.version = readBig32(bytes + 12);
    out.fxId = readBig32(bytes + 16);
    const int32_t programCount = readBig32(bytes + kProgramCountOffset);
    if (out.version != 1 && out.version != 2)
    {
        error = "unknown bank version " + std::to_string(out.version);
        return false;
    }
    if (programCount <= 0)
    {
        error = "the bank holds no programs";
        return false;
    }
    // Each program needs at least its header, so the count cannot exceed what the file can hold.
    if (static_cast<size_t>(programCount) > (size - kFxBankHeaderBytes) / kFxProgramHeaderBytes)
    {
        error = "truncated bank: " + std::to_string(programCount) + " programs do not fit in " +
                std::to_string(size) + " bytes";
        return false;
    }

    size_t pos = kFxBankHeaderBytes;
    // -1 means that no program has been read yet; the first one sets the count that the others
    // must match.
    int32_t paramCount = -1;
    for (int32_t p = 0; p < programCount; ++p)
    {
        const std::string where = "program " + std::to_string(p + 1);
        // The check of the count above covers headers only, and parameter values use up room too,
        // so each header is checked again. pos never passes size, so the subtraction cannot wrap.
        if (size - pos < kFxProgramHeaderBytes)
        {
            error = "truncated bank: the header of " + where + " is cut short";
            return false;
        }
        const uint8_t* program = bytes + pos;
        if (!hasMagic(program, "CcnK") || !hasMagic(program + 8, "FxCk"))
        {
            error = "bad bank: " + where + " has no CcnK/FxCk header";
            return false;
        }
        if (readBig32(program + 16) != out.fxId)
        {
            error = "bad bank: " + where + " belongs to another plug-in";
            return false;
        }
        const int32_t count = readBig32(program + kParamCountOffset);
        // The range is checked before the count is multiplied or used as a size; a negative count
        // cast to size_t would become huge.
        if (count < 0 || count > kMaxFxParams || (paramCount >= 0 && count != paramCount))
        {
            error = "bad bank: " + where + " has " + std::to_string(count) + " parameters";
            return false;
        }
        paramCount = count;
        const size_t bodyBytes = 4 * static_cast<size_t>(count);
        if (size - pos - kFxProgramHeaderBytes < bodyBytes)
        {
            error = "truncated bank: " + where + " is cut short";
            return false;
        }
        FxProgram read;
        const char* name = reinterpret_cast<const char*>(program + kNameOffset);
        // Stops after 27 bytes even without a terminator, so that a full name field does not run
        // on into the parameter values.
        read.name.assign(name, strnlen(name, kFxProgramNameBytes - 1));
        read.values.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            read.values[static_cast<size_t>(i)] =
                readBigFloat(program + kFxProgramHeaderBytes + 4 * static_cast<size_t>(i));
        out.programs.push_back(std::move(read));
        pos += kFxProgramHeaderBytes + bodyBytes;
    }
    return true;
}

void selectProgram(PluginHost& host, int program)
{
    host.dispatch(effBeginSetProgram);
    host.dispatch(effSetProgram, 0, program);
    host.dispatch(effEndSetProgram);
}

bool applyFxBank(PluginHost& host, const FxBank& bank, std::string& error)
{
    error.clear();
    const AEffect* effect = host.effect();
    if (!effect)
    {
        error = "no plug-in loaded";
        return false;
    }
    if (bank.fxId != effect->uniqueID)
    {
        error = "the bank was saved by another plug-in";
        return false;
    }
    // A bank with fewer programs than the plug-in is accepted; the plug-in's remaining programs
    // are then not selected or written.
    if (bank.programs.empty() || static_cast<int>(bank.programs.size()) > effect->numPrograms)
    {
        error = "the bank holds " + std::to_string(bank.programs.size()) + " programs, the plug-in " +
                std::to_string(effect->numPrograms);
        return false;
    }
    for (size_t p = 0; p < bank.programs.size(); ++p)
    {
        const std::vector<float>& values = bank.programs[p].values;
        if (static_cast<int>(values.size()) != effect->numParams)
        {
            error = "the bank's programs have " + std::to_string(values.size()) +
                    " parameters, the plug-in " + std::to_string(effect->numParams);
            return false;
        }
        // Clamping would not catch a NaN, since comparisons with it are false, so it has to be
        // refused here.
        for (float v : values)
            if (!std::isfinite(v))
            {
                error = "program " + std::to_string(p + 1) + " holds a value that is not a number";
                return false;
            }
    }
    for (size_t p = 0; p < bank.programs.size(); ++p)
    {
        // Must come before the writes below: parameters and the program name go to whichever
        // program is current.
        selectProgram(host, static_cast<int>(p));
        const std::vector<float>& values = bank.programs[p].values;
        for (size_t i = 0; i < values.size(); ++i)
            host.setParameter(static_cast<int>(i), std::clamp(values[i], 0.0f, 1.0f));
        // Program names travel in kVstMaxProgNameLen bytes: 23 characters and the terminator.
        char name[kVstMaxProgNameLen]{};
        std::snprintf(name, sizeof name, "%s", bank.programs[p].name.c_str());
        host.dispatch(effSetProgramName, 0, 0, name);
    }
    selectProgram(host, 0);
    return true;
}
} // namespace vsthost
