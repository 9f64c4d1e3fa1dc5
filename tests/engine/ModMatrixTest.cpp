// The modulation matrix: the values without modulation, the amount laws of each source kind on
// each destination kind, where each destination lands, the end of the walk, out-of-range codes,
// the use flags, the limit of the speed factors and the global row. Codes and parameter indices
// are written out as the matrix documents them, and every expected value is worked out here from
// the slot formulas (b = 2a - 1):
//   expFactor 2^((8a - 4) E), linOffset b L, semitoneOffset int(96.99 a - 48) L, driveFactor
//   1 + a E, vcaGain 1 - |b| + |b| E (a > 0.5) or 1 - |b| + |b| (1 - E) (a <= 0.5).

#include "engine/ModMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int kDestinationParam = 650;
constexpr int kSourceParam = 670;
constexpr int kAmountParam = 690;
constexpr int kFreeLfoAmountParam = 276; // "LFO Amount" of Free A; B-D follow
constexpr int kSlots = 20;
constexpr int kCodes = 94;
constexpr float kSentinel = -777.0f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Source codes.
constexpr int kNone = 0;
constexpr int kMEnvA = 1;
constexpr int kMEnvB = 2;
constexpr int kMEnvD = 4;
constexpr int kFreeLfoA = 5;
constexpr int kStepSeqA = 9;
constexpr int kStepSeqC = 11;
constexpr int kVelocity = 12;
constexpr int kModWheel = 18;
constexpr int kCc16 = 22;
constexpr int kArpFree = 36;

// Destination codes.
constexpr int kGlobalVolume = 1;
constexpr int kGlobalPitch = 2;
constexpr int kVolumeEnvSpeed = 3;
constexpr int kTremeloAmt = 5;
constexpr int kPortTime = 10;
constexpr int kVolumeA = 11;
constexpr int kSemiA = 12;
constexpr int kFineA = 13;
constexpr int kWsA = 14;
constexpr int kEnvSpeedA = 17;
constexpr int kVolumeB = 22;
constexpr int kFilterAFreq = 61;
constexpr int kMultiEnvASpeed = 77;
constexpr int kFreeALfoSpeed = 81;
constexpr int kFreeALfoAmt = 85;
constexpr int kStepSeqASpeed = 89;
constexpr int kStepSeqBSpeed = 90;
constexpr int kGlobalFine = 92;
constexpr int kSequencerSpeed = 93;

// The editor's encoding of choice k of a selector of scale 200: (k + 0.5) / 199.99.
float choice(int k)
{
    return (static_cast<float>(k) + 0.5f) / 199.99f;
}

// 2^x, as the speed factors are formed.
float pow2(float x)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}

struct Rig
{
    std::vector<float> params = std::vector<float>(4096, 0.0f);
    std::unique_ptr<ModulationState> modulation = std::make_unique<ModulationState>();
    std::unique_ptr<ModMatrixState> matrix = std::make_unique<ModMatrixState>();

    Rig()
    {
        params[kFreeLfoAmountParam + 0] = 0.8f;
        params[kFreeLfoAmountParam + 1] = 0.6f;
        params[kFreeLfoAmountParam + 2] = 0.4f;
        params[kFreeLfoAmountParam + 3] = 0.2f;
        // Every slot routes "None" to "None" at amount 0 unless a test sets it.
    }

    void slot(int i, int destination, int source, float amount)
    {
        params[kDestinationParam + i] = choice(destination);
        params[kSourceParam + i] = choice(source);
        params[kAmountParam + i] = amount;
    }
    // The same value in both rows, as every source but the Free LFOs writes it.
    void source(int voice, int code, float value) { source(voice, code, value, value); }
    void source(int voice, int code, float expValue, float linValue)
    {
        modulation->modSourceExp[voice][code] = expValue;
        modulation->modSourceLin[voice][code] = linValue;
    }
    void fillDestinations(float value)
    {
        for (auto& row : modulation->voiceDestinations)
            for (float& x : row)
                x = value;
        for (float& x : modulation->globalDestinations)
            x = value;
    }
    void evaluate(int voice) { evaluateModMatrix(*matrix, *modulation, params.data(), voice); }
    void evaluateGlobal() { evaluateGlobalModMatrix(*matrix, *modulation, params.data()); }
    float at(int voice, int code) const { return modulation->voiceDestinations[voice][code]; }
    float global(int code) const { return modulation->globalDestinations[code]; }
};

// The value of destination code without modulation, from the destination table: factors 1, the
// Free LFO amounts their "LFO Amount" parameter, everything else 0.
float restValue(const Rig& rig, int code)
{
    const int factors[] = {1,  3,  4,  6,  11, 14, 17, 20, 22, 25, 28, 31, 33, 36, 39, 40, 43, 46, 47, 50,
                           53, 54, 57, 60, 66, 68, 74, 76, 77, 78, 79, 80, 81, 82, 83, 84, 89, 90, 91, 93};
    for (int f : factors)
        if (f == code)
            return 1.0f;
    if (code >= 85 && code <= 88)
        return rig.params[kFreeLfoAmountParam + code - 85];
    return 0.0f;
}

// Where the oscillator and filter destinations land: oscillator, record field and code.
using Field = float (OscDestinationLanes::*)[kLanes];
struct Placement
{
    int code;
    int osc;
    Field field;
};

// The record fields with the codes of oscillators A-F (0 where the record has none).
struct FieldCodes
{
    Field field;
    int codes[6];
};
const FieldCodes kFieldCodes[] = {
    {&OscDestinationLanes::volume, {11, 22, 33, 40, 47, 54}},
    {&OscDestinationLanes::semitones, {12, 23, 34, 41, 48, 55}},
    {&OscDestinationLanes::fine, {13, 24, 35, 42, 49, 56}},
    {&OscDestinationLanes::wsDrive, {14, 25, 36, 43, 50, 57}},
    {&OscDestinationLanes::shape, {15, 26, 37, 44, 51, 58}},
    {&OscDestinationLanes::feedback, {16, 27, 38, 45, 52, 59}},
    {&OscDestinationLanes::envSpeed, {17, 28, 39, 46, 53, 60}},
    {&OscDestinationLanes::pwm, {18, 29}},
    {&OscDestinationLanes::symmetry, {19, 30}},
    {&OscDestinationLanes::pwmSpeed, {20, 31}},
    {&OscDestinationLanes::filterFreq, {61, 69}},
    {&OscDestinationLanes::filterQ, {62, 70}},
    {&OscDestinationLanes::filterDist, {63, 71}},
    {&OscDestinationLanes::filterPan, {64, 72}},
    {&OscDestinationLanes::filterVol, {65, 73}},
    {&OscDestinationLanes::filterEnvSpeed, {66, 74}},
    {&OscDestinationLanes::filterLfoAmt, {67, 75}},
    {&OscDestinationLanes::filterLfoSpeed, {68, 76}},
};

