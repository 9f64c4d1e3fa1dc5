// The matrix's code table against the destination and source lists as the matrix documents them:
// the law of every destination in the voice and the global evaluation, its value without
// modulation, its amount text, the record field of every oscillator and filter code, and the kind
// of every source code.

#include "params/ModMatrixCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// One letter per destination code 0..93: n none, g gain or lin, s + semi, l + lin, e x exp,
// d x drive, G x gain.
const std::string kVoiceLaws = "ngseelellln" // 0-10
                               "gsldllellen" // 11-21 oscillator A
                               "gsldllellen" // 22-32 oscillator B
                               "gsldlle"     // 33-39 C
                               "gsldlle"     // 40-46 D
                               "gsldlle"     // 47-53 E
                               "gsldlle"     // 54-60 F
                               "lllllele"    // 61-68 filter A
                               "lllllele"    // 69-76 filter B
                               "eeee"
                               "eeee"
                               "GGGG"
                               "eee"
                               "le"; // 77-93

// Turns a letter of kVoiceLaws into its law. The default serves 'n' but also takes any unlisted
// letter, so a mistyped one reads as none.
ModLaw law(char c)
{
    switch (c)
    {
    case 'g':
        return ModLaw::gainOrLin;
    case 's':
        return ModLaw::plusSemi;
    case 'l':
        return ModLaw::plusLin;
    case 'e':
        return ModLaw::timesExp;
    case 'd':
        return ModLaw::timesDrive;
    case 'G':
        return ModLaw::timesGain;
    default:
        return ModLaw::none;
    }
}

// Gives a law a readable name for failure messages. The switch has no default, so a compiler can
// warn when a new law lacks a case; "?" is left for values outside the enumeration.
const char* lawName(ModLaw l)
{
    switch (l)
    {
    case ModLaw::none:
        return "none";
    case ModLaw::timesExp:
        return "x exp";
    case ModLaw::plusLin:
        return "+ lin";
    case ModLaw::plusSemi:
        return "+ semi";
    case ModLaw::timesDrive:
        return "x drive";
    case ModLaw::timesGain:
        return "x gain";
    case ModLaw::gainOrLin:
        return "gain or lin";
    }
    return "?";
}
} // namespace

TEST(ModMatrixTable, EveryDestinationHasItsVoiceLawAndValueWithoutModulation)
{
    // The loop indexes the string by code, so a letter lost or added in its pieces has to stop the
    // test here, before the remaining codes shift.
    ASSERT_EQ(kVoiceLaws.size(), 94u);
    for (int code = 0; code < 94; ++code)
    {
        SCOPED_TRACE(testing::Message()
                     << "destination " << code << " \"" << kModDestinationTexts[code] << "\"");
        const ModDestinationInfo info = modDestinationInfo(code);
        // Code 2, for example, has the letter 's': its law is plusSemi, and as an offset it rests
        // at zero.
        const ModLaw expected = law(kVoiceLaws[code]);
        // Laws are compared by name so that a failure prints text and not bare numbers.
        EXPECT_STREQ(lawName(info.voiceLaw), lawName(expected));
        // Factors rest at 1, the Free LFO amounts at their parameter, offsets and no-ops at 0.
        const ModRest rest =
            expected == ModLaw::timesGain ? ModRest::freeLfoAmount
            : expected == ModLaw::gainOrLin || expected == ModLaw::timesExp || expected == ModLaw::timesDrive
                ? ModRest::one
                : ModRest::zero;
        // The cast to int gives gtest a number to print for the enumeration.
        EXPECT_EQ(static_cast<int>(info.rest), static_cast<int>(rest));
    }
}

TEST(ModMatrixTable, OnlyTheSharedDestinationsHaveAGlobalLaw)
{
    for (int code = 0; code < 94; ++code)
    {
        SCOPED_TRACE(testing::Message() << "destination " << code);
        // None is the expected answer unless a range below says otherwise. Codes 77 to 80 and 92,
        // for instance, have a voice law but no global one.
        ModLaw expected = ModLaw::none;
        if ((code >= 81 && code <= 84) || (code >= 89 && code <= 91) || code == 93)
            expected = ModLaw::timesExp;
        // These four are the codes whose two laws differ: the voice multiplies by a gain, while
        // the global evaluation adds a linear offset. The other shared codes use timesExp in both.
        if (code >= 85 && code <= 88)
            expected = ModLaw::plusLin;
        EXPECT_STREQ(lawName(modDestinationInfo(code).globalLaw), lawName(expected));
    }
}

