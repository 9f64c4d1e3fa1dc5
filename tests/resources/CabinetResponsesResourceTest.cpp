// The checked-in cabinet responses of the Amp Sim against their generator, and against the shape
// each model's response is designed to: its given opening, its largest magnitude and where it lies.

#include "effects/CabinetResponses.h"
#include "tools/cabinets/CabinetDesign.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

TEST(CabinetResponses, TheCheckedInTableIsTheGeneratorsOutput)
{
    const auto designed = cabinetdesign::designResponses();
    for (int m = 0; m < kCabinetModels; ++m)
        for (int k = 0; k < kCabinetTaps; ++k)
            EXPECT_EQ(cabinetResponseGrid[m][k], designed[m][k]) << "model " << m + 1 << " tap " << k;
    std::ifstream in(MIRN_SOURCE_DIR "/effects/CabinetResponses.cpp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), cabinetdesign::responsesSource(designed));
}

TEST(CabinetResponses, EachModelKeepsItsOpeningAndPeak)
{
    const struct
    {
        const char* name;
        int first[4]; // taps 0..3
        int tap15;
        int peak; // the largest magnitude, signed
        int peakTaps[2];
    } cases[] = {
        {"4x10", {128, -128, 127, -1668}, -1408, 9638, {11, 11}},
        {"4x12", {-128, -128, -129, -129}, -3454, -9128, {17, 17}},
        {"Bass", {-129, -129, 384, 641}, 8346, 9892, {16, 16}},
        {"Combo", {3, 3, 86, 86}, -1892, 4825, {26, 27}},
        {"Radio", {1354, 3268, 4926, 5932}, -1024, -7886, {11, 11}},
    };
    for (int m = 0; m < kCabinetModels; ++m)
    {
        const auto& c = cases[m];
        const int16_t* h = cabinetResponseGrid[m];
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(h[k], c.first[k]) << c.name;
        EXPECT_EQ(h[15], c.tap15) << c.name;
        for (int k = 0; k < kCabinetTaps; ++k)
        {
            const bool atPeak = k >= c.peakTaps[0] && k <= c.peakTaps[1];
            if (atPeak)
                EXPECT_EQ(h[k], c.peak) << c.name << " tap " << k;
            else
                EXPECT_LT(std::abs(h[k]), std::abs(c.peak)) << c.name << " tap " << k;
        }
    }
    // "4x10": a second, negative lobe at taps 45-51 down to -7840 at tap 49.
    const int16_t* fourTen = cabinetResponseGrid[0];
    for (int k = 45; k <= 51; ++k)
        EXPECT_LT(fourTen[k], -500) << k;
    EXPECT_EQ(fourTen[49], -7840);
    for (int k = 45; k <= 51; ++k)
        EXPECT_GE(fourTen[k], -7840);
    // "4x12": a small negative offset before the onset at tap 14.
    for (int k = 0; k < 14; ++k)
        EXPECT_LT(cabinetResponseGrid[1][k], 0) << k;
    // "Combo": every value twice in a row.
    for (int j = 0; j < kCabinetTaps / 2; ++j)
        EXPECT_EQ(cabinetResponseGrid[3][2 * j], cabinetResponseGrid[3][2 * j + 1]) << j;
    // "Radio": nothing after the 16 given taps; "Bass" rings on to the last tap.
    for (int k = 16; k < kCabinetTaps; ++k)
        EXPECT_EQ(cabinetResponseGrid[4][k], 0) << k;
    EXPECT_NE(cabinetResponseGrid[2][63], 0);
}
