// The oscillator levels and bus level sums that the envelope update leaves for the voice renderer.

#include "engine/Envelopes.h"
#include "tests/engine/EnvelopeRig.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace envtest;

namespace
{
// One row of inputs, applied alike to all six oscillators. It holds no expected result:
// expectedLevel() computes that from the row, so a new case needs inputs only. The table fills the
// fields by position, so reordering or inserting a field silently shifts the values in the rows.
struct LevelCase
{
    const char* name;
    float volume;      // smoothed "Osc Volume"
    float volumeRange; // "Osc. Vol Knob": 0.5 and up -60..+10 dB, else -30..+10 dB
    float volumeDestination;
    float globalVolume;
    float tremoloAmount;
    float tremoloOut;
    float envelopeAmount;
    float velocityDepth;
    float velocityCurveValue;
    bool invert;
    float oversampleGain;
};

// A volume of 0.75 in the narrow range gives 40 * 0.75 - 30 = 0 dB, a gain of 1, so most rows
// start there and the one factor they vary shows up directly in the level.
const LevelCase kLevelCases[] = {
    {"ZeroDbIsUnity", 0.75f, 0, 1, 1, 0, 1, 0, 0, 1, false, 1},
    {"TopOfTheNarrowRangeIs10Db", 1.0f, 0, 1, 1, 0, 1, 0, 0, 1, false, 1},
    {"BottomOfTheNarrowRangeIsMinus30Db", 0.0f, 0, 1, 1, 0, 1, 0, 0, 1, false, 1},
    {"WideRangeBelowMinus39Point9DbIsSilent", 0.28f, 1, 1, 1, 0, 1, 0, 0, 1, false, 1},
    {"WideRangeJustAboveTheFloorSounds", 0.3f, 1, 1, 1, 0, 1, 0, 0, 1, false, 1},
    {"TopOfTheWideRangeIs10Db", 1.0f, 0.5f, 1, 1, 0, 1, 0, 0, 1, false, 1},
    {"VolumeDestinationsMultiply", 0.75f, 0, 0.5f, 0.25f, 0, 1, 0, 0, 1, false, 1},
    {"FullTremoloFollowsItsOutput", 0.75f, 0, 1, 1, 1, 0.25f, 0, 0, 1, false, 1},
    {"HalfTremoloAtItsTrough", 0.75f, 0, 1, 1, 0.5f, 0, 0, 0, 1, false, 1},
    {"TremoloBelowZeroIsSilence", 0.75f, 0, 1, 1, 2, 0, 0, 0, 1, false, 1},
    {"EnvelopeAmountWeightsTheOscillatorEnvelope", 0.75f, 0, 1, 1, 0, 1, 0.5f, 0, 1, false, 1},
    {"FullEnvelopeAmount", 0.9f, 0, 1, 1, 0, 1, 1, 0, 1, false, 1},
    {"VelocityDepth", 0.75f, 0, 1, 1, 0, 1, 0, 1, 0.5f, false, 1},
    {"InvertNegates", 0.8f, 0, 1, 1, 0, 1, 0.3f, 0.5f, 0.25f, true, 1},
    {"OversamplingGainScalesTheLevel", 0.75f, 0, 1, 1, 0, 1, 0, 0, 1, false, 0.25f},
};

// The level from the documented chain, in double: the dB gain (silent below -39.9 dB), the volume
// destinations, the tremolo (not below 0), the oscillator envelope, the velocity, the inversion and
// the oversampling gain.
double expectedLevel(const LevelCase& c, double envelopeOutput)
{
    // The floor matters only in the wide range, since the narrow one ends at -30 dB. Volume 0.28
    // gives 70 * 0.28 - 60 = -40.4 dB and so 0, while 0.3 gives -39 dB, a gain of about 0.011.
    const double dB = c.volumeRange >= 0.5 ? 70.0 * c.volume - 60.0 : 40.0 * c.volume - 30.0;
    double g = dB >= -39.9 ? std::pow(10.0, dB / 20.0) : 0.0;
    g *= c.volumeDestination * c.globalVolume;
    // With amount 2 and output 0 the factor is 1 - 2 + 0 = -1, which the clamp turns into silence.
    // The clamp has to come before the inversion, or it would wipe out each inverted level.
    g = std::max(g * ((1.0 - c.tremoloAmount) + c.tremoloAmount * c.tremoloOut), 0.0);
    g *= (1.0 - c.envelopeAmount) + c.envelopeAmount * envelopeOutput;
    // Depth blends between no effect and the full curve value: depth 0.5 with curve value 0.25
    // gives 0.5 + 0.125 = 0.625.
    g *= (1.0 - c.velocityDepth) + c.velocityDepth * c.velocityCurveValue;
    return (c.invert ? -g : g) * c.oversampleGain;
}

std::unique_ptr<EnvelopeRig> rigFor(const LevelCase& c)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->patch[kOscVolumeRangeParam] = c.volumeRange;
    for (int i = 0; i < 6; ++i)
    {
        // Oscillator i uses envelope 1 + i, so the envelope parameters are offset by one, while
        // the velocity depths below are indexed by i alone.
        rig->patch[kAttackTimeBase + 1 + i] = 0.2f; // a 7 ms attack: outputs between 0 and 1 to weigh
        rig->smoothedOscVolume[i] = c.volume;
        rig->destinations[kOscVolumeDestination[i]] = c.volumeDestination;
        rig->oscInvert[i] = c.invert ? 1 : 0;
        rig->patch[kEnvelopeAmountBase + 1 + i] = c.envelopeAmount;
        rig->patch[kVelToOscVolumeBase + i] = c.velocityDepth;
    }
    rig->destinations[kGlobalVolume] = c.globalVolume;
    rig->context.tremoloAmount = c.tremoloAmount;
    rig->context.oversampleGain = c.oversampleGain;
    rig->inputs.tremoloUnipolarOut = c.tremoloOut;
    rig->noteOn(0.0f, c.velocityCurveValue);
    return rig;
}

