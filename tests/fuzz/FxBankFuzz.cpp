// Fuzz target: the render tool's bank reader (host/FxBank.h) over any bytes. A refused bank must give
// a reason; a read one must hold programs of one parameter count that fit in the bytes, each value
// the bits stored at its place and each name the stored bytes up to their terminator.

#include "FuzzCheck.h"

#include "host/FxBank.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using fuzzsupport::fuzzCheck;

namespace
{
constexpr size_t kNameOffset = 28; // of a program's name, from the start of its header

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vsthost::FxBank bank;
    std::string error = "left from before";
    if (!vsthost::parseFxBank(data, size, bank, error))
    {
        fuzzCheck(!error.empty(), "a refused bank gives a reason");
        return 0;
    }
    fuzzCheck(error.empty(), "a read bank gives no error");
    fuzzCheck(bank.version == 1 || bank.version == 2, "only versions 1 and 2 are read");
    fuzzCheck(!bank.programs.empty(), "a read bank holds a program");

    const size_t paramCount = bank.programs.front().values.size();
    const size_t programBytes = vsthost::kFxProgramHeaderBytes + 4 * paramCount;
    fuzzCheck(vsthost::kFxBankHeaderBytes + bank.programs.size() * programBytes <= size,
              "the programs fit in the bytes");
    for (size_t p = 0; p < bank.programs.size(); ++p)
    {
        const vsthost::FxProgram& program = bank.programs[p];
        const uint8_t* stored = data + vsthost::kFxBankHeaderBytes + p * programBytes;
        fuzzCheck(program.values.size() == paramCount, "every program has the same parameter count");
        const char* storedName = reinterpret_cast<const char*>(stored + kNameOffset);
        fuzzCheck(program.name.size() < vsthost::kFxProgramNameBytes &&
                      program.name.size() == strnlen(storedName, vsthost::kFxProgramNameBytes - 1) &&
                      std::memcmp(program.name.data(), storedName, program.name.size()) == 0,
                  "a name is the stored bytes up to their terminator, at most 27");
        for (size_t i = 0; i < paramCount; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, &program.values[i], sizeof bits);
            fuzzCheck(bits == bigEndian32(stored + vsthost::kFxProgramHeaderBytes + 4 * i),
                      "a value is the bits stored at its place");
        }
    }
    return 0;
}
