// The .fxb bank reader, and writing a bank into the built Mirn.so through the VST interface.

#include "host/FxBank.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using vsthost::FxBank;
using vsthost::parseFxBank;

namespace
{
using Bytes = std::vector<uint8_t>;
constexpr int32_t kMirnId = 0x56617A49; // 'VazI'

// The top byte goes first, whatever the machine's own byte order: kMirnId becomes 56 61 7A 49.
void put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void putMagic(Bytes& out, const char* magic)
{
    out.insert(out.end(), magic, magic + 4);
}

// A bank image as the standard layout has it; value(p, i) gives parameter i of program p.
Bytes makeBank(int programs, int params, int32_t fxId, int version,
               const std::function<float(int, int)>& value, const std::function<std::string(int)>& name)
{
    Bytes out;
    putMagic(out, "CcnK");
    // The size field stays 0 here and in each program, and the reading test still expects such a
    // bank to be accepted.
    put32(out, 0);
    putMagic(out, "FxBk");
    put32(out, uint32_t(version));
    put32(out, uint32_t(fxId));
    put32(out, 1);
    put32(out, uint32_t(programs));
    // The fields so far fill 28 bytes; the rest of the fixed-size header is zeroed so that the
    // first program starts at kFxBankHeaderBytes.
    out.resize(vsthost::kFxBankHeaderBytes, 0);
    for (int p = 0; p < programs; ++p)
    {
        putMagic(out, "CcnK");
        put32(out, 0);
        putMagic(out, "FxCk");
        put32(out, 1);
        put32(out, uint32_t(fxId));
        put32(out, 1);
        put32(out, uint32_t(params));
        char text[vsthost::kFxProgramNameBytes]{};
        // text starts zeroed and one byte is held back, so a name that is too long is cut and
        // still ends in a zero byte.
        std::strncpy(text, name(p).c_str(), sizeof text - 1);
        out.insert(out.end(), text, text + sizeof text);
        for (int i = 0; i < params; ++i)
        {
            const float v = value(p, i);
            uint32_t bits;
            // Copying the bits keeps the float exact, which is why the values read back can be
            // compared with EXPECT_EQ.
            std::memcpy(&bits, &v, sizeof bits);
            put32(out, bits);
        }
    }
    return out;
}

// The remainder lies in 0..100, so values stay within 0..1: program 1, parameter 2 gives (37 + 22)
// % 101 = 59, or 0.59. Neighbouring programs and parameters differ, so a value read from the wrong
// place shows.
float pattern(int p, int i)
{
    return static_cast<float>((p * 37 + i * 11) % 101) / 100.0f;
}

// With at least 33 characters the name is longer than the bank's field, so the tests cover the cut
// as well.
std::string programName(int p)
{
    return "Program number " + std::to_string(p) + " with a long name";
}

Bytes smallBank()
{
    return makeBank(2, 3, kMirnId, 1, pattern, programName);
}
} // namespace

TEST(FxBank, ReadsProgramsNamesAndValues)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        const Bytes bytes = makeBank(2, 3, kMirnId, version, pattern, programName);
        FxBank bank;
        std::string error;
        ASSERT_TRUE(parseFxBank(bytes.data(), bytes.size(), bank, error)) << error;
        EXPECT_EQ(bank.fxId, kMirnId);
        EXPECT_EQ(bank.version, version);
        ASSERT_EQ(bank.programs.size(), 2u);
        for (int p = 0; p < 2; ++p)
        {
            EXPECT_EQ(bank.programs[p].name, programName(p).substr(0, 27));
            ASSERT_EQ(bank.programs[p].values.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(bank.programs[p].values[i], pattern(p, i));
        }
    }
}

