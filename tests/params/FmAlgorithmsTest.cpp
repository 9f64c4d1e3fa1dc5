/*
 * Checks the FM routing table for inner consistency and against chosen rows. Three tests walk all
 * algorithms and hold the fields of a row to one another: fmInputs, a mask with bit i for
 * oscillator i, settles what the carriers and modulated flags must be. The others compare sample
 * rows with their names and check the answers for codes and oscillator indexes out of range. The
 * tests share no state.
 */
#include "params/FmAlgorithms.h"

#include "params/OptionLists.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Turns flags into text so that a mismatch prints readably: {1, 0, 1, 0, 0, 0} gives "AC".
std::string letters(const uint8_t flags[kOscCount])
{
    std::string text;
    for (int i = 0; i < kOscCount; ++i)
        if (flags[i])
            text += static_cast<char>('A' + i);
    return text;
}
} // namespace

TEST(FmAlgorithms, EveryModulatorPrecedesTheOscillatorItFeeds)
{
    // Entry i has the bits below i set, so E (index 4) may take 0x0F, which is A to D. Its own bit
    // is missing too, which rules out self-feeding and loops.
    const unsigned earlier[kOscCount] = {0x00, 0x01, 0x03,
                                            0x07, 0x0F, 0x1F}; // the oscillators before each
    for (int a = 0; a < kFmAlgorithmCount; ++a)
    {
        const FmAlgorithmRouting& r = fmAlgorithmRouting(a);
        for (int i = 0; i < kOscCount; ++i)
            EXPECT_EQ(r.fmInputs[i] & ~earlier[i], 0u) << kFmAlgorithmTexts[a] << " oscillator " << i;
    }
}

TEST(FmAlgorithms, TheHeardOscillatorsAreThoseThatFeedNoOther)
{
    for (int a = 0; a < kFmAlgorithmCount; ++a)
    {
        const FmAlgorithmRouting& r = fmAlgorithmRouting(a);
        // Collects the oscillators used as modulators anywhere in the row. For "#5 AB C-E D-F"
        // this is 0x04 | 0x08 = 0x0C, so C and D must be silent and A, B, E and F heard.
        unsigned feeders = 0;
        for (int i = 0; i < kOscCount; ++i)
            feeders |= r.fmInputs[i];
        for (int i = 0; i < kOscCount; ++i)
            EXPECT_EQ(r.carriers[i], ((feeders >> i) & 1u) ? 0 : 1)
                << kFmAlgorithmTexts[a] << " oscillator " << i;
    }
}

TEST(FmAlgorithms, EveryOscillatorWithAnInputIsModulatedAndOnlyTwoRowsFlagMore)
{
    for (int a = 0; a < kFmAlgorithmCount; ++a)
    {
        const FmAlgorithmRouting& r = fmAlgorithmRouting(a);
        for (int i = 0; i < kOscCount; ++i)
        {
            // "#7 AB C-D-E F" and "#15 A-B C-D-E F" flag F although it takes no FM input.
            const bool flaggedWithoutInput = (a == 6 || a == 14) && i == 5;
            EXPECT_EQ(r.modulated[i], (r.fmInputs[i] != 0 || flaggedWithoutInput) ? 1 : 0)
                << kFmAlgorithmTexts[a] << " oscillator " << i;
        }
    }
}

TEST(FmAlgorithms, RowsReadAsTheirNames)
{
    struct Case
    {
        // Counted from 0, so it is one less than the number in the name.
        int algorithm;
        const char* heard;
        const char* modulated;
        // For example 0x0E is B, C and D together, and 0x1F is A to E.
        uint8_t inputOfE, inputOfF; // masks, A = 1
    };
    const Case cases[] = {
        {0, "ABCDEF", "", 0, 0},        {4, "ABEF", "EF", 0x04, 0x08}, // "#5 AB C-E D-F"
        {12, "BEF", "BEF", 0x04, 0x08}, // "#13 A-B C-E D-F": C and D only modulate
        {16, "F", "F", 0, 0x1F},        // "#17 (ABCDE)-F"
        {25, "F", "BCDEF", 0x08, 0x10}, // "#26 A-B-C-D-E-F"
        {29, "AEF", "E", 0x0E, 0},      // "#30 A (BCD)-E-F": F runs unmodulated
        {31, "AF", "CDEF", 0x08, 0x10}, // "#32 A B-C-D-E-F"
    };
    for (const Case& c : cases)
    {
        const FmAlgorithmRouting& r = fmAlgorithmRouting(c.algorithm);
        EXPECT_EQ(letters(r.carriers), c.heard) << kFmAlgorithmTexts[c.algorithm];
        EXPECT_EQ(letters(r.modulated), c.modulated) << kFmAlgorithmTexts[c.algorithm];
        EXPECT_EQ(r.fmInputs[4], c.inputOfE) << kFmAlgorithmTexts[c.algorithm];
        EXPECT_EQ(r.fmInputs[5], c.inputOfF) << kFmAlgorithmTexts[c.algorithm];
        for (int i = 0; i < kOscCount; ++i)
            EXPECT_EQ(fmCarrier(c.algorithm, i), r.carriers[i]);
    }
}

TEST(FmAlgorithms, CodesOutsideTheTablePlayOscillatorAAlone)
{
    // 32 is the first code past the table; the negative codes check that the lower bound is tested
    // as well.
    for (int32_t code : {32, 40, 99, 1000, -1, -100000})
    {
        const FmAlgorithmRouting& r = fmAlgorithmRouting(code);
        EXPECT_EQ(letters(r.carriers), "A") << code;
        EXPECT_EQ(letters(r.modulated), "") << code;
        for (int i = 0; i < kOscCount; ++i)
            EXPECT_EQ(r.fmInputs[i], 0) << code;
    }
    // Algorithm 0 has all six oscillators heard, so a 0 here can come from nothing but the index
    // check.
    EXPECT_EQ(fmCarrier(0, -1), 0);
    EXPECT_EQ(fmCarrier(0, kOscCount), 0);
}