// Makes each oscillator i feed bus i at unit level, and returns the rig after one block.
std::unique_ptr<EnvelopeRig> oneOscillatorPerBus(int32_t algorithm)
{
    // The rig is handed back after its first block, and a test may change the context and run
    // further blocks on it.
    auto rig = std::make_unique<EnvelopeRig>();
    for (int i = 0; i < 6; ++i)
    {
        rig->oscOutputBus[i] = i;
        // Amount 0 makes the envelope factor 1 whatever the envelope puts out, so the levels are
        // already at unity in the first block, with no attack to wait for.
        rig->patch[kEnvelopeAmountBase + 1 + i] = 0.0f;
    }
    rig->context.fmAlgorithm = algorithm;
    rig->noteOn();
    rig->block();
    return rig;
}
} // namespace

TEST(OscillatorLevels, FollowTheGainChain)
{
    for (const LevelCase& c : kLevelCases)
    {
        auto rig = rigFor(c);
        for (int b = 0; b < 20; ++b)
            rig->block();
        for (int i = 0; i < 6; ++i)
        {
            // Read after the last block, this is the envelope value that block's level was
            // weighted with, so no earlier copy is needed.
            const double envelope = rig->state.envelopeOutput[1 + i][rig->voice];
            const double expected = expectedLevel(c, envelope);
            // The tolerance is relative, to allow for float rounding against the double reference.
            // The tiny absolute part keeps it above zero for the silent cases.
            EXPECT_NEAR(rig->outputs.level[i][rig->voice], expected, 1e-6 * std::fabs(expected) + 1e-12)
                << c.name << " oscillator " << i;
        }
    }
}

TEST(OscillatorLevels, TheOscillatorEnvelopeEntersWithItsValueAtTheBlockStart)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->patch[kAttackTimeBase + 1] = 0.5f;
    rig->noteOn();
    for (int b = 0; b < 10; ++b)
        rig->block();
    // Taken before the eleventh block, so it is the value at which that block starts.
    const float previousTarget = rig->target(1);
    rig->block();
    const int v = rig->voice;
    // Guards the next check: if the envelope had stopped moving, the old and new targets would be
    // equal and the level could not tell which one was used.
    EXPECT_NE(rig->target(1), previousTarget);
    EXPECT_FLOAT_EQ(rig->outputs.level[0][v], previousTarget); // amount 1, every other factor 1
}

TEST(VoiceBusLevels, CountOnlyTheAlgorithmsCarriers)
{
    struct Case
    {
        int32_t algorithm;
        const char* heard; // from the algorithm list
    };
    // Algorithm numbers count from 0, so 12 is the algorithm labelled #13. The values 99 and -3
    // lie outside the list and are expected to leave only A audible, as 32 and 40 do.
    const Case cases[] = {{0, "ABCDEF"}, {12, "BEF"}, {25, "F"}, {29, "AEF"}, {19, "CF"},
                          {31, "AF"},    {32, "A"},   {40, "A"}, {99, "A"},   {-3, "A"}};
    for (const Case& c : cases)
    {
        auto rig = oneOscillatorPerBus(c.algorithm);
        const std::string heard = c.heard;
        for (int i = 0; i < 6; ++i)
        {
            // Since oscillator i feeds bus i alone, each bus shows whether its oscillator was
            // counted. For "BEF", buses 1, 4 and 5 expect 1 and buses 0, 2 and 3 expect 0.
            const float expected = heard.find(static_cast<char>('A' + i)) != std::string::npos ? 1.0f : 0.0f;
            EXPECT_FLOAT_EQ(rig->outputs.voiceBusLevel[i][rig->voice], expected) << c.algorithm << " " << i;
        }
        // No oscillator is routed to bus 6, so its sum has to be zero under each algorithm.
        EXPECT_EQ(rig->outputs.voiceBusLevel[6][rig->voice], 0.0f) << c.algorithm;
    }
}