TEST(FxBank, RefusesMalformedBanks)
{
    const auto changed = [](size_t offset, const char* magic)
    {
        Bytes b = smallBank();
        std::memcpy(b.data() + offset, magic, 4);
        return b;
    };
    const auto truncated = [](size_t drop)
    {
        Bytes b = smallBank();
        b.resize(b.size() - drop);
        return b;
    };
    // The second program starts after the bank header and the first program, whose three floats
    // take 12 bytes. Within a program, bytes 16 to 19 hold the plug-in id and 24 to 27 the
    // parameter count, top byte first, so + 19 and + 27 reach the low bytes.
    const size_t program2 = vsthost::kFxBankHeaderBytes + vsthost::kFxProgramHeaderBytes + 3 * 4;
    Bytes countMismatch = smallBank();
    countMismatch[program2 + 27] = 4; // second program claims 4 parameters
    Bytes otherId = smallBank();
    otherId[program2 + 19] ^= 1;
    Bytes hugeCount = smallBank();
    // Byte 24 is the top byte of the bank's program count, which turns from 2 into 0x7F000002.
    hugeCount[24] = 0x7F;
    // errorPart ties each refusal to the fault that was built in, so a bank refused for another
    // reason fails its case. truncated(1) cuts into the last value, while truncated(13) takes all
    // 12 bytes of values and the last byte of the program header.
    const struct
    {
        const char* name;
        Bytes bytes;
        const char* errorPart;
    } cases[] = {
        {"empty", {}, "not a VST bank"},
        {"no CcnK", changed(0, "RIFF"), "not a VST bank"},
        {"a program file, not a bank", changed(8, "FxCk"), "FxBk"},
        {"an opaque chunk bank", changed(8, "FBCh"), "opaque chunk"},
        {"unknown version",
         []
         {
             Bytes b = smallBank();
             b[15] = 3;
             return b;
         }(),
         "version 3"},
        {"no programs",
         []
         {
             Bytes b = smallBank();
             b[27] = 0;
             return b;
         }(),
         "no programs"},
        {"more programs than the file holds", hugeCount, "do not fit"},
        {"the last program cut short", truncated(1), "cut short"},
        {"the last program's header cut short", truncated(13), "header of program 2"},
        {"a program without FxCk", changed(program2 + 8, "FxBk"), "no CcnK/FxCk"},
        {"programs of different sizes", countMismatch, "4 parameters"},
        {"a program of another plug-in", otherId, "another plug-in"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxBank bank;
        std::string error;
        EXPECT_FALSE(parseFxBank(c.bytes.data(), c.bytes.size(), bank, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST(FxBank, AppliedBankReachesEveryProgramOfThePlugin)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 512);
    const Bytes bytes = makeBank(32, 2500, kMirnId, 1, pattern, programName);
    FxBank bank;
    std::string error;
    ASSERT_TRUE(parseFxBank(bytes.data(), bytes.size(), bank, error)) << error;
    ASSERT_TRUE(vsthost::applyFxBank(*host, bank, error)) << error;
    EXPECT_EQ(host->dispatch(effGetProgram), 0);
    for (int p : {0, 1, 17, 31})
    {
        SCOPED_TRACE(p);
        char name[kVstMaxProgNameLen + 8]{};
        EXPECT_EQ(host->dispatch(effGetProgramNameIndexed, p, 0, name), 1);
        // The host's 23 characters, less the trailing blanks the plug-in drops from a program name.
        std::string expected = programName(p).substr(0, kVstMaxProgNameLen - 1);
        // For program 17 the cut leaves "Program number 17 with " and the last blank goes; for
        // program 0 it ends in "a" and nothing is dropped.
        expected.erase(expected.find_last_not_of(' ') + 1);
        EXPECT_EQ(std::string(name), expected);
        // getParameter takes no program number, so the program must be selected before its values
        // are read.
        vsthost::selectProgram(*host, p);
        for (int i : {0, 1, 999, 2499})
            EXPECT_FLOAT_EQ(host->getParameter(i), pattern(p, i)) << i;
    }
}

TEST(FxBank, RefusedBankChangesNothing)
{
    auto host = testing_support::loadPlugin();
    host->start(44100, 512);
    const float before = host->getParameter(5);
    // Each bank is well formed, so parseFxBank accepts it and the refusal has to come from
    // applyFxBank. In the last case the bad value sits in the third program, behind two good ones,
    // so writing programs while still checking could already have changed the plug-in.
    const struct
    {
        const char* name;
        Bytes bytes;
        const char* errorPart;
    } cases[] = {
        {"another plug-in's bank", makeBank(32, 2500, kMirnId + 1, 1, pattern, programName),
         "another plug-in"},
        {"too many programs", makeBank(33, 2500, kMirnId, 1, pattern, programName), "33 programs"},
        {"another parameter count", makeBank(2, 2499, kMirnId, 1, pattern, programName), "2499 parameters"},
        {"a value that is not a number",
         makeBank(
             3, 2500, kMirnId, 1, [](int p, int i) { return p == 2 && i == 7 ? NAN : 0.25f; }, programName),
         "not a number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxBank bank;
        std::string error;
        ASSERT_TRUE(parseFxBank(c.bytes.data(), c.bytes.size(), bank, error)) << error;
        EXPECT_FALSE(vsthost::applyFxBank(*host, bank, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(host->getParameter(5), before);
    }
}
