#include "formats/FactoryBankImage.h"

#include "formats/FxFormat.h"

#include <cstring>

namespace
{
bool hasCode(const uint8_t* at, const char* code)
{
    return std::memcmp(at, code, 4) == 0;
}

// The fields that both layouts share: chunk magic, fx magic, ID and count (programs or parameters).
bool hasHeader(const uint8_t* at, const char* fxMagic, int32_t count)
{
    return hasCode(at, "CcnK") && hasCode(at + 8, fxMagic) && hasCode(at + 16, "VazI") &&
           fxformat::getInt32(at + 24) == count;
}
} // namespace

bool isFactoryBankImage(const uint8_t* image, size_t size)
{
    if (!image || size != fxformat::kBankFileSize)
        return false;
    if (!hasHeader(image, "FxBk", fxformat::kPrograms))
        return false;
    for (int i = 0; i < fxformat::kPrograms; ++i)
        if (!hasHeader(fxformat::bankProgramImage(image, i), "FxCk", fxformat::kParams))
            return false;
    return true;
}
