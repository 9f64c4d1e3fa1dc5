#include "FxBank.h"

#include <cstring>

namespace vsthost
{
namespace
{
constexpr size_t kProgramCountOffset = 24;
constexpr size_t kParamCountOffset = 24;
constexpr size_t kNameOffset = 28;
constexpr int32_t kMaxFxParams = 1 << 20; // far above any real plug-in; keeps size arithmetic safe

int32_t readBig32(const uint8_t* p)
{
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                uint32_t(p[3]));
}

float readBigFloat(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(readBig32(p));
    float value;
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
    int32_t paramCount = -1;
    for (int32_t p = 0; p < programCount; ++p)
    {
        const std::string where = "program " + std::to_string(p + 1);
        if (size - pos < kFxProgramHeaderBytes)
        {
            error = "truncated bank: " + where + " is missing";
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
} // namespace vsthost