TEST(ModMatrixTable, CodesOutOfTheListHaveNoLaw)
{
    // 94 is the first code past the list and -1 the last before it. Both sides must give the same
    // neutral record and not read outside the table.
    for (int code : {-1, 94, 100, 200, 1000})
    {
        const ModDestinationInfo info = modDestinationInfo(code);
        EXPECT_EQ(info.voiceLaw, ModLaw::none) << code;
        EXPECT_EQ(info.globalLaw, ModLaw::none) << code;
        EXPECT_EQ(info.rest, ModRest::zero) << code;
        // Differs from code 0, which is in the list and has the amount text none.
        EXPECT_EQ(info.amountText, ModAmountText::bipolar) << code;
    }
}

TEST(ModMatrixTable, AmountTextsFollowTheHostsGrouping)
{
    // These are exactly the codes with the plusSemi voice law.
    const std::set<int> pitch = {2, 12, 23, 34, 41, 48, 55};
    // This set can't be derived from the law: codes 68 and 76 to 84 also use timesExp in the
    // voice, yet their amounts are shown as bipolar.
    const std::set<int> speed = {3, 4, 6, 17, 20, 28, 31, 39, 46, 53, 60, 66, 74, 89, 90, 91, 93};
    // These are exactly the codes with the timesDrive voice law.
    const std::set<int> shaper = {14, 25, 36, 43, 50, 57};
    for (int code = 0; code < 94; ++code)
    {
        // Bipolar is what remains for a code in none of the sets. The sets have no code in common,
        // so the order of the tests below does not matter.
        ModAmountText expected = ModAmountText::bipolar;
        if (code == 0)
            expected = ModAmountText::none;
        else if (pitch.count(code))
            expected = ModAmountText::pitch;
        else if (speed.count(code))
            expected = ModAmountText::speed;
        else if (shaper.count(code))
            expected = ModAmountText::shaper;
        EXPECT_EQ(static_cast<int>(modDestinationInfo(code).amountText), static_cast<int>(expected))
            << "destination " << code;
    }
}

TEST(ModMatrixTable, RecordFieldsMapOntoTheirCodesOneToOne)
{
    // Field rows of the oscillator records: codes of A, B, C, D, E, F (0 where there is none).
    const int fields[18][6] = {
        {11, 22, 33, 40, 47, 54}, // volume
        {12, 23, 34, 41, 48, 55}, // semitones
        {13, 24, 35, 42, 49, 56}, // fine
        {14, 25, 36, 43, 50, 57}, // wsDrive
        {15, 26, 37, 44, 51, 58}, // shape
        {16, 27, 38, 45, 52, 59}, // feedback
        {17, 28, 39, 46, 53, 60}, // envSpeed
        {18, 29},                 // pwm
        {19, 30},                 // symmetry
        {20, 31},                 // pwmSpeed
        {61, 69},                 // filterFreq
        {62, 70},                 // filterQ
        {63, 71},                 // filterDist
        {64, 72},                 // filterPan
        {65, 73},                 // filterVol
        {66, 74},                 // filterEnvSpeed
        {67, 75},                 // filterLfoAmt
        {68, 76},                 // filterLfoSpeed
    };
    // Collects the codes met so far, to show that no two fields share one. Seven rows with six
    // codes and eleven rows with two make 42 + 22 = 64, the same as the 66 codes from 11 to 76
    // less the two unused ones.
    std::set<int> seen;
    for (int f = 0; f < 18; ++f)
        for (int n = 0; n < 6; ++n)
        {
            // The function takes the oscillator first and the field second, while the table is
            // indexed the other way round. Rows with two codes are filled up with zeros, so C to F
            // must answer 0 there.
            EXPECT_EQ(modDestinationCode(n, f), fields[f][n]) << "oscillator " << n << " field " << f;
            // 0 means that the oscillator has no such field; it occurs many times and must stay
            // out of the set.
            if (fields[f][n] != 0)
            {
                // insert reports false in second when the code is already there, which names a
                // duplicate directly, where the size check below would show only that one exists.
                EXPECT_TRUE(seen.insert(fields[f][n]).second) << "code " << fields[f][n];
            }
        }
    // Every code 11..76 but the two "xxx" belongs to one field.
    EXPECT_EQ(seen.size(), static_cast<size_t>(76 - 11 + 1 - 2));
    // Each index is tried just outside its range, 0 to 5 for the oscillator and 0 to 17 for the
    // field, while the other stays valid.
    EXPECT_EQ(modDestinationCode(-1, 0), 0);
    EXPECT_EQ(modDestinationCode(6, 0), 0);
    EXPECT_EQ(modDestinationCode(0, 18), 0);
    EXPECT_EQ(modDestinationCode(0, -1), 0);
}

