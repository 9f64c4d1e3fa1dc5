// The multi-envelope text: exactly 54 finite numbers in the "C" locale, any white space between
// them; written back as "%f" lines.

#include "formats/MultiEnvelopeText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
std::string lines(int count, const std::string& value = "0.5", const std::string& end = "\n")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += value + end;
    return text;
}
} // namespace

TEST(MultiEnvelopeText, ExactlyFiftyFourFiniteNumbersParse)
{
    // After lines(53) a bad token is the 54th, so the count is right and only the token can cause
    // the refusal. The last case pads 216 bytes of good text with spaces to kMaxFileSize + 1, one
    // byte over the limit.
    const std::pair<std::string, bool> cases[] = {
        {lines(54), true},
        {lines(54, "0.5", "\r\n"), true},
        {lines(54, "+2.5e-1", " \t"), true},
        {lines(53), false},
        {lines(55), false},
        {"", false},
        {lines(53) + "nan\n", false},
        {lines(53) + "-inf\n", false},
        {lines(53) + "0x1p-2\n", false},
        {lines(53) + "0,5\n", false},
        {lines(53) + "0.5x\n", false},
        {lines(53) + "1e39\n", false}, // beyond a float
        {lines(53) + "+\n", false},
        {std::string(envtext::kMaxFileSize - lines(54).size() + 1, ' ') + lines(54), false},
    };
    for (const auto& [text, parses] : cases)
    {
        float values[envtext::kValueCount];
        for (float& v : values)
            v = -1.0f;
        EXPECT_EQ(envtext::parseText(text.data(), text.size(), values), parses)
            << text.substr(text.size() - 12);
        // The accepted texts start with 0.5 or 0.25, so values[0] is still -1 only if nothing was
        // stored there.
        EXPECT_EQ(values[0] != -1.0f, parses) << "values are written only for a text that parses";
    }
}

TEST(MultiEnvelopeText, ValuesAreWrittenWithSixDecimalsALine)
{
    float values[envtext::kValueCount] = {};
    // 1.5 / 15.99 is about 0.0938086 and rounds up to 0.093809; 0.0000004 is less than half of the
    // last decimal and becomes 0.000000.
    values[0] = 1.5f / 15.99f;
    values[1] = 1.0f;
    values[53] = 0.0000004f;
    char text[envtext::kMaxWrittenSize];
    const size_t length = envtext::writeText(values, text, sizeof text);
    ASSERT_EQ(length, 54u * 9u);
    EXPECT_EQ(std::string(text, 18), "0.093809\n1.000000\n");
    EXPECT_EQ(std::string(text + length - 9, 9), "0.000000\n");
    values[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(envtext::writeText(values, text, sizeof text), 0u);
    // Taking the NaN out leaves the size as the only reason to refuse: 100 bytes against the 486
    // needed.
    values[5] = 0;
    EXPECT_EQ(envtext::writeText(values, text, 100), 0u) << "too little room";
}