std::vector<Placement> placements()
{
    std::vector<Placement> out;
    for (const FieldCodes& r : kFieldCodes)
        for (int n = 0; n < 6; ++n)
            if (r.codes[n] != 0)
                out.push_back({r.codes[n], n, r.field});
    return out;
}

// The record value expected for (osc, field) of one voice when the row holds values: the code's
// row value where the field has a code, else 0.
float recordExpectation(const Rig& rig, int voice, int osc, Field field)
{
    for (const Placement& p : placements())
        if (p.osc == osc && p.field == field)
            return rig.at(voice, p.code);
    return 0.0f;
}

void expectRecordsFollowRow(const Rig& rig, int voice)
{
    for (int n = 0; n < 6; ++n)
        for (const FieldCodes& r : kFieldCodes)
            EXPECT_EQ((rig.matrix->oscDestinations[n].*r.field)[voice],
                      recordExpectation(rig, voice, n, r.field))
                << "oscillator " << n;
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(rig.matrix->mEnvSpeed[e][voice], rig.at(voice, kMultiEnvASpeed + e)) << "M-Env " << e;
    // "Global Pitch" and "Global Fine".
    EXPECT_EQ(rig.matrix->globalPitch[voice], rig.at(voice, 2));
    EXPECT_EQ(rig.matrix->globalFine[voice], rig.at(voice, 92));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Values without modulation

TEST(ModMatrixRecords, GlobalPitchAndFineFollowTheRowIntoTheirLanes)
{
    for (int code : {2, 92})
    {
        SCOPED_TRACE(testing::Message() << "destination " << code);
        Rig rig;
        rig.source(4, kCc16, 0.75f);
        rig.slot(0, code, kCc16, 1.0f);
        rig.evaluate(4);
        EXPECT_NE(rig.at(4, code), restValue(rig, code));
        expectRecordsFollowRow(rig, 4);
        EXPECT_EQ(rig.matrix->globalPitch[3], 0.0f);
        EXPECT_EQ(rig.matrix->globalFine[5], 0.0f);
    }
}

TEST(ModMatrixRest, AnEmptyMatrixLeavesEveryDestinationAtItsValueWithoutModulation)
{
    Rig rig;
    rig.fillDestinations(kSentinel);
    for (int m = 0; m < 4; ++m)
        rig.matrix->mEnvInUse[m] = 1;
    for (int s = 0; s < 3; ++s)
        rig.matrix->stepSeqInUse[s] = 1;
    // Sources that no slot reads must not matter.
    rig.source(6, kVelocity, 0.9f);
    rig.source(6, kMEnvA, 0.3f);

    rig.evaluate(6);
    for (int code = 0; code < kCodes; ++code)
        EXPECT_FLOAT_EQ(rig.at(6, code), restValue(rig, code)) << "destination " << code;
    // The volume factors the envelopes multiply: all 1, so an empty matrix plays at full level.
    for (int code : {kGlobalVolume, 11, 22, 33, 40, 47, 54})
        EXPECT_EQ(rig.at(6, code), 1.0f) << "destination " << code;
    expectRecordsFollowRow(rig, 6);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(rig.matrix->mEnvInUse[m], 0) << "M-Env " << m;
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(rig.matrix->stepSeqInUse[s], 0) << "Step Seq " << s;
    // Entries past the last code are not the matrix's, and other voices keep their rows.
    for (int code = kCodes; code < kModRowSize; ++code)
        EXPECT_EQ(rig.at(6, code), kSentinel);
    EXPECT_EQ(rig.at(5, kGlobalVolume), kSentinel);
    EXPECT_EQ(rig.global(kStepSeqASpeed), kSentinel);
}

TEST(ModMatrixRest, RecordFieldsWithoutCodeStayZero)
{
    // Oscillators C-F have no PWM, symmetry, PWM speed or filter fields: they read 0, also where
    // the same field of A and B rests at 1.
    Rig rig;
    rig.evaluate(2);
    for (int n = 2; n < 6; ++n)
        for (Field f : {&OscDestinationLanes::pwm, &OscDestinationLanes::pwmSpeed,
                        &OscDestinationLanes::filterEnvSpeed, &OscDestinationLanes::filterLfoSpeed})
            EXPECT_EQ((rig.matrix->oscDestinations[n].*f)[2], 0.0f) << "oscillator " << n;
    for (int n = 0; n < 2; ++n)
        for (Field f : {&OscDestinationLanes::pwmSpeed, &OscDestinationLanes::filterEnvSpeed,
                        &OscDestinationLanes::filterLfoSpeed, &OscDestinationLanes::volume,
                        &OscDestinationLanes::wsDrive, &OscDestinationLanes::envSpeed})
            EXPECT_EQ((rig.matrix->oscDestinations[n].*f)[2], 1.0f) << "oscillator " << n;
}

// ---------------------------------------------------------------------------------------------
// Amount laws, source kind by destination kind

struct LawCase
{
    const char* what;
    int destination;
    int source;
    float amount;
    float e, l; // the source's exp and lin entries
    float expected;
};

TEST(ModMatrixLaws, EachSourceKindOnEachDestinationKind)
{
    const float lfoAmt = 0.8f; // parameter 276
    const LawCase cases[] = {
        // gain or lin, "None": vcaGain with E = 0.
        {"None > Global Volume at 1", kGlobalVolume, kNone, 1.0f, 0, 0, 0.0f},
        {"None > Global Volume at 0.75", kGlobalVolume, kNone, 0.75f, 0, 0, 0.5f},
        {"None > Global Volume at 0.5", kGlobalVolume, kNone, 0.5f, 0, 0, 1.0f},
        {"None > Global Volume at 0.25", kGlobalVolume, kNone, 0.25f, 0, 0, 1.0f},
        {"None > Global Volume at 0", kGlobalVolume, kNone, 0.0f, 0, 0, 1.0f},
        {"None > Volume A at 1", kVolumeA, kNone, 1.0f, 0, 0, 0.0f},
        {"None > Volume F at 1", 54, kNone, 1.0f, 0, 0, 0.0f},
        // gain or lin, M-Env: vcaGain.
        {"M-Env A > Volume B at 1", kVolumeB, kMEnvA, 1.0f, 0.25f, 0.25f, 0.25f},
        {"M-Env A > Volume B at 0", kVolumeB, kMEnvA, 0.0f, 0.25f, 0.25f, 0.75f},
        {"M-Env A > Volume B at 0.5", kVolumeB, kMEnvA, 0.5f, 0.25f, 0.25f, 1.0f},
        {"M-Env A > Volume B at 0.75", kVolumeB, kMEnvA, 0.75f, 0.25f, 0.25f, 0.625f},
        {"M-Env D > Global Volume at 0.25", kGlobalVolume, kMEnvD, 0.25f, 0.5f, 0.5f, 0.75f},
        // gain or lin, every other source: + linOffset, unbounded.
        {"Velocity > Volume B at 1", kVolumeB, kVelocity, 1.0f, 0.8f, 0.8f, 1.8f},
        {"Velocity > Volume B at 0", kVolumeB, kVelocity, 0.0f, 0.8f, 0.8f, 0.2f},
        {"Velocity > Volume B at 0.25", kVolumeB, kVelocity, 0.25f, 0.8f, 0.8f, 0.6f},
        {"Free LFO A > Volume A at 1 reads the lin row", kVolumeA, kFreeLfoA, 1.0f, 0.75f, -0.5f, 0.5f},
        {"Step Seq A > Global Volume at 1", kGlobalVolume, kStepSeqA, 1.0f, -0.5f, -0.5f, 0.5f},
        {"Mod Wheel > Global Volume at 0", kGlobalVolume, kModWheel, 0.0f, 2.0f, 2.0f, -1.0f},
        // + semi: whole semitones int(96.99 a - 48) times L.
        {"CC16 > Semi A at 0.25", kSemiA, kCc16, 0.25f, 1, 1, -23.0f},
        {"CC16 > Semi A at 0", kSemiA, kCc16, 0.0f, 1, 1, -48.0f},
        {"CC16 > Semi A at 0.5", kSemiA, kCc16, 0.5f, 1, 1, 0.0f},
        {"CC16 > Semi A at 1", kSemiA, kCc16, 1.0f, 1, 1, 48.0f},
        {"CC16 > Semi A at 0.75", kSemiA, kCc16, 0.75f, 1, 1, 24.0f},
        {"Pitchbend > Global Pitch at 1", kGlobalPitch, 16, 1.0f, -0.5f, -0.5f, -24.0f},
        {"Free LFO A > Semi A reads the lin row", kSemiA, kFreeLfoA, 1.0f, 1.0f, 0.5f, 24.0f},
        {"M-Env A > Semi A at 0.25", kSemiA, kMEnvA, 0.25f, 0.5f, 0.5f, -11.5f},
        // + lin: (2a - 1) L.
        {"CC16 > Fine A at 1", kFineA, kCc16, 1.0f, 0.5f, 0.5f, 0.5f},
        {"CC16 > Fine A at 0", kFineA, kCc16, 0.0f, 0.5f, 0.5f, -0.5f},
        {"M-Env A > Tremelo Amt at 0.75", kTremeloAmt, kMEnvA, 0.75f, 0.5f, 0.5f, 0.25f},
        {"Free LFO A > Filter A Freq reads the lin row", kFilterAFreq, kFreeLfoA, 0.0f, 1.0f, -0.25f, 0.25f},
        {"Step Seq C > Global Fine at 1", kGlobalFine, kStepSeqC, 1.0f, 0.1f, 0.1f, 0.1f},
        // x exp: 2^((8a - 4) E).
        {"CC16 > Volume Env Speed at 1", kVolumeEnvSpeed, kCc16, 1.0f, 1, 1, 16.0f},
        {"CC16 > Volume Env Speed at 0", kVolumeEnvSpeed, kCc16, 0.0f, 1, 1, 0.0625f},
        {"CC16 > Env Speed A at 0.75", kEnvSpeedA, kCc16, 0.75f, 0.5f, 0.5f, 2.0f},
        {"CC16 > Env Speed A at 0.5", kEnvSpeedA, kCc16, 0.5f, 1, 1, 1.0f},
        {"Free LFO A > Env Speed A reads the exp row", kEnvSpeedA, kFreeLfoA, 1.0f, 0.75f, -0.5f, 8.0f},
        {"M-Env A > Multi-Env A Speed at 0", kMultiEnvASpeed, kMEnvA, 0.0f, 0.5f, 0.5f, 0.25f},
        {"Velocity > Free A LFO Speed at 1", kFreeALfoSpeed, kVelocity, 1.0f, 0.25f, 0.25f, 2.0f},
        {"Arp Free > Sequencer Speed at 1", kSequencerSpeed, kArpFree, 1.0f, -1.0f, -1.0f, 0.0625f},
        {"None > Step Seq A Speed at 1", kStepSeqASpeed, kNone, 1.0f, 0, 0, 1.0f},
        // x drive: 1 + a E; 0.5 is not neutral here, 0 is.
        {"CC16 > WS A at 0.5", kWsA, kCc16, 0.5f, 0.6f, 0.6f, 1.3f},
        {"CC16 > WS A at 0", kWsA, kCc16, 0.0f, 0.6f, 0.6f, 1.0f},
        {"CC16 > WS A at 1", kWsA, kCc16, 1.0f, 0.6f, 0.6f, 1.6f},
        {"Free LFO A > WS F reads the exp row", 57, kFreeLfoA, 1.0f, 0.5f, -1.0f, 1.5f},
        // x gain on "LFO Amount": vcaGain for every source.
        {"None > Free A LFO Amt at 1", kFreeALfoAmt, kNone, 1.0f, 0, 0, 0.0f},
        {"None > Free A LFO Amt at 0.75", kFreeALfoAmt, kNone, 0.75f, 0, 0, lfoAmt * 0.5f},
        {"Mod Wheel > Free A LFO Amt at 1", kFreeALfoAmt, kModWheel, 1.0f, 0.5f, 0.5f, lfoAmt * 0.5f},
        {"Velocity > Free A LFO Amt at 0", kFreeALfoAmt, kVelocity, 0.0f, 0.25f, 0.25f, lfoAmt * 0.75f},
        {"Free LFO A > Free A LFO Amt reads the exp row", kFreeALfoAmt, kFreeLfoA, 1.0f, 0.5f, -1.0f,
         lfoAmt * 0.5f},
        // none: "Port Time", "xxx".
        {"CC16 > Port Time", kPortTime, kCc16, 1.0f, 1, 1, 0.0f},
        {"CC16 > xxx (21)", 21, kCc16, 1.0f, 1, 1, 0.0f},
        {"CC16 > xxx (32)", 32, kCc16, 0.0f, 1, 1, 0.0f},
    };
    for (const LawCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.source(3, c.source, c.e, c.l);
        rig.slot(0, c.destination, c.source, c.amount);
        rig.slot(1, kNone, kNone, 0.0f);
        rig.evaluate(3);
        EXPECT_FLOAT_EQ(rig.at(3, c.destination), c.expected);
        // Nothing else moves.
        for (int code = 0; code < kCodes; ++code)
        {
            if (code != c.destination)
            {
                EXPECT_FLOAT_EQ(rig.at(3, code), restValue(rig, code)) << "destination " << code;
            }
        }
    }
}

TEST(ModMatrixLaws, AnAmountOfOneHalfChangesNothingButTheDrives)
{
    // With b = 0 every law is neutral except x drive, which becomes 1 + 0.5 E.
    for (int code = 1; code < kCodes; ++code)
    {
        SCOPED_TRACE(testing::Message() << "destination " << code);
        Rig rig;
        rig.source(1, kCc16, 0.7f);
        rig.slot(0, code, kCc16, 0.5f);
        rig.evaluate(1);
        const bool drive = code == 14 || code == 25 || code == 36 || code == 43 || code == 50 || code == 57;
        EXPECT_FLOAT_EQ(rig.at(1, code), drive ? 1.0f + 0.5f * 0.7f : restValue(rig, code));
    }
}

TEST(ModMatrixLaws, SlotsOnOneDestinationCombineInSlotOrder)
{
    struct Case
    {
        const char* what;
        int destination;
        float amounts[2];
        int sources[2];
        float expected;
    };
    // Sources: CC16 = 1, Velocity = log2(3), M-Env A = 0 (both rows), CC17 = 0.5.
    const float log2Of3 = std::log2(3.0f);
    const Case cases[] = {
        {"expFactors 2 and 3 multiply", kEnvSpeedA, {0.625f, 0.625f}, {kCc16, kVelocity}, 6.0f},
        {"linOffsets 0.25 and -0.5 add", kFineA, {0.625f, 0.25f}, {kCc16, kCc16}, -0.25f},
        {"factors 16 and 1/16 cancel", kStepSeqBSpeed, {1.0f, 0.0f}, {kCc16, kCc16}, 1.0f},
        {"semitones add", kSemiA, {1.0f, 0.25f}, {kCc16, kCc16}, 25.0f},
        // "gain or lin": adding first and gating after differs from gating first.
        {"add 0.5, then gate to 0", kGlobalVolume, {1.0f, 1.0f}, {23, kMEnvA}, 0.0f},
        {"gate to 0, then add 0.5", kGlobalVolume, {1.0f, 1.0f}, {kMEnvA, 23}, 0.5f},
        {"two gains multiply", kFreeALfoAmt, {0.75f, 0.75f}, {kMEnvA, kMEnvA}, 0.8f * 0.5f * 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.source(4, kCc16, 1.0f);
        rig.source(4, kVelocity, log2Of3);
        rig.source(4, kMEnvA, 0.0f);
        rig.source(4, 23, 0.5f);
        rig.slot(0, c.destination, c.sources[0], c.amounts[0]);
        rig.slot(1, c.destination, c.sources[1], c.amounts[1]);
        rig.evaluate(4);
        EXPECT_NEAR(rig.at(4, c.destination), c.expected, 1e-5f * std::fabs(c.expected) + 1e-7f);
    }
}

TEST(ModMatrixLaws, ResultsAreNotClamped)
{
    Rig rig;
    rig.source(0, kCc16, 1.0f);
    for (int i = 0; i < 4; ++i)
        rig.slot(i, kGlobalVolume, kCc16, 1.0f);
    for (int i = 4; i < 8; ++i)
        rig.slot(i, kFilterAFreq, kCc16, 0.0f);
    rig.evaluate(0);
    EXPECT_FLOAT_EQ(rig.at(0, kGlobalVolume), 5.0f);
    EXPECT_FLOAT_EQ(rig.at(0, kFilterAFreq), -4.0f);
}

// ---------------------------------------------------------------------------------------------
// Where the values land

TEST(ModMatrixPlacement, EveryOscillatorAndFilterDestinationLandsInItsRecordField)
{
    // One slot from a source of 1 at amount 1 on each code in turn: + 1 for gain or lin and + lin,
    // + 48 for + semi, x 2 for x drive, x 16 for x exp.
    for (const Placement& p : placements())
    {
        SCOPED_TRACE(testing::Message() << "destination " << p.code);
        Rig rig;
        for (int n = 0; n < 6; ++n)
            for (const FieldCodes& r : kFieldCodes)
                for (int v = 0; v < kLanes; ++v)
                    (rig.matrix->oscDestinations[n].*r.field)[v] = kSentinel;
        rig.source(9, kCc16, 1.0f);
        rig.slot(0, p.code, kCc16, 1.0f);
        rig.evaluate(9);

        const float rest = restValue(rig, p.code);
        const bool semi = p.field == &OscDestinationLanes::semitones;
        const bool drive = p.field == &OscDestinationLanes::wsDrive;
        const bool speed = rest == 1.0f && !drive && p.field != &OscDestinationLanes::volume;
        const float expected = semi ? 48.0f : drive ? 2.0f : speed ? 16.0f : rest + 1.0f;
        EXPECT_FLOAT_EQ((rig.matrix->oscDestinations[p.osc].*p.field)[9], expected);
        EXPECT_FLOAT_EQ(rig.at(9, p.code), expected);
        expectRecordsFollowRow(rig, 9);
        // Other voices' lanes are not written.
        EXPECT_EQ((rig.matrix->oscDestinations[p.osc].*p.field)[8], kSentinel);
        EXPECT_EQ((rig.matrix->oscDestinations[p.osc].*p.field)[10], kSentinel);
    }
}

TEST(ModMatrixPlacement, MultiEnvelopeSpeedsLandInTheirLanes)
{
    Rig rig;
    rig.source(15, kCc16, 1.0f);
    for (int e = 0; e < 4; ++e)
        rig.slot(e, kMultiEnvASpeed + e, kCc16, 0.5f + 0.125f * static_cast<float>(e));
    rig.evaluate(15);
    const float expected[4] = {1.0f, 2.0f, 4.0f, 8.0f}; // 2^((8a - 4) x 1)
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_FLOAT_EQ(rig.matrix->mEnvSpeed[e][15], expected[e]) << "M-Env " << e;
        EXPECT_EQ(rig.matrix->mEnvSpeed[e][14], 0.0f) << "M-Env " << e;
    }
}

TEST(ModMatrixPlacement, EachVoiceReadsItsOwnSourcesAndWritesOnlyItsOwnValues)
{
    Rig rig;
    rig.fillDestinations(kSentinel);
    rig.source(2, kVelocity, 0.25f);
    rig.source(7, kVelocity, 0.75f);
    rig.slot(0, kFineA, kVelocity, 1.0f);
    rig.evaluate(7);
    EXPECT_FLOAT_EQ(rig.at(7, kFineA), 0.75f);
    EXPECT_FLOAT_EQ(rig.matrix->oscDestinations[0].fine[7], 0.75f);
    EXPECT_EQ(rig.at(2, kFineA), kSentinel);
    rig.evaluate(2);
    EXPECT_FLOAT_EQ(rig.at(2, kFineA), 0.25f);
    EXPECT_FLOAT_EQ(rig.at(7, kFineA), 0.75f);
    EXPECT_FLOAT_EQ(rig.matrix->oscDestinations[0].fine[7], 0.75f);
}

TEST(ModMatrixPlacement, AVoiceOutsideTheSixteenChangesNothing)
{
    for (int voice : {-1, 16, 1000})
    {
        SCOPED_TRACE(testing::Message() << "voice " << voice);
        Rig rig;
        rig.fillDestinations(kSentinel);
        rig.matrix->mEnvInUse[1] = 1;
        rig.slot(0, kGlobalVolume, kMEnvA, 1.0f);
        rig.evaluate(voice);
        for (int v = 0; v < kMaxVoices; ++v)
            EXPECT_EQ(rig.at(v, kGlobalVolume), kSentinel);
        EXPECT_EQ(rig.matrix->mEnvInUse[0], 0);
        EXPECT_EQ(rig.matrix->mEnvInUse[1], 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The walk

TEST(ModMatrixWalk, ANoneSourceActsAndEndsTheWalk)
{
    // Slot 2 routes "None" to "Global Volume" at 1: it silences the voice and is the last slot
    // walked, so slot 3 ("Velocity" > "Global Pitch") and slot 4 (an M-Env flag) do nothing.
    Rig rig;
    rig.source(0, kVelocity, 1.0f);
    rig.source(0, kCc16, 1.0f);
    rig.slot(0, kFineA, kCc16, 1.0f);
    rig.slot(1, kFineA, kCc16, 1.0f);
    rig.slot(2, kGlobalVolume, kNone, 1.0f);
    rig.slot(3, kGlobalPitch, kVelocity, 1.0f);
    rig.slot(4, kPortTime, kMEnvA, 1.0f);
    rig.evaluate(0);
    EXPECT_FLOAT_EQ(rig.at(0, kFineA), 2.0f);
    EXPECT_EQ(rig.at(0, kGlobalVolume), 0.0f);
    EXPECT_EQ(rig.at(0, kGlobalPitch), 0.0f);
    EXPECT_EQ(rig.matrix->mEnvInUse[0], 0);
}

TEST(ModMatrixWalk, AllTwentySlotsActWhenNoneIsEmpty)
{
    // Slot i adds (2a - 1) x 1 with a = 0.5 + (i + 1) / 64: the sum is 2 x (1 + .. + 20) / 64.
    Rig rig;
    rig.source(11, kCc16, 1.0f);
    float expected = 0.0f;
    for (int i = 0; i < kSlots; ++i)
    {
        const float a = 0.5f + static_cast<float>(i + 1) / 64.0f;
        rig.slot(i, kFineA, kCc16, a);
        expected += 2.0f * a - 1.0f;
    }
    rig.evaluate(11);
    EXPECT_NEAR(rig.at(11, kFineA), expected, 1e-5f);
    EXPECT_NEAR(expected, 210.0f / 32.0f, 1e-5f);

    // Without slot 19 the sum is short by its share: slot 19 is walked.
    rig.slot(kSlots - 1, kFineA, kCc16, 0.5f);
    rig.evaluate(11);
    EXPECT_NEAR(rig.at(11, kFineA), (210.0f - 20.0f) / 32.0f, 1e-5f);
}

TEST(ModMatrixWalk, AnEmptyFirstSlotEndsTheWalkAtOnce)
{
    Rig rig;
    rig.source(1, kVelocity, 1.0f);
    for (int i = 1; i < kSlots; ++i)
        rig.slot(i, kGlobalPitch, kVelocity, 1.0f);
    rig.evaluate(1);
    EXPECT_EQ(rig.at(1, kGlobalPitch), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Codes out of range and the decoding

TEST(ModMatrixCodes, SourcesAboveTheListReadZeroAndTheWalkGoesOn)
{
    // Entries 37 and up of the rows are never sources: fill them to show they are not read. Each
    // case: slot 0 with a source code out of the list, then slot 1 "CC16" > "Fine A" at 1 (+1).
    struct Case
    {
        float sourceValue; // raw parameter value
        int destination;
        float amount;
        float expected; // of the destination of slot 0
    };
    const Case cases[] = {
        {0.185f, kGlobalVolume, 1.0f, 1.0f},      // code 37: gain or lin adds 0
        {choice(50), kEnvSpeedA, 1.0f, 1.0f},     // x exp with E = 0
        {choice(100), kSemiA, 1.0f, 0.0f},        // + semi x 0
        {choice(150), kWsA, 1.0f, 1.0f},          // 1 + a x 0
        {1.0f, kFreeALfoAmt, 1.0f, 0.0f},         // code 200: vcaGain with E = 0 at a = 1
        {0.505f, kFreeALfoAmt, 0.25f, 0.8f},      // code 101: at a = 0.25 the gain is 1
        {0.3f, kFreeALfoAmt, 0.75f, 0.8f * 0.5f}, // code 60
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source value " << c.sourceValue);
        Rig rig;
        for (auto* rows : {rig.modulation->modSourceExp, rig.modulation->modSourceLin})
            for (int v = 0; v < kMaxVoices; ++v)
                for (int s = 37; s < kModRowSize; ++s)
                    rows[v][s] = 3.0f;
        rig.source(8, kCc16, 1.0f);
        rig.slot(0, c.destination, kNone, c.amount);
        rig.params[kSourceParam] = c.sourceValue;
        rig.slot(1, kFineA, kCc16, 1.0f);
        rig.evaluate(8);
        EXPECT_FLOAT_EQ(rig.at(8, c.destination), c.expected);
        EXPECT_FLOAT_EQ(rig.at(8, kFineA), 1.0f);
    }
}

TEST(ModMatrixCodes, DestinationsOutOfTheListChangeNothingYetTheSlotStillCounts)
{
    // Destination 0, 94..200 and the no-op codes: nothing moves on any voice, the slot still sets
    // the use flag, and a "None" source in it still ends the walk.
    for (float destinationValue : {0.0f, choice(94), choice(100), choice(150), 0.47001f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "destination value " << destinationValue);
        Rig rig;
        rig.fillDestinations(kSentinel);
        rig.source(15, kStepSeqC, 1.0f);
        rig.params[kDestinationParam] = destinationValue;
        rig.params[kSourceParam] = choice(kStepSeqC);
        rig.params[kAmountParam] = 1.0f;
        rig.params[kDestinationParam + 1] = destinationValue;
        rig.params[kSourceParam + 1] = choice(kNone);
        rig.params[kAmountParam + 1] = 1.0f;
        rig.slot(2, kGlobalVolume, kStepSeqC, 1.0f);
        rig.evaluate(15);
        for (int code = 0; code < kCodes; ++code)
            EXPECT_FLOAT_EQ(rig.at(15, code), restValue(rig, code)) << "destination " << code;
        for (int code = kCodes; code < kModRowSize; ++code)
            EXPECT_EQ(rig.at(15, code), kSentinel);
        EXPECT_EQ(rig.at(14, kGlobalVolume), kSentinel);
        EXPECT_EQ(rig.matrix->stepSeqInUse[2], 1);
    }
}

TEST(ModMatrixCodes, BothCodesDecodeAsTwoHundredTimesTheValue)
{
    struct Case
    {
        float destinationValue, sourceValue;
        int expectDestination; // 0: nothing changes
        float expected;
    };
    // Velocity 0.5 and Arp Free 0.25 in both rows; amount 1.
    const Case cases[] = {
        {choice(kSequencerSpeed), choice(kVelocity), kSequencerSpeed, 2.0f}, // 2^(4 x 0.25)
        {0.47001f, choice(kVelocity), 0, 0.0f},               // int(200 v) = 94 (int(199.99 v) would be 93)
        {0.0050001f, choice(kVelocity), kGlobalVolume, 1.5f}, // int(200 v) = 1 (int(199.99 v) = 0)
        {choice(kFineA), 0.18499f, kFineA, 0.25f},            // int(200 v) = 36 "Arp Free"
        {choice(kFineA), 0.185f, kFineA, 0.0f},               // 37: no source
        {choice(kFineA), 0.0024f, kFineA, 0.0f},              // 0: "None"
        {choice(kFineA), 0.0625f, kFineA, 0.5f},              // int(12.5) = 12 "Velocity"
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.destinationValue << " / " << c.sourceValue);
        Rig rig;
        rig.source(5, kVelocity, 0.25f, 0.5f);
        rig.source(5, kArpFree, 0.25f);
        rig.params[kDestinationParam] = c.destinationValue;
        rig.params[kSourceParam] = c.sourceValue;
        rig.params[kAmountParam] = 1.0f;
        rig.evaluate(5);
        for (int code = 0; code < kCodes; ++code)
            EXPECT_FLOAT_EQ(rig.at(5, code), code == c.expectDestination ? c.expected : restValue(rig, code))
                << "destination " << code;
    }
}

// ---------------------------------------------------------------------------------------------
// Use flags

TEST(ModMatrixFlags, ASourceIsInUseOnlyWithAnAmountAboveZero)
{
    struct Case
    {
        const char* what;
        int source;
        float amount;
        int destination;
        int mEnv;    // the M-Env flag set, or -1
        int stepSeq; // the Step Seq flag set, or -1
    };
    const Case cases[] = {
        {"M-Env A at 0", kMEnvA, 0.0f, kVolumeB, -1, -1},
        {"M-Env A at 0.001", kMEnvA, 0.001f, kVolumeB, 0, -1},
        {"M-Env D at 1 on Port Time", kMEnvD, 1.0f, kPortTime, 3, -1},
        {"M-Env C at 0.5", 3, 0.5f, kFineA, 2, -1},
        {"Step Seq A at 0", kStepSeqA, 0.0f, kFineA, -1, -1},
        {"Step Seq A at 0.001", kStepSeqA, 0.001f, kFineA, -1, 0},
        {"Step Seq C at 1 on destination 0", kStepSeqC, 1.0f, 0, -1, 2},
        {"Step Seq B at 1 on xxx", 10, 1.0f, 21, -1, 1},
        {"Free LFO A flags nothing", kFreeLfoA, 1.0f, kFineA, -1, -1},
        {"Velocity flags nothing", kVelocity, 1.0f, kFineA, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.slot(0, c.destination, c.source, c.amount);
        rig.evaluate(12);
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(rig.matrix->mEnvInUse[m], m == c.mEnv ? 1 : 0) << "M-Env " << m;
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(rig.matrix->stepSeqInUse[s], s == c.stepSeq ? 1 : 0) << "Step Seq " << s;
    }
}

TEST(ModMatrixFlags, AnAmountOfZeroStillModulatesFully)
{
    // "M-Env A" at amount 0: the full negative modulation applies, yet the M-Env is not in use.
    Rig rig;
    rig.source(3, kMEnvA, 0.25f);
    rig.slot(0, kVolumeB, kMEnvA, 0.0f);
    rig.evaluate(3);
    EXPECT_FLOAT_EQ(rig.at(3, kVolumeB), 0.75f);
    EXPECT_EQ(rig.matrix->mEnvInUse[0], 0);
}

TEST(ModMatrixFlags, EveryVoiceEvaluationRewritesTheSharedFlags)
{
    Rig rig;
    rig.slot(0, kFineA, kMEnvA, 1.0f);
    rig.slot(1, kFineA, kStepSeqA, 1.0f);
    rig.evaluate(0);
    EXPECT_EQ(rig.matrix->mEnvInUse[0], 1);
    EXPECT_EQ(rig.matrix->stepSeqInUse[0], 1);
    // The slots change; the next evaluation, of another voice, leaves only what it walked.
    rig.slot(0, kFineA, kMEnvD, 1.0f);
    rig.slot(1, kFineA, kStepSeqA, 0.0f);
    rig.evaluate(13);
    EXPECT_EQ(rig.matrix->mEnvInUse[0], 0);
    EXPECT_EQ(rig.matrix->mEnvInUse[3], 1);
    EXPECT_EQ(rig.matrix->stepSeqInUse[0], 0);
    // The global evaluation does not touch them.
    rig.slot(0, kFineA, kMEnvB, 1.0f);
    rig.evaluateGlobal();
    EXPECT_EQ(rig.matrix->mEnvInUse[1], 0);
    EXPECT_EQ(rig.matrix->mEnvInUse[3], 1);
}

// ---------------------------------------------------------------------------------------------
// The speed limit

TEST(ModMatrixLimit, SpeedFactorsStopAtTwoToTheSixtyFour)
{
    // 16 slots of a source of 2 at amount 1 give 256^16 = 2^128, infinite as a float.
    struct Case
    {
        const char* what;
        int destination;
        float e;
        int slots;
        float amount;
        float expected;
    };
    const float twoTo64 = 18446744073709551616.0f;
    const Case cases[] = {
        {"16 slots up on Env Speed A", kEnvSpeedA, 2.0f, 16, 1.0f, twoTo64},
        {"16 slots up on Multi-Env A Speed", kMultiEnvASpeed, 2.0f, 16, 1.0f, twoTo64},
        {"16 slots up on Sequencer Speed", kSequencerSpeed, 2.0f, 16, 1.0f, twoTo64},
        {"7 slots up stay below", kVolumeEnvSpeed, 2.0f, 7, 1.0f, pow2(56.0f)},
        {"8 slots up reach it exactly", kVolumeEnvSpeed, 2.0f, 8, 1.0f, twoTo64},
        {"an infinite source", kFreeALfoSpeed, kInf, 1, 1.0f, twoTo64},
        {"a NaN source", kStepSeqASpeed, kNaN, 1, 1.0f, twoTo64},
        {"20 slots down underflow to 0", kEnvSpeedA, 2.0f, 20, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.source(6, kCc16, c.e);
        for (int i = 0; i < c.slots; ++i)
            rig.slot(i, c.destination, kCc16, c.amount);
        rig.evaluate(6);
        EXPECT_EQ(rig.at(6, c.destination), c.expected);
    }
    // Only the speeds are limited.
    Rig rig;
    rig.source(6, kCc16, 1e30f);
    rig.slot(0, kFineA, kCc16, 1.0f);
    rig.slot(1, kWsA, kCc16, 1.0f);
    rig.evaluate(6);
    EXPECT_EQ(rig.at(6, kFineA), 1e30f);
    EXPECT_EQ(rig.at(6, kWsA), 1.0f + 1e30f);
    EXPECT_EQ(rig.matrix->oscDestinations[0].wsDrive[6], 1.0f + 1e30f);
}

TEST(ModMatrixLimit, RecordsCarryTheLimitedValue)
{
    Rig rig;
    rig.source(6, kCc16, 2.0f);
    for (int i = 0; i < kSlots; ++i)
        rig.slot(i, i < 10 ? kEnvSpeedA : kMultiEnvASpeed, kCc16, 1.0f);
    rig.evaluate(6);
    EXPECT_EQ(rig.matrix->oscDestinations[0].envSpeed[6], 18446744073709551616.0f);
    EXPECT_EQ(rig.matrix->mEnvSpeed[0][6], 18446744073709551616.0f);
}

// ---------------------------------------------------------------------------------------------
// The global row

TEST(ModMatrixGlobal, AnEmptyMatrixGivesTheValuesWithoutModulation)
{
    Rig rig;
    rig.fillDestinations(kSentinel);
    for (float& d : rig.matrix->globalLfoDepth)
        d = kSentinel;
    rig.evaluateGlobal();
    for (int code = 0; code < kModRowSize; ++code)
    {
        float expected = 0.0f;
        if ((code >= 81 && code <= 84) || (code >= 89 && code <= 91) || code == 93)
            expected = 1.0f;
        if (code >= 85 && code <= 88)
            expected = rig.params[kFreeLfoAmountParam + code - 85];
        EXPECT_EQ(rig.global(code), expected) << "entry " << code;
    }
    const float depths[10] = {1, 1, 1, 1, 1, 1, 0.8f, 0.6f, 0.4f, 0.2f};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(rig.matrix->globalLfoDepth[k], depths[k]) << "LFO " << k;
    // The voices' rows are not the global evaluation's.
    EXPECT_EQ(rig.at(0, kGlobalVolume), kSentinel);
}

TEST(ModMatrixGlobal, OnlyTheSharedDestinationsActWithTheirOwnLaws)
{
    struct Case
    {
        const char* what;
        int destination;
        int source;
        float amount;
        float expected;
        int depthLfo; // the LFO whose depth follows, or -1
    };
    // Voice 0: Mod Wheel 0.5, CC16 1 (both rows), Free LFO A exp 0.75 / lin -0.5.
    const Case cases[] = {
        {"Mod Wheel > Free A LFO Amt adds", kFreeALfoAmt, kModWheel, 1.0f, 0.8f + 0.5f, 6},
        {"CC16 at 0 > Free D LFO Amt subtracts", 88, kCc16, 0.0f, 0.2f - 1.0f, 9},
        {"Free LFO A > Free B LFO Amt adds the lin row", 86, kFreeLfoA, 1.0f, 0.6f - 0.5f, 7},
        {"M-Env A > Free C LFO Amt adds, not gates", 87, kMEnvA, 0.75f, 0.4f + 0.5f, 8},
        {"CC16 > Step Seq A Speed", kStepSeqASpeed, kCc16, 1.0f, 16.0f, -1},
        {"Free LFO A > Step Seq C Speed reads the exp row", 91, kFreeLfoA, 1.0f, 8.0f, -1},
        {"CC16 > Free A LFO Speed", kFreeALfoSpeed, kCc16, 0.0f, 0.0625f, -1},
        {"CC16 > Sequencer Speed", kSequencerSpeed, kCc16, 0.75f, 4.0f, -1},
        {"CC16 > Global Fine stays 0", kGlobalFine, kCc16, 1.0f, 0.0f, -1},
        {"CC16 > Global Volume is not global", kGlobalVolume, kCc16, 1.0f, 0.0f, -1},
        {"CC16 > Fine A is not global", kFineA, kCc16, 1.0f, 0.0f, -1},
        {"CC16 > Multi-Env A Speed is not global", kMultiEnvASpeed, kCc16, 1.0f, 0.0f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.source(0, kModWheel, 0.5f);
        rig.source(0, kCc16, 1.0f);
        rig.source(0, kFreeLfoA, 0.75f, -0.5f);
        rig.source(0, kMEnvA, 1.0f);
        rig.slot(0, c.destination, c.source, c.amount);
        rig.evaluateGlobal();
        EXPECT_FLOAT_EQ(rig.global(c.destination), c.expected);
        if (c.depthLfo >= 0)
        {
            EXPECT_FLOAT_EQ(rig.matrix->globalLfoDepth[c.depthLfo], c.expected);
        }
    }
}

TEST(ModMatrixGlobal, TheWheelOnFreeAAmountAddsGloballyAndScalesPerVoice)
{
    Rig rig;
    for (int v = 0; v < kMaxVoices; ++v)
        rig.source(v, kModWheel, 0.5f);
    rig.params[kFreeLfoAmountParam] = 0.3f;
    rig.slot(0, kFreeALfoAmt, kModWheel, 1.0f);
    rig.evaluateGlobal();
    rig.evaluate(4);
    EXPECT_FLOAT_EQ(rig.global(kFreeALfoAmt), 0.3f + 0.5f);
    EXPECT_FLOAT_EQ(rig.matrix->globalLfoDepth[6], 0.3f + 0.5f);
    EXPECT_FLOAT_EQ(rig.at(4, kFreeALfoAmt), 0.3f * 0.5f);
}

TEST(ModMatrixGlobal, ReadsVoiceZerosSources)
{
    Rig rig;
    rig.source(0, kVelocity, 0.25f);
    rig.source(0, kMEnvA, 0.5f);
    for (int v = 1; v < kMaxVoices; ++v)
    {
        rig.source(v, kVelocity, 1.0f);
        rig.source(v, kMEnvA, 1.0f);
    }
    rig.slot(0, kStepSeqASpeed, kVelocity, 1.0f);
    rig.slot(1, kStepSeqBSpeed, kMEnvA, 1.0f);
    rig.evaluateGlobal();
    EXPECT_FLOAT_EQ(rig.global(kStepSeqASpeed), 2.0f); // 2^(4 x 0.25)
    EXPECT_FLOAT_EQ(rig.global(kStepSeqBSpeed), 4.0f); // 2^(4 x 0.5)
}

TEST(ModMatrixGlobal, WalksAndEndsLikeTheVoices)
{
    struct Case
    {
        const char* what;
        int sources[3];
        float expected; // entry 90 with three slots of amount 1 on it, CC16 = 1
    };
    const Case cases[] = {
        {"three sources", {kCc16, kCc16, kCc16}, 4096.0f},
        {"a None source in slot 1 ends the walk", {kCc16, kNone, kCc16}, 16.0f},
        {"None in slot 0", {kNone, kCc16, kCc16}, 1.0f},
        {"a source above the list reads 0 and goes on", {kCc16, 60, kCc16}, 256.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.source(0, kCc16, 1.0f);
        for (int s = 37; s < kModRowSize; ++s)
            rig.source(0, s, 1.0f);
        for (int i = 0; i < 3; ++i)
            rig.slot(i, kStepSeqBSpeed, c.sources[i], 1.0f);
        rig.evaluateGlobal();
        EXPECT_FLOAT_EQ(rig.global(kStepSeqBSpeed), c.expected);
    }
    // All twenty slots: slot 19 is walked.
    Rig rig;
    rig.source(0, kCc16, 1.0f);
    for (int i = 0; i < kSlots; ++i)
        rig.slot(i, 86, kCc16, i == kSlots - 1 ? 1.0f : 0.5f);
    rig.evaluateGlobal();
    EXPECT_FLOAT_EQ(rig.global(86), 0.6f + 1.0f);
}

TEST(ModMatrixGlobal, SharedSpeedsAreLimitedAndDepthsAreNot)
{
    Rig rig;
    rig.params[kFreeLfoAmountParam] = 1.0f;
    rig.source(0, kCc16, 2.0f);
    for (int i = 0; i < 16; ++i)
        rig.slot(i, kStepSeqASpeed, kCc16, 1.0f);
    rig.slot(16, kFreeALfoAmt, kCc16, 1.0f);
    rig.slot(17, kFreeALfoAmt, kCc16, 1.0f);
    rig.evaluateGlobal();
    EXPECT_EQ(rig.global(kStepSeqASpeed), 18446744073709551616.0f);
    EXPECT_FLOAT_EQ(rig.global(kFreeALfoAmt), 5.0f);
    EXPECT_FLOAT_EQ(rig.matrix->globalLfoDepth[6], 5.0f);
}