TEST(ModMatrixTable, NamedCodesMatchTheirTexts)
{
    // Ties each named constant to the text at its position. If an entry is put into or taken out
    // of the list, the constants behind it point at the wrong text and fail here.
    const struct
    {
        int code;
        const char* text;
    } destinations[] = {
        {kModDestGlobalVolume, "Global Volume"},
        {kModDestGlobalPitch, "Global Pitch"},
        {kModDestVolumeEnvSpeed, "Volume Env Speed"},
        {kModDestTremoloSpeed, "Tremelo Speed"},
        {kModDestTremoloAmt, "Tremelo Amt"},
        {kModDestVibratoSpeed, "Vibrato Speed"},
        {kModDestVibratoAmt, "Vibrato Amt"},
        {kModDestDryVolume, "Dry Volume"},
        {kModDestDryPan, "Dry Pan"},
        {kModDestPortTime, "Port Time"},
        {kModDestMultiEnvSpeedFirst, "Multi-Env A Speed"},
        {kModDestFreeLfoSpeedFirst, "Free A LFO Speed"},
        {kModDestFreeLfoAmtFirst, "Free A LFO Amt"},
        {kModDestStepSeqSpeedFirst, "Step Seq A Speed"},
        {kModDestGlobalFine, "Global Fine"},
        {kModDestSequencerSpeed, "Sequencer Speed"},
        {kModDestFilterFirst[0], "Filter A Freq"},
        {kModDestFilterFirst[1], "Filter B Freq"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    for (const auto& d : destinations)
        EXPECT_STREQ(kModDestinationTexts[d.code], d.text);
    const char* oscLetters = "ABCDEF";
    // Checks the first code of each oscillator's group, "Volume A" for n = 0 up to "Volume F" for
    // n = 5. The std::string is needed because adding a char to a literal would move the pointer.
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(std::string(kModDestinationTexts[kModDestOscFirst[n]]),
                  std::string("Volume ") + oscLetters[n]);

    // The same check for the sources. For the numbered families, such as M-Env and Step Seq, just
    // the first member has a constant here.
    const struct
    {
        int code;
        const char* text;
    } sources[] = {
        {kModSourceNone, "None"},
        {kModSourceMultiEnvFirst, "M-Env A"},
        {kModSourceFreeLfoFirst, "Free LFO A"},
        {kModSourceStepSeqFirst, "Step Seq A"},
        {kModSourceVelocity, "Velocity"},
        {kModSourceRelVelocity, "Rel. Velocity"},
        {kModSourceChannelPressure, "Ch. Aftertouch"},
        {kModSourcePolyPressure, "Poly Aftertouch"},
        {kModSourcePitchbend, "Pitchbend"},
        {kModSourceNote, "Note"},
        {kModSourceModWheel, "Mod Wheel"},
        {kModSourceBreath, "Breath"},
        {kModSourceFoot, "Foot"},
        {kModSourceExpression, "Expression"},
        {kModSourceCc16First, "CC16"},
        {kModSourceCc84First, "CC84"},
        {kModSourceSeqFree, "Seq Free"},
        {kModSourceArpFree, "Arp Free"},
    };
    for (const auto& s : sources)
        EXPECT_STREQ(kModSourceTexts[s.code], s.text);
}

TEST(ModMatrixTable, EverySourceCodeHasItsKind)
{
    // n none, m M-Env, f Free LFO, s Step Seq, v voice event, p performance; codes 0..36.
    const std::string kinds = "nmmmmffffsssvvpppvppppppppppppppppppp";
    // Guards the indexing below: 37 letters for the codes 0 to 36.
    ASSERT_EQ(kinds.size(), 37u);
    // The range starts below the list and runs well past it, so unnamed codes on both sides are
    // covered.
    for (int code = -5; code <= 200; ++code)
    {
        // The range is tested before the index is used, and 'u' marks a code outside the list.
        const char c = code >= 0 && code <= 36 ? kinds[static_cast<size_t>(code)] : 'u';
        // 'u' has no case in the switch, so unnamed stays. It is kept apart from none because the
        // two behave differently: code 0 scales a gain, while code 37 does not.
        ModSourceKind expected = ModSourceKind::unnamed;
        switch (c)
        {
        case 'n':
            expected = ModSourceKind::none;
            break;
        case 'm':
            expected = ModSourceKind::multiEnvelope;
            break;
        case 'f':
            expected = ModSourceKind::freeLfo;
            break;
        case 's':
            expected = ModSourceKind::stepSeq;
            break;
        case 'v':
            expected = ModSourceKind::voiceEvent;
            break;
        case 'p':
            expected = ModSourceKind::performance;
            break;
        }
        EXPECT_EQ(static_cast<int>(modSourceKind(code)), static_cast<int>(expected)) << "source " << code;
        // "gain or lin" gates only for "None" and the M-Envs.
        EXPECT_EQ(modSourceScalesGain(modSourceKind(code)), c == 'n' || c == 'm') << "source " << code;
    }
}
