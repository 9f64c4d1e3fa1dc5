// The controller set-up text: exactly 148 finite numbers in, "%f" lines out, whatever the locale.

#include "formats/ControllerSetupText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string lines(const std::vector<std::string>& values, const char* end = "\n")
{
    std::string text;
    for (const std::string& v : values)
        text += v + end;
    return text;
}

// The entries are i / 148 with six decimals and no line ending: "0.000000", "0.006757" and so on
// up to "0.993243". lines() adds the separators, so a case can change the count, one value or the
// separator on its own.
std::vector<std::string> valid()
{
    std::vector<std::string> v;
    for (int i = 0; i < setuptext::kValueCount; ++i)
    {
        char line[32];
        std::snprintf(line, sizeof line, "%f", i / 148.0f);
        v.push_back(line);
    }
    return v;
}
} // namespace

TEST(ControllerSetupText, WrittenValuesAreTheFormattedLinesAndReadBack)
{
    float in[setuptext::kValueCount], out[setuptext::kValueCount];
    // 7 and 148 share no factor, so i * 7 % 148 gives every index a different remainder, and a
    // value read back into the wrong slot shows up. Index 1 gives 7.5 / 3000 * 20 = 0.05, index 21
    // gives 147.5 / 3000 = 0.049167.
    for (int i = 0; i < setuptext::kValueCount; ++i)
        in[i] = (static_cast<float>(i * 7 % 148) + 0.5f) / 3000.0f * (i < 20 ? 20.0f : 1.0f);
    char text[setuptext::kMaxWrittenSize];
    const size_t length = setuptext::writeText(in, text, sizeof text);
    ASSERT_GT(length, 0u);
    // Exactly the "%f\n" lines (in the C locale the tests run in), nothing else.
    std::string expected;
    for (float v : in)
    {
        char line[32];
        std::snprintf(line, sizeof line, "%f\n", v);
        expected += line;
    }
    EXPECT_EQ(std::string(text, length), expected);
    ASSERT_TRUE(setuptext::parseText(text, length, out));
    // Rounding to six decimals moves a value by up to 5e-7; the small extra allows for the
    // conversion back to float.
    for (int i = 0; i < setuptext::kValueCount; ++i)
        EXPECT_NEAR(out[i], in[i], 5.1e-7f) << i;
}

TEST(ControllerSetupText, OnlyTheWholeLayoutOfFiniteNumbersIsAccepted)
{
    std::vector<std::string> few = valid();
    few.resize(147);
    std::vector<std::string> many = valid();
    many.push_back("0.5");
    // Swapping one entry keeps the count at 148, so the value alone decides the result. With index
    // 20, twenty good numbers come first: a parser that stored values as it went would already
    // have overwritten values[0].
    const auto with = [](size_t index, const std::string& value)
    {
        std::vector<std::string> v = valid();
        v[index] = value;
        return lines(v);
    };
    const std::string layout = lines(valid());
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    // 1e60 fits a double but not a float. The NUL case needs the explicit length 4 to keep its
    // last byte, and the spaces in the last case fill kMaxFileSize by themselves.
    const Case cases[] = {
        {"the layout", layout, true},
        {"CR LF lines", lines(valid(), "\r\n"), true},
        {"no final line feed", layout.substr(0, layout.size() - 1), true},
        {"spaces and tabs between", lines(valid(), " \t "), true},
        {"a signed value", with(3, "-0.25"), true},
        {"a plus sign", with(3, "+0.25"), true},
        {"an exponent", with(3, "1e-3"), true},
        {"147 values", lines(few), false},
        {"149 values", lines(many), false},
        {"nan", with(20, "nan"), false},
        {"inf", with(20, "-inf"), false},
        {"beyond float", with(20, "1e60"), false},
        {"hexadecimal", with(20, "0x1p-2"), false},
        {"a decimal comma", with(0, "0,5"), false},
        {"trailing letters", with(0, "0.5x"), false},
        {"two signs", with(0, "+-0.5"), false},
        {"a lone sign", with(0, "+"), false},
        {"a NUL inside", with(0, std::string("0.5\0", 4)), false},
        {"empty", "", false},
        {"too long", layout + std::string(setuptext::kMaxFileSize, ' '), false},
    };
    for (const Case& c : cases)
    {
        float values[setuptext::kValueCount];
        for (float& v : values)
            v = -9;
        EXPECT_EQ(setuptext::parseText(c.text.data(), c.text.size(), values), c.accepted) << c.what;
        if (!c.accepted)
        {
            EXPECT_EQ(values[0], -9.0f) << c.what << ": nothing written on failure";
        }
    }
}

TEST(ControllerSetupText, WritingRefusesASmallBufferAndNonFiniteValues)
{
    float values[setuptext::kValueCount] = {};
    char text[setuptext::kMaxWrittenSize];
    EXPECT_EQ(setuptext::writeText(values, text, 100), 0u);
    // A zero takes 9 bytes, "0.000000" and the line feed, so 148 of them take 1332. That exact
    // size must do, without room for a terminator, and 1331 must not.
    EXPECT_EQ(setuptext::writeText(values, text, 148 * 9), 148u * 9);
    EXPECT_EQ(setuptext::writeText(values, text, 148 * 9 - 1), 0u);
    values[5] = std::nanf("");
    EXPECT_EQ(setuptext::writeText(values, text, sizeof text), 0u);
}
