/*
 * Checks the linked text of harmonic spectra: its exact layout, its agreement with the design code
 * that generates it, and the values of selected entries. Most tests fetch the text and run it
 * through parseAll, which also proves that the entries follow one another without gaps up to the
 * last byte. The remaining tests cover the number formatter and the validator, the latter with
 * copies of the linked text that are each damaged in one way.
 */
#include "formats/HarmonicSpectraText.h"
#include "platform/Resources.h"
#include "tools/spectra/HarmonicSpectraDesign.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The length is passed explicitly, so the copy does not depend on a zero after the text.
std::string linkedSpectraText()
{
    platform::ResourceView view;
    EXPECT_TRUE(platform::findResource("BANK", 10201, view));
    return std::string(reinterpret_cast<const char*>(view.data), view.size);
}

// Each call starts where the previous one ended. A return of 0 means failure, which cannot be
// confused with success because a parsed entry ends beyond position 0. After a failure the
// remaining entries keep their initial zeros, and the caller goes on with the failure recorded.
std::vector<spectratext::Entry> parseAll(const std::string& text)
{
    std::vector<spectratext::Entry> entries(spectratext::kEntries);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t pos = 0;
    for (auto& entry : entries)
    {
        pos = spectratext::parseEntry(bytes, text.size(), pos, entry);
        EXPECT_NE(pos, 0u);
        if (pos == 0)
            break;
    }
    EXPECT_EQ(pos, text.size());
    return entries;
}

// The result points into the vector passed in, so callers keep that vector in a local variable for
// as long as they use the entry.
const spectratext::Entry& byName(const std::vector<spectratext::Entry>& entries, const char* name)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& e) { return std::strcmp(e.name, name) == 0; });
    EXPECT_NE(found, entries.end()) << name;
    return *found;
}

float largest(const spectratext::Entry& e)
{
    return *std::max_element(std::begin(e.amplitude), std::end(e.amplitude));
}
} // namespace

