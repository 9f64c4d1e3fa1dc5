/*
 * Checks the option tables and the arithmetic that turns a float parameter into a list entry. A
 * value is multiplied by its list's factor and cut to an integer code, which is then limited to
 * the list's last entry; the tests run that path in both directions with values built by
 * selectorValue. The rest pins individual table entries, the relations between tables that share
 * an index, and the menu orders that must be permutations. The tests share no mutable state, so
 * they can run in any order.
 */
#include "params/OptionLists.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

// Choice i as the editor writes it: (i + 0.5) / (N - 0.01) for the scale N of the parameter.
static float selectorValue(int i, float scaleMinus001)
{
    // The added half puts the value in the middle of the code's interval, so float rounding cannot
    // tip it into a neighbour. Choice 13 with factor 199.99 gives 13.5 / 199.99, and multiplying
    // back gives about 13.5, which is cut to 13.
    return (i + 0.5f) / scaleMinus001;
}

TEST(OptionLists, IndexHelperNeverLeavesTheList)
{
    struct Case
    {
        float v, factor;
        // The code is the scaled value before the list length is applied, the index is the code
        // after it. For 1.0 x 99.99 the code is 99, but 32 entries limit the index to 31.
        int count, code, index;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and negative values must give 0, and huge or infinite ones stop at 2^30 = 1073741824,
    // because converting such floats straight to int is undefined in C++.
    const Case cases[] = {
        {1.0f, 99.99f, 32, 99, 31},    // FM algorithm: codes up to 99 for 32 entries
        {1.0f, 199.99f, 86, 199, 85},  // wave codes up to 199
        {1.0f, 9.99f, 7, 9, 6},        // oscillator destination
        {1.0f, 9.99f, 4, 9, 3},        // filter destination
        {1.0f, 19.99f, 14, 19, 13},    // filter type
        {1.0f, 19.99f, 10, 19, 9},     // arpeggiator mode
        {1.0f, 200.0f, 101, 200, 100}, // matrix codes up to 200 for rows of 101
        {0.0f, 30.99f, 31, 0, 0},
        {0.999f, 30.99f, 31, 30, 30},
        {-0.5f, 30.99f, 31, 0, 0},
        {nan, 30.99f, 31, 0, 0},
        {std::numeric_limits<float>::infinity(), 30.99f, 31, 1073741824, 30},
        {1e30f, 4.01f, 5, 1073741824, 4},
    };
    for (const Case& c : cases)
    {
        // Both checks below fail on the same source lines for every case, so the trace names the
        // inputs that failed.
        SCOPED_TRACE(testing::Message() << "v " << c.v << " x " << c.factor);
        EXPECT_EQ(selectorCode(c.v, c.factor), c.code);
        EXPECT_EQ(optionIndex(c.v, c.factor, c.count), c.index);
    }
}

TEST(OptionLists, SelectorValuesReadBackAsTheirChoice)
{
    // Every list's entries, written as the editor writes them, read back as the same entry.
    struct ListRule
    {
        OptionList list;
        float factor;
    };
    const ListRule rules[] = {
        {makeOptionList(kSyncDivisionTexts), kSyncDivisionFactor},
        {makeOptionList(kNoteValueTexts), kNoteValueFactor},
        {makeOptionList(kTempoRatioTexts), kTempoRatioFactor},
        {makeOptionList(kFxTypeTexts), kFxTypeFactor},
        {makeOptionList(kModSourceTexts), kModCodeFactor},
        {makeOptionList(kModDestinationTexts), kModCodeFactor},
        {makeOptionList(kFmAlgorithmTexts), kFmAlgorithmFactor},
        {makeOptionList(kFilterTypeTexts), kFilterTypeFactor},
        {makeOptionList(kArpModeTexts), kArpModeFactor},
        {makeOptionList(kStepNumberTexts), kStepNumberFactor},
        {makeOptionList(kPortModeTexts), kPortModeFactor},
        {makeOptionList(kResetModeTexts), kThreeChoiceFactor},
    };
    // The comparison is by text, so entries with equal texts, such as the two "xxx" destinations,
    // are not told apart here.
    for (const ListRule& r : rules)
        for (int i = 0; i < r.list.count; ++i)
            ASSERT_STREQ(r.list.pick(selectorValue(i, r.factor), r.factor), r.list.texts[i])
                << r.list.texts[i];
}

TEST(OptionLists, SyncDivisionsAndTheirReversal)
{
    EXPECT_STREQ(kSyncDivisionTexts[0], "Off");
    EXPECT_STREQ(kReversedSyncDivisionTexts[0], "Off");
    EXPECT_EQ(syncLengthTable[0], 0.0f);
    EXPECT_EQ(lfoPeriodTable[0], 0.0f);
    EXPECT_STREQ(kSyncDivisionTexts[30], "16/1*");
    EXPECT_EQ(syncLengthTable[30], 18.0f); // not 24
    EXPECT_STREQ(kReversedSyncDivisionTexts[1], "16/1*");
    EXPECT_EQ(lfoPeriodTable[1], 18.0f);
    EXPECT_EQ(lfoPeriodTable[30], 1.0f / 48);
    // Comparing addresses shows that each pair of names refers to one table. The plain name
    // syncDivisionLengths is the reversed order, and the forward order has its own name.
    EXPECT_EQ(&syncDivisionLengths[0], &lfoPeriodTable[0]);
    EXPECT_EQ(&forwardSyncDivisionLengths[0], &syncLengthTable[0]);
    // Entry 0 is "Off" in both orders and stays in place; only entries 1 to 30 are mirrored, so 1
    // pairs with 30 and 2 with 29.
    for (int i = 1; i < kSyncDivisionCount; ++i)
    {
        EXPECT_STREQ(kReversedSyncDivisionTexts[i], kSyncDivisionTexts[31 - i]);
        EXPECT_EQ(lfoPeriodTable[i], syncLengthTable[31 - i]);
    }
    // The divisions come as triplet, straight, dotted: 2/3, 1 and 3/2 of the straight length.
    for (int k = 0; k < 10; ++k)
    {
        const float straight = syncLengthTable[3 * k + 2];
        // The straight lengths double from 1/32 at k = 0 through 1 at k = 5 to 16 at k = 9.
        EXPECT_FLOAT_EQ(straight, std::ldexp(1.0f, k - 5)) << k;
        EXPECT_FLOAT_EQ(syncLengthTable[3 * k + 1], straight * 2 / 3) << k;
        // The last dotted entry, 3 * 9 + 3 = 30, holds 18 instead of 16 * 1.5 and so falls outside
        // the rule.
        if (k < 9)
        {
            EXPECT_FLOAT_EQ(syncLengthTable[3 * k + 3], straight * 1.5f) << k;
        }
    }
    // The note values are the sync divisions from 1/32T to 1/2*.
    for (int i = 0; i < kNoteValueCount; ++i)
    {
        // The note values have no "Off" entry, hence the shift by one.
        EXPECT_STREQ(kNoteValueTexts[i], kSyncDivisionTexts[i + 1]);
        EXPECT_EQ(noteValueLengths[i], syncLengthTable[i + 1]);
    }
}

TEST(OptionLists, WaveMenuCodes)
{
    EXPECT_EQ(waveCodeTable[13], kWhiteNoiseWaveCode);
    EXPECT_STREQ(kWaveNameTexts[13], "White Noise");
    EXPECT_EQ(waveCodeTable[14], kPinkNoiseWaveCode);
    EXPECT_STREQ(kWaveNameTexts[14], "Pink Noise");
    EXPECT_EQ(waveCodeTable[15], 14);
    EXPECT_EQ(waveCodeTable[85], 84);
    // Every slot 0-84 and 99 appears exactly once.
    std::vector<int> codes(std::begin(waveCodeTable), std::end(waveCodeTable));
    // After sorting, position c can hold code c only if no code is missing or doubled.
    std::sort(codes.begin(), codes.end());
    for (int c = 0; c <= 84; ++c)
        EXPECT_EQ(codes[c], c);
    EXPECT_EQ(codes[85], 99);
    EXPECT_EQ(waveMenuEntryForCode(7), 13);
    EXPECT_EQ(waveMenuEntryForCode(99), 14);
    // A code without a menu entry gives -1, so a caller must test the result before using it as an
    // index.
    EXPECT_EQ(waveMenuEntryForCode(90), -1);
    // The parameter holds (code + 0.5) / 199.99 and reads back as the code.
    for (int m = 0; m < kWaveMenuCount; ++m)
        EXPECT_EQ(selectorCode(selectorValue(waveCodeTable[m], kWaveCodeFactor), kWaveCodeFactor),
                  waveCodeTable[m]);
}

TEST(OptionLists, FilterTypeMenuOrder)
{
    EXPECT_STREQ(kFilterTypeTexts[filterTypeMenuOrder[0]], "Bypass");
    EXPECT_STREQ(kFilterTypeTexts[filterTypeMenuOrder[1]], "6dB LP");
    EXPECT_STREQ(kFilterTypeTexts[filterTypeMenuOrder[2]], "6dB HP");
    EXPECT_STREQ(kFilterTypeTexts[filterTypeMenuOrder[3]], "12dB LP");
    EXPECT_STREQ(kFilterTypeTexts[filterTypeMenuOrder[13]], "Vox");
    std::vector<int> order(std::begin(filterTypeMenuOrder), std::end(filterTypeMenuOrder));
    std::sort(order.begin(), order.end());
    // The menu order must be a permutation: a doubled type would push another one out of the menu.
    for (int i = 0; i < kFilterTypeCount; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(OptionLists, TelltaleTexts)
{
    EXPECT_STREQ(kModDestinationTexts[21], "xxx");
    EXPECT_STREQ(kModDestinationTexts[32], "xxx");
    EXPECT_EQ(std::string(kModDestinationTexts[15]), "Shape A ");
    EXPECT_STREQ(kModDestinationTexts[4], "Tremelo Speed");
    EXPECT_STREQ(kModDestinationTexts[93], "Sequencer Speed");
    EXPECT_STREQ(kModSourceTexts[36], "Arp Free");
    EXPECT_STREQ(kFmAlgorithmTexts[31], "#32 A B-C-D-E-F");
    for (int k = 0; k < kStepNumberCount; ++k)
        EXPECT_EQ(std::string(kStepNumberTexts[k]), std::to_string(k + 1));
    // Bend Up never reaches "4 Octaves"; Bend Down's k - 1 reaches at most entry 14 too.
    EXPECT_STREQ(makeOptionList(kBendStepTexts).pick(1.0f, kBendUpFactor), "3 Octaves");
    // At 1.0 the code is 15, and the subtraction brings it to 14.
    EXPECT_EQ(selectorCode(1.0f, kBendDownFactor) - 1, 14);
    // The amounts are in octaves, so seven semitones are 7/12.
    EXPECT_FLOAT_EQ(bendStepAmounts[12], 1.0f);
    EXPECT_FLOAT_EQ(bendStepAmounts[7], 7.0f / 12);
    EXPECT_EQ(tempoRatioFactors[4], 1.0f);
    EXPECT_STREQ(kTempoRatioTexts[4], "1");
    EXPECT_EQ(fxTypeFromValue(1.0f), 16);
    EXPECT_EQ(fxTypeFromValue(0.0f), 0);
    EXPECT_STREQ(kFxTypeTexts[fxTypeFromValue(1.0f)], "Waveshaper");
    EXPECT_EQ(oscRatioTable[0], 0.5f);
    EXPECT_EQ(oscRatioTable[63], 25.95f);
    EXPECT_TRUE(std::is_sorted(std::begin(oscRatioTable), std::end(oscRatioTable)));
    // The bases and the headings are parallel tables: index 9 must mean the speed in both.
    EXPECT_EQ(lfoParameterBases[9], 260);
    EXPECT_STREQ(kLfoHeadingTexts[9], "Speed");
}

TEST(OptionLists, VoiceCountCoversOneToSixteen)
{
    EXPECT_EQ(voiceCountFromValue(0.0f), 1);
    EXPECT_EQ(voiceCountFromValue(1.0f), 16);
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(voiceCountFromValue(selectorValue(n - 1, kVoiceCountFactor)), n);
    // A step of 1/1024 is exact in binary, so the sum reaches 1.0 without drift and the upper end
    // is tested too.
    for (float v = 0; v <= 1.0f; v += 1.0f / 1024)
    {
        const int n = voiceCountFromValue(v);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 16);
    }
}
