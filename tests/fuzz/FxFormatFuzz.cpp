// Fuzz target: the program and bank images of formats/FxFormat.h and the factory bank check of
// formats/FactoryBankImage.h over any bytes. The big-endian helpers must give back the bytes they
// read; a program image read and written again must keep its name and its values bit for bit; a bank
// image read and written again must pass the check; the check passes only at the bank's size.

#include "FuzzCheck.h"

#include "formats/FactoryBankImage.h"
#include "formats/FxFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using fuzzsupport::fuzzCheck;

namespace
{
constexpr size_t kValuesOffset = fxformat::kProgramHeaderSize + fxformat::kNameSize;
constexpr size_t kMaxWordsChecked = 64; // the helpers are the same at every offset

void checkWords(const uint8_t* data, size_t size)
{
    for (size_t at = 0; at + 4 <= size && at < 4 * kMaxWordsChecked; at += 4)
    {
        uint8_t back[4];
        fxformat::putInt32(back, fxformat::getInt32(data + at));
        fuzzCheck(std::memcmp(back, data + at, 4) == 0, "putInt32 gives back the bytes getInt32 read");
        fxformat::putFloat(back, fxformat::getFloat(data + at));
        fuzzCheck(std::memcmp(back, data + at, 4) == 0, "putFloat gives back the bytes getFloat read");
    }
}

// Reads a program image and writes it again; the name's 27 bytes and the values come back as stored.
void checkProgramImage(const uint8_t* image, char* name, float* values)
{
    fxformat::readProgramImage(image, name, values);
    fuzzCheck(name[fxformat::kNameSize - 1] == 0, "a read name is terminated");
    uint8_t written[fxformat::kProgramFileSize];
    fxformat::writeProgramImage(written, name, values);
    fuzzCheck(std::memcmp(written + fxformat::kProgramHeaderSize, image + fxformat::kProgramHeaderSize,
                          fxformat::kNameSize - 1) == 0,
              "a name is written back as it was read");
    fuzzCheck(std::memcmp(written + kValuesOffset, image + kValuesOffset, 4 * fxformat::kParams) == 0,
              "values are written back bit for bit");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkWords(data, size);
    fuzzCheck(!isFactoryBankImage(nullptr, size), "a null image is not a bank");
    const bool isBank = isFactoryBankImage(data, size);
    fuzzCheck(!isBank || size == fxformat::kBankFileSize, "only a bank-sized image is a bank");

    char name[fxformat::kNameSize];
    auto values = std::make_unique<float[]>(fxformat::kParams);
    if (size >= fxformat::kProgramFileSize)
        checkProgramImage(data, name, values.get());
    if (size < fxformat::kBankFileSize)
        return 0;

    // Whatever a bank-sized image holds, the images written from what was read make a bank.
    auto written = std::make_unique<uint8_t[]>(fxformat::kBankFileSize);
    fxformat::writeBankHeader(written.get());
    for (int i = 0; i < fxformat::kPrograms; ++i)
    {
        checkProgramImage(fxformat::bankProgramImage(data, i), name, values.get());
        fxformat::writeProgramImage(fxformat::bankProgramImage(written.get(), i), name, values.get());
    }
    fuzzCheck(isFactoryBankImage(written.get(), fxformat::kBankFileSize), "a written bank passes the check");
    return 0;
}