TEST(VoiceBusLevels, Algorithm13SumsBEAndFIntoTheirBus)
{
    auto rig = std::make_unique<EnvelopeRig>();
    for (int i = 0; i < 6; ++i)
    {
        rig->oscOutputBus[i] = 1; // "Filter A"
        rig->patch[kEnvelopeAmountBase + 1 + i] = 0.0f;
    }
    rig->context.fmAlgorithm = 12; // "#13 A-B C-E D-F"
    rig->noteOn();
    rig->block();
    // All six oscillators point at this bus at unit level, so counting the modulators A, C and D
    // as well would give 6.
    EXPECT_FLOAT_EQ(rig->outputs.voiceBusLevel[1][rig->voice], 3.0f);
}

TEST(VoiceBusLevels, AnInvertedOscillatorCancelsAnEqualOneOnTheSameBus)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->oscOutputBus[0] = rig->oscOutputBus[1] = 2; // "Filter B"
    rig->oscInvert[1] = 1;
    // Leaves oscillators 0 and 1 as the only possible contributors to the bus.
    for (int i = 2; i < 6; ++i)
        rig->oscEnabled[i] = 0;
    rig->noteOn();
    for (int b = 0; b < 10; ++b)
        rig->block();
    // Without this, two silent oscillators would pass both checks below, because 0 equals -0.
    EXPECT_NE(rig->outputs.level[0][rig->voice], 0.0f);
    EXPECT_EQ(rig->outputs.level[1][rig->voice], -rig->outputs.level[0][rig->voice]);
    // Exact comparison works here: two floats of equal size and opposite sign add up to exactly
    // zero.
    EXPECT_EQ(rig->outputs.voiceBusLevel[2][rig->voice], 0.0f);
}

TEST(VoiceBusLevels, CodesBeyondTheBusesReachNoSumAndNoOtherVoice)
{
    auto rig = std::make_unique<EnvelopeRig>();
    const int32_t codes[6] = {7, 8, 9, 7, 8, 9};
    for (int i = 0; i < 6; ++i)
        rig->oscOutputBus[i] = codes[i];
    // The 5 marks every sum in every lane, so a cleared entry can be told from one that was never
    // written.
    for (auto& row : rig->outputs.voiceBusLevel)
        for (float& x : row)
            x = 5.0f;
    rig->noteOn();
    for (int b = 0; b < 10; ++b)
        rig->block();
    // The playing voice's sums must be reset to 0 although nothing feeds them, and the other lanes
    // must still hold the 5. A code used as a row index without a bounds check would write outside
    // the array.
    for (int d = 0; d < kVoiceBusCount; ++d)
        for (int v = 0; v < kLanes; ++v)
            EXPECT_EQ(rig->outputs.voiceBusLevel[d][v], v == rig->voice ? 0.0f : 5.0f) << d << " " << v;
    // Shows that the sums are zero because of the routing and not because the oscillator is
    // silent.
    EXPECT_NE(rig->outputs.level[0][rig->voice], 0.0f);
}

TEST(VoiceBusLevels, LeaveOutTheOversamplingGain)
{
    auto rig = oneOscillatorPerBus(0);
    // The helper has already run one block, so this also relies on the gain being read anew in the
    // next one.
    rig->context.oversampleGain = 0.5f;
    rig->block();
    const int v = rig->voice;
    for (int i = 0; i < 6; ++i)
    {
        // The same oscillator gives 1 in the bus sum and 0.5 in its level, so the sum has to be
        // taken from the level before the oversampling gain is applied.
        EXPECT_FLOAT_EQ(rig->outputs.voiceBusLevel[i][v], 1.0f) << i;
        EXPECT_FLOAT_EQ(rig->outputs.level[i][v], 0.5f) << i;
    }
}

TEST(VoiceBusLevels, AnOscillatorThatIsOffKeepsItsLevelAndCountsNowhere)
{
    auto rig = std::make_unique<EnvelopeRig>();
    rig->oscEnabled[2] = 0;
    rig->oscOutputBus[2] = 3;
    // A marker that must survive the block: the update skips the level of a disabled oscillator
    // instead of zeroing it. The bus sum must not pick up this leftover 7 either.
    rig->outputs.level[2][rig->voice] = 7.0f;
    rig->noteOn();
    rig->block();
    EXPECT_EQ(rig->outputs.level[2][rig->voice], 7.0f);
    EXPECT_EQ(rig->outputs.voiceBusLevel[3][rig->voice], 0.0f);
}
