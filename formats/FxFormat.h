#pragma once
// The program (.fxp) and bank (.fxb) file images: the fxProgram and fxBank layouts with parameter
// values, all numbers big-endian. These functions only turn images into values and back; reading and
// writing files, and what a load does to the instance, is the plug-in's business.
//
// fxProgram, 10056 bytes: "CcnK", byteSize (written 0), "FxCk", version 1, fxID "VazI", fxVersion 1,
// numParams 2500, 28 bytes of name, 2500 floats.
// fxBank, 321948 bytes: "CcnK", byteSize 0, "FxBk", version 1, "VazI", fxVersion 1, numPrograms 32,
// 128 zero bytes, then 32 program images.

#include <cstddef>
#include <cstdint>

namespace fxformat
{
constexpr int kParams = 2500;
constexpr int kPrograms = 32;
constexpr size_t kProgramHeaderSize = 28;
constexpr size_t kNameSize = 28;
constexpr size_t kProgramFileSize = kProgramHeaderSize + kNameSize + 4 * kParams; // 10056
constexpr size_t kBankHeaderSize = 156;
constexpr size_t kBankFileSize = kBankHeaderSize + kPrograms * kProgramFileSize; // 321948

static_assert(kProgramFileSize == 10056);
static_assert(kBankFileSize == 321948);

// Writes one program image (kProgramFileSize bytes) to out: the header, the 28 bytes of nameArea as
// they are (whatever follows the name's NUL included), then values[0..2499] as big-endian floats.
void writeProgramImage(uint8_t* out, const char* nameArea, const float* values);

// Reads one program image (kProgramFileSize bytes): the header is not checked; name receives the 28
// name bytes with byte 27 set to NUL; values receives the 2500 floats in machine order.
void readProgramImage(const uint8_t* image, char* name, float* values);

// Writes the bank header (kBankHeaderSize bytes).
void writeBankHeader(uint8_t* out);

// The start of program image i (0..31) inside a bank image.
inline const uint8_t* bankProgramImage(const uint8_t* bank, int i)
{
    return bank + kBankHeaderSize + static_cast<size_t>(i) * kProgramFileSize;
}
inline uint8_t* bankProgramImage(uint8_t* bank, int i)
{
    return bank + kBankHeaderSize + static_cast<size_t>(i) * kProgramFileSize;
}

// Big-endian helpers.
void putInt32(uint8_t* out, int32_t value);
int32_t getInt32(const uint8_t* in);
void putFloat(uint8_t* out, float value);
float getFloat(const uint8_t* in);
} // namespace fxformat
