/*
 * Converts program and bank images to and from values byte by byte, so the files do not depend on
 * the machine's byte order. Both header writers share putCommonHeader, and floats travel as 32-bit
 * patterns through the integer helpers. No function takes a length, so the caller's buffers must
 * hold the full image.
 */
#include "FxFormat.h"

#include <cstring>

namespace fxformat
{
namespace
{
void putCode(uint8_t* out, const char* code)
{
    std::memcpy(out, code, 4);
}

// Written into both layouts: byteSize stays 0 (our files have always carried 0 there and readers
// ignore it), version 1, the plug-in's ID, fxVersion 1.
void putCommonHeader(uint8_t* out, const char* fxMagic, int32_t count)
{
    putCode(out + 0, "CcnK");
    putInt32(out + 4, 0);
    putCode(out + 8, fxMagic);
    putInt32(out + 12, 1);
    putCode(out + 16, "VazI");
    putInt32(out + 20, 1);
    putInt32(out + 24, count);
}
} // namespace

void putInt32(uint8_t* out, int32_t value)
{
    // Shifting an unsigned copy gives the same bytes on any machine: 2500 is 0x000009C4 and is
    // stored as 00 00 09 C4.
    const auto u = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(u >> 24);
    out[1] = static_cast<uint8_t>(u >> 16);
    out[2] = static_cast<uint8_t>(u >> 8);
    out[3] = static_cast<uint8_t>(u);
}

int32_t getInt32(const uint8_t* in)
{
    // Each byte is widened to unsigned first, because shifting a promoted int by 24 could run into
    // its sign bit.
    return static_cast<int32_t>((static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                                (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]));
}

void putFloat(uint8_t* out, float value)
{
    int32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000.
    std::memcpy(&bits, &value, 4);
    putInt32(out, bits);
}

float getFloat(const uint8_t* in)
{
    const int32_t bits = getInt32(in);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void writeProgramImage(uint8_t* out, const char* nameArea, const float* values)
{
    putCommonHeader(out, "FxCk", kParams);
    std::memcpy(out + kProgramHeaderSize, nameArea, kNameSize);
    // The values start at byte 56, so value 2499 ends the image at byte 10055.
    uint8_t* data = out + kProgramHeaderSize + kNameSize;
    for (int i = 0; i < kParams; ++i)
        putFloat(data + 4 * i, values[i]);
}

void readProgramImage(const uint8_t* image, char* name, float* values)
{
    std::memcpy(name, image + kProgramHeaderSize, kNameSize);
    name[kNameSize - 1] = 0;
    const uint8_t* data = image + kProgramHeaderSize + kNameSize;
    for (int i = 0; i < kParams; ++i)
        values[i] = getFloat(data + 4 * i);
}

void writeBankHeader(uint8_t* out)
{
    putCommonHeader(out, "FxBk", kPrograms);
    std::memset(out + 28, 0, kBankHeaderSize - 28);
}
} // namespace fxformat