TEST(HarmonicSpectraResource, HasTheLayoutSizeAndLineEnds)
{
    const std::string text = linkedSpectraText();
    // A harmonic line has 47 bytes: two blanks, two numbers of 22 characters and the LF. 71
    // entries of 64 such lines make 213568, and the names with their LFs add 676.
    ASSERT_EQ(text.size(), 214244u);
    EXPECT_TRUE(spectratext::isValidText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // 71 entries of one name line and 64 harmonic lines: 71 * 65 = 4615.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4615);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.substr(0, 58), "Harmonic 1\n 9.95455384254456E-0001 0.00000000000000E+0000\n");
}

TEST(HarmonicSpectraResource, IsWhatTheGeneratorWritesAndParsesBackToItsValues)
{
    const std::string text = linkedSpectraText();
    const auto design = spectradesign::designSpectra();
    ASSERT_EQ(design.size(), 71u);
    EXPECT_EQ(text, spectradesign::spectraText(design));

    const auto entries = parseAll(text);
    for (size_t i = 0; i < design.size(); ++i)
    {
        EXPECT_EQ(design[i].name, entries[i].name);
        EXPECT_GE(design[i].name.size(), 1u);
        // The longest names, such as Spectral 32, have exactly 11 characters.
        EXPECT_LE(design[i].name.size(), 11u);
        for (int k = 0; k < 64; ++k)
        {
            // The design is in double and the entries are in float, so the design value is
            // narrowed first. The digits written to the text must then bring back exactly that
            // float.
            ASSERT_EQ(entries[i].amplitude[k], static_cast<float>(design[i].amplitude[k]))
                << design[i].name << k;
            ASSERT_EQ(entries[i].phase[k], static_cast<float>(design[i].phase[k])) << design[i].name << k;
        }
    }
}

TEST(HarmonicSpectraResource, NamesAreInResourceOrder)
{
    const auto entries = parseAll(linkedSpectraText());
    const char* fixed[39] = {"Harmonic 1", "Harmonic 2", "Harmonic 3", "Harmonic 4", "Saw 1",   "Saw 2",
                             "Saw 3",      "Saw 4",      "Sqr 1",      "Sqr 2",      "Sqr 3",   "Sqr 4",
                             "Triangle 1", "Triangle 2", "Glass",      "Hollow",     "Octave",  "Overtone",
                             "Rezo 1",     "Rezo 2",     "Digix",      "Organ 1",    "Organ 2", "Organ 3",
                             "Church Org", "Whistle",    "Vocal A",    "Vocal E",    "Vocal O", "Vocal U",
                             "Vox 01",     "Vox 02",     "Vox 03",     "Vox 04",     "Vox 05",  "Vox 06",
                             "Vox 07",     "Vox 08",     "Vox 09"};
    for (int i = 0; i < 39; ++i)
        EXPECT_STREQ(entries[i].name, fixed[i]);
    // The numbered names follow the 39 fixed ones: n = 1 is entry 39 and n = 32 is entry 70, the
    // last.
    for (int n = 1; n <= 32; ++n)
        EXPECT_EQ(entries[38 + n].name, "Spectral " + std::to_string(n));
}

TEST(HarmonicSpectraResource, TellingEntries)
{
    const auto entries = parseAll(linkedSpectraText());
    // Harmonic n holds its first n harmonics at one common level and nothing above them. The
    // second entry has a lower level than the other three.
    for (int n = 1; n <= 4; ++n)
    {
        const auto& e = entries[n - 1];
        const float level = n == 2 ? 0.955036044120789f : 0.995455384254456f;
        for (int k = 1; k <= 64; ++k)
        {
            EXPECT_EQ(e.amplitude[k - 1], k <= n ? level : 0.0f) << e.name << " " << k;
            EXPECT_EQ(e.phase[k - 1], 0.0f);
        }
    }
    const auto& saw = byName(entries, "Saw 1");
    const auto& square = byName(entries, "Sqr 1");
    const auto& triangle = byName(entries, "Triangle 1");
    // The saw falls as 1/k while its phase rises in a straight line from 0.75 to 0.781, so
    // harmonic 33 lies near 0.7657. The square is the same saw with the even harmonics silenced.
    for (int k = 1; k <= 64; ++k)
    {
        EXPECT_FLOAT_EQ(saw.amplitude[k - 1], 1.0f / k);
        EXPECT_NEAR(saw.phase[k - 1], 0.75 + 0.031 * (k - 1) / 63.0, 1e-6);
        EXPECT_EQ(square.amplitude[k - 1], k % 2 ? saw.amplitude[k - 1] : 0.0f);
        // Even harmonics of the square are silent, so their phases are left unchecked.
        if (k % 2)
        {
            EXPECT_EQ(square.phase[k - 1], saw.phase[k - 1]);
        }
        // The condition covers both tests before the choice is made: only harmonics 1, 3, 5, 7 and
        // 9 sound, at 1, 1/9, 1/25, 1/49 and 1/81.
        EXPECT_FLOAT_EQ(triangle.amplitude[k - 1], k % 2 && k <= 9 ? 1.0f / (k * k) : 0.0f);
    }
    EXPECT_NEAR(saw.phase[63], 0.781, 1e-6);
    const float trianglePhases[5] = {0.999f, 0.998f, 0.996f, 0.995f, 0.993f};
    // Index 2 * i is harmonic 2 * i + 1, so the five phases belong to harmonics 1, 3, 5, 7 and 9.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(triangle.phase[2 * i], trianglePhases[i]);
}

TEST(HarmonicSpectraResource, RepeatsAndPeaks)
{
    const auto entries = parseAll(linkedSpectraText());
    // Two spectra are the same only if amplitudes and phases agree bit for bit.
    auto sameSpectrum = [&](const char* a, const char* b)
    {
        const auto& x = byName(entries, a);
        const auto& y = byName(entries, b);
        return std::memcmp(x.amplitude, y.amplitude, sizeof x.amplitude) == 0 &&
               std::memcmp(x.phase, y.phase, sizeof x.phase) == 0;
    };
    EXPECT_TRUE(sameSpectrum("Vox 07", "Vox 03"));
    EXPECT_TRUE(sameSpectrum("Spectral 21", "Overtone"));
    EXPECT_TRUE(sameSpectrum("Spectral 19", "Spectral 15"));
    const auto& s15 = byName(entries, "Spectral 15");
    const auto& t2 = byName(entries, "Triangle 2");
    // These two share their amplitudes and differ in phase, so the pair loop below counts them as
    // distinct.
    EXPECT_EQ(std::memcmp(s15.amplitude, t2.amplitude, sizeof s15.amplitude), 0);
    EXPECT_NE(std::memcmp(s15.phase, t2.phase, sizeof s15.phase), 0);

    // Every other spectrum is distinct, so no design came out as a copy by accident.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
        {
            const std::string a = entries[i].name, b = entries[j].name;
            // Since i is below j, a is the name that comes first in the resource, and each repeat
            // needs to be listed in one order only.
            const bool expectedRepeat = (a == "Overtone" && b == "Spectral 21") ||
                                        (a == "Vox 03" && b == "Vox 07") ||
                                        (a == "Spectral 15" && b == "Spectral 19");
            if (!expectedRepeat)
            {
                EXPECT_FALSE(sameSpectrum(a.c_str(), b.c_str())) << a << " = " << b;
            }
        }

    // A spectrum that is not in this list must peak at exactly 1.
    const std::pair<const char*, float> quieter[] = {{"Harmonic 1", 0.995455384254456f},
                                                     {"Harmonic 2", 0.955036044120789f},
                                                     {"Harmonic 3", 0.995455384254456f},
                                                     {"Harmonic 4", 0.995455384254456f},
                                                     {"Digix", 0.9277f},
                                                     {"Spectral 13", 0.35f},
                                                     {"Spectral 28", 0.66f}};
    for (const auto& e : entries)
    {
        float expected = 1.0f;
        for (const auto& [name, peak] : quieter)
            if (std::strcmp(e.name, name) == 0)
                expected = peak;
        EXPECT_EQ(largest(e), expected) << e.name;
    }
}

TEST(HarmonicSpectraText, NumberFormat)
{
    // 1e-301 is written as zero while 1e-200 keeps its exponent. The last case rounds up through
    // all its nines, so the carry has to reach the exponent: 1.0 with E+0000, not 10.0 with
    // E-0001.
    const std::pair<double, const char*> cases[] = {
        {0.995455384254456, "9.95455384254456E-0001"},
        {0.0, "0.00000000000000E+0000"},
        {1.0, "1.00000000000000E+0000"},
        {0.015625, "1.56250000000000E-0002"},
        {0.0001, "1.00000000000000E-0004"},
        {1e-301, "0.00000000000000E+0000"},
        {1e-200, "1.00000000000000E-0200"},
        {0.9999999999999999, "1.00000000000000E+0000"},
    };
    for (const auto& [value, expected] : cases)
    {
        char text[spectratext::kNumberLength + 1];
        spectratext::formatNumber(value, text);
        EXPECT_STREQ(text, expected) << value;
    }
}

TEST(HarmonicSpectraText, RejectsTextsOffTheLayout)
{
    const std::string good = linkedSpectraText();
    // Offset of the first harmonic line. Within it the amplitude takes positions 1 to 22, with its
    // E at 17 and the exponent's sign at 18; the phase takes 24 to 45 and the LF is at 46.
    const size_t secondLine = good.find('\n') + 1;
    struct Case
    {
        const char* what;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte short", good.substr(0, good.size() - 1)});
    cases.push_back({"one byte more", good + "\n"});
    cases.push_back({"empty", ""});
    {
        std::string t = good;
        t[secondLine + 45] = '\r'; // a CR where the last digit was, length kept
        cases.push_back({"CR in a line", t});
    }
    {
        std::string t = good;
        // Turning E-0001 into E+0001 leaves the layout intact and makes the value about 99.5, so
        // the refusal has to come from the range.
        t[secondLine + 18] = '+'; // amplitude 9.95
        cases.push_back({"amplitude above 1", t});
    }
    {
        std::string t = good;
        t[secondLine + 5] = 'x';
        cases.push_back({"letter in a number", t});
    }
    {
        std::string t = good;
        t[secondLine + 17] = 'e';
        cases.push_back({"lower-case exponent", t});
    }
    {
        std::string t = good;
        t[0] = ' ';
        cases.push_back({"name with a leading blank", t});
    }
    {
        // Same size, but a name line moved: "Harmonic 1" becomes "Harmonic 1 " and the first
        // harmonic line loses its trailing digit.
        std::string t = good.substr(0, 10) + " " + good.substr(10);
        // The inserted blank moved everything behind it by one, hence the extra 1. Dropping one
        // digit restores the total size, so a check of the size alone would not notice.
        t.erase(secondLine + 1 + 45, 1);
        cases.push_back({"shifted line", t});
    }
    {
        std::string t = good;
        t.back() = '0';
        cases.push_back({"no LF at the end", t});
    }
    for (const auto& c : cases)
        EXPECT_FALSE(spectratext::isValidText(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()))
            << c.what;
    // The size is the valid one, so it is the null pointer that must be refused.
    EXPECT_FALSE(spectratext::isValidText(nullptr, 214244));
}
