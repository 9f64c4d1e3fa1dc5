// Writes the fuzz seeds that are too large to keep in the source tree, from the build's own factory
// bank: a program image (the bank's first program) and the whole bank image, both written again with
// the formats' writers from what their readers gave.
//
// Usage: mirn_fuzz_seeds <factory-bank.fxb> <program seed> <bank seed>

#include "formats/FactoryBankImage.h"
#include "formats/FxFormat.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
bool writeFile(const char* path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        std::fprintf(stderr, "%s: cannot be written\n", path);
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <factory-bank.fxb> <program seed> <bank seed>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bank(std::istreambuf_iterator<char>(in), {});
    if (!isFactoryBankImage(bank.data(), bank.size()))
    {
        std::fprintf(stderr, "%s: not a factory bank image\n", argv[1]);
        return 1;
    }

    char name[fxformat::kNameSize];
    auto values = std::make_unique<float[]>(fxformat::kParams);
    std::vector<uint8_t> written(fxformat::kBankFileSize);
    fxformat::writeBankHeader(written.data());
    for (int i = 0; i < fxformat::kPrograms; ++i)
    {
        fxformat::readProgramImage(fxformat::bankProgramImage(bank.data(), i), name, values.get());
        fxformat::writeProgramImage(fxformat::bankProgramImage(written.data(), i), name, values.get());
    }
    const bool ok =
        writeFile(argv[2], fxformat::bankProgramImage(written.data(), 0), fxformat::kProgramFileSize) &&
        writeFile(argv[3], written.data(), written.size());
    return ok ? 0 : 1;
}
