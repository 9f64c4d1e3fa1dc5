// The LFOs: the 1024-sample set-up (free and synced rates, shape, symmetry, smoothing), one LFO tick
// on the voice's own phase and on the shared phase (shapes, symmetry warp, depth, fade, wraps and
// random draws, smoothing), the voice's LFO step (destination hand-over, amounts, Free LFO sources)
// and the advance of the shared phases. Expected values are worked out here from the documented
// rules, in double precision, never by asking the code under test.

#include "engine/Envelopes.h"
#include "engine/Lfos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Parameter numbers, each the base of a block of ten (one per LFO index) unless it is global.
constexpr int kSpeed = 260;
constexpr int kAmount = 270;
constexpr int kSmooth = 280;
constexpr int kSymmetry = 290;
constexpr int kKeyToSpeed = 300;
constexpr int kAttack = 310;
constexpr int kDecay = 320;
constexpr int kHumanize = 330;
constexpr int kShape = 600;
constexpr int kResetMode = 610;
constexpr int kSync = 620;
constexpr int kGlobalSpeed = 90;
constexpr int kGlobalAmount = 91;

// Matrix destination codes the voice's LFO step reads, and the Free LFO source codes.
constexpr int kSpeedCodes[10] = {20, 31, 68, 76, 4, 6, 81, 82, 83, 84};
constexpr int kAmountCodes[10] = {0, 0, 67, 75, 5, 7, 0, 0, 0, 0}; // 0: the LFO has none
constexpr int kDepthCodes[4] = {85, 86, 87, 88};                   // Free A-D
constexpr int kFreeSourceFirst = 5;

constexpr int kSine = 0;
constexpr int kTriangle = 1;
constexpr int kSawUp = 2;
constexpr int kSawDown = 3;
constexpr int kSquare = 4;
constexpr int kSampleHold = 5;

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The value that makes a selector read as int(factor x v) pick entry i.
float pick(int i, float factor)
{
    return (static_cast<float>(i) + 0.5f) / factor;
}
float periodPick(int i)
{
    return pick(i, 30.99f);
}
float shapePick(int shape)
{
    return pick(shape, 5.99f);
}

// Serves scripted 15-bit draws in order (0 once the script is used up) and counts the calls.
struct ScriptedRandom : LfoHooks
{
    std::vector<int> draws;
    size_t served = 0;
    int drawRandom() override
    {
        const int value = served < draws.size() ? draws[served] : 0;
        ++served;
        return value;
    }
};

// Neutral parameters: every LFO at full amount, centred symmetry, key tracking and global offsets,
// no fade-out, the lightest smoothing, "Poly" reset mode, free-running "Sine". Every voice as a note
// start leaves it (keySpeed 1, speedMod 1, depthMod 1), the destination rows at rest (speed factors
// 1, offsets 0, the Free LFOs' depths at their "LFO Amount") and the shared depths at 1.
struct LfoRig
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    float sampleRateHz = 44100.0f;
    float tempo = 120.0f;
    LfoSettings settings;
    LfoFadeSettings fades;
    LfoState state;
    float globalPhase[kLfoCount]{};
    uint8_t globalWrapped[kLfoCount]{};
    float globalDepth[kLfoCount]{};
    float destinations[kMaxVoices][kModRowSize]{};
    float exp[kMaxVoices][kModRowSize]{};
    float lin[kMaxVoices][kModRowSize]{};
    ScriptedRandom random;

    LfoRig()
    {
        params[kGlobalSpeed] = params[kGlobalAmount] = 0.5f;
        for (int k = 0; k < 10; ++k)
        {
            params[kAmount + k] = 1.0f;
            params[kSymmetry + k] = 0.5f;
            params[kKeyToSpeed + k] = 0.5f;
            params[kDecay + k] = 1.0f;
            globalDepth[k] = 1.0f;
            for (int v = 0; v < kMaxVoices; ++v)
            {
                state.keySpeed[k][v] = 1.0f;
                state.speedMod[k][v] = 1.0f;
                state.depthMod[k][v] = 1.0f;
            }
        }
        for (int v = 0; v < kMaxVoices; ++v)
        {
            for (int code : kSpeedCodes)
                destinations[v][code] = 1.0f;
            for (int j = 0; j < 4; ++j)
                destinations[v][kDepthCodes[j]] = params[kAmount + 6 + j];
        }
    }

    LfoInputs inputs()
    {
        LfoInputs in;
        in.params = params.data();
        in.settings = &settings;
        in.fades = &fades;
        in.globalLfoPhase = globalPhase;
        in.globalLfoWrapped = globalWrapped;
        in.globalLfoDepth = globalDepth;
        in.voiceDestinations = destinations;
        return in;
    }
    void setup() { setupLfos(settings, params.data(), 1.0f / sampleRateHz, sampleRateHz / tempo); }
    void computeFades() { computeLfoFades(fades, params.data(), sampleRateHz); }
    void tick(int v, int k) { tickLfo(state, inputs(), random, v, k); }
    void tickVoice(int v)
    {
        ModSourceRows rows;
        rows.exp = exp;
        rows.lin = lin;
        tickVoiceLfos(state, inputs(), rows, random, v);
    }
    // LFO k with the given shape and symmetry, set directly, a rate of 0.01 per tick and no smoothing,
    // so that the outputs carry the tick's values unchanged.
    void setShape(int k, int shape, double symmetry)
    {
        settings.rate[k] = 0.01f;
        settings.shape[k] = shape;
        settings.symmetry[k] = static_cast<float>(symmetry);
        settings.firstHalfScale[k] = static_cast<float>(1.0 / symmetry);
        settings.secondHalfScale[k] = static_cast<float>(1.0 / (1.0 - symmetry));
        settings.smoothing[k] = 0.0f;
        settings.smoothingNorm[k] = 1.0f;
    }
    // LFO k as "S&H" on voice v's own phase, stepping rate per tick from phase, with "LFO Humanize"
    // at humanize and the held value at held.
    void ownSampleHold(int k, int v, float rate, float humanize, float phase, float held)
    {
        setShape(k, kSampleHold, 0.5);
        settings.rate[k] = rate;
        params[kHumanize + k] = humanize;
        state.phase[k][v] = phase;
        state.heldValue[k][v] = held;
    }
    // LFO k on the shared phase at ph, wrapped or not, with the shared depth.
    void shared(int k, float ph, bool wrapped, float depth)
    {
        params[kResetMode + k] = 0.5f;
        globalPhase[k] = ph;
        globalWrapped[k] = wrapped ? 1 : 0;
        globalDepth[k] = depth;
    }
};

std::unique_ptr<LfoRig> makeRig()
{
    return std::make_unique<LfoRig>();
}

// The documented shape at warped position x.
double shapeAt(int shape, double x)
{
    switch (shape)
    {
    case kSine:
        return 0.5 + 0.5 * std::sin(kTwoPi * x);
    case kTriangle:
        return std::fabs(1.0 - 2.0 * x);
    case kSawUp:
        return x;
    case kSawDown:
        return 1.0 - x;
    case kSquare:
        return x >= 0.5 ? 1.0 : 0.0;
    }
    return -1;
}

// The documented symmetry warp: phase 0..symmetry onto 0..0.5, symmetry..1 onto 0.5..1.
double warp(double ph, double symmetry)
{
    return ph >= symmetry ? (ph - symmetry) * 0.5 / (1.0 - symmetry) + 0.5 : ph * 0.5 / symmetry;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

TEST(LfoSetup, FreeRateIsADoublingPerTenthOfTheSpeedRange)
{
    // One tick per 128 samples: rate x sampleRate / 128 = 0.013427734375 x 2^(10 x) Hz, at any rate.
    struct Case
    {
        float speed, globalSpeed, sampleRate;
        double x;
    };
    const Case cases[] = {
        {0.001f, 0.5f, 44100, 0.001}, {0.25f, 0.5f, 44100, 0.25}, {0.5f, 0.5f, 48000, 0.5},
        {1.0f, 0.5f, 44100, 1.0},     {0.5f, 1.0f, 96000, 1.0}, // 0.5 + 2 x 1 - 1, limited to 1
        {0.3f, 0.7f, 44100, 0.7},                               // the global offset 2 x 0.7 - 1 = 0.4
        {0.3f, 0.0f, 44100, 0.0}, // 0.3 - 1 is limited to 0: the slowest rate, not off
        {0.8f, 0.25f, 192000, 0.3},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->sampleRateHz = c.sampleRate;
        rig->params[kGlobalSpeed] = c.globalSpeed;
        rig->params[kSpeed + 7] = c.speed;
        rig->setup();
        const double hz = rig->settings.rate[7] * c.sampleRate / 128.0;
        const double expected = 0.013427734375 * std::pow(2.0, 10.0 * c.x);
        EXPECT_NEAR(hz, expected, expected * 2e-6) << c.speed << " " << c.globalSpeed << " " << c.sampleRate;
    }
}

TEST(LfoSetup, SpeedBelowOneThousandthIsOffWhateverTheGlobalSpeed)
{
    struct Case
    {
        float speed, globalSpeed, sync;
        bool running;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, false},    {0.0009f, 1.0f, 0.0f, false}, {0.001f, 0.0f, 0.0f, true},
        {0.0009f, 1.0f, 1.0f, false}, {0.001f, 0.0f, 1.0f, true}, // synced "Off": 4 per tick
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->params[kGlobalSpeed] = c.globalSpeed;
        rig->params[kSpeed + 2] = c.speed;
        rig->params[kSync + 2] = c.sync;
        rig->setup();
        EXPECT_EQ(rig->settings.rate[2] != 0.0f, c.running) << c.speed << " " << c.sync;
    }
}

TEST(LfoSetup, SyncedCycleIsTwiceTheLabelledLengthPlus32Samples)
{
    // Cycle in samples = 128 / rate = 480 x L x sampleRate / tempo + 32 (L whole notes).
    struct Case
    {
        const char* name;
        int entry; // of the reversed division list, as picked through the speed with a centred global
        float globalSpeed;
        double wholeNotes;
        double sampleRate, tempo;
    };
    const Case cases[] = {
        {"1/1 at 120 BPM is 4 s + 32 samples", 14, 0.5f, 1.0, 44100, 120},
        {"16/1* is 18 whole notes", 1, 0.5f, 18.0, 44100, 120},
        {"1/32T", 30, 0.5f, 1.0 / 48, 44100, 120},
        {"1/4 at 90 BPM, 48 kHz", 20, 0.5f, 0.25, 48000, 90},
        {"2/1T at 400 BPM, 96 kHz", 12, 0.5f, 4.0 / 3, 96000, 400},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->sampleRateHz = static_cast<float>(c.sampleRate);
        rig->tempo = static_cast<float>(c.tempo);
        rig->params[kSync + 4] = 1.0f;
        rig->params[kGlobalSpeed] = c.globalSpeed;
        rig->params[kSpeed + 4] = periodPick(c.entry);
        rig->setup();
        const double cycle = 128.0 / rig->settings.rate[4];
        const double expected = 480.0 * c.wholeNotes * c.sampleRate / c.tempo + 32.0;
        EXPECT_NEAR(cycle, expected, expected * 1e-6) << c.name;
    }
    // The worked figure itself: 176400 + 32 samples.
    auto rig = makeRig();
    rig->params[kSync] = 1.0f;
    rig->params[kSpeed] = periodPick(14);
    rig->setup();
    EXPECT_NEAR(128.0 / rig->settings.rate[0], 4.0 * kRate + 32.0, 0.05);
}

TEST(LfoSetup, GlobalSpeedMovesTheSyncedDivisionAndOffStepsFourPerTick)
{
    auto rig = makeRig();
    for (int k = 0; k < 10; ++k)
        rig->params[kSync + k] = 1.0f;
    rig->params[kSpeed + 0] = 0.001f;        // entry 0, "Off": L = 0
    rig->params[kSpeed + 1] = periodPick(5); // "8/1" ...
    rig->params[kGlobalSpeed] = 0.75f;       // ... moved by 0.5: int((5.5 / 30.99 + 0.5) x 30.99) = 20
    rig->setup();
    EXPECT_NEAR(rig->settings.rate[1], 4.0 / (0.25 * 15.0 * 367.5 + 1.0), 1e-9);

    rig->params[kGlobalSpeed] = 0.5f;
    rig->setup();
    EXPECT_EQ(rig->settings.rate[0], 4.0f);
    EXPECT_NEAR(rig->settings.rate[1], 4.0 / (8.0 * 15.0 * 367.5 + 1.0), 1e-6 * rig->settings.rate[1]);
}

TEST(LfoSetup, ShapeSymmetryAndSmoothing)
{
    struct Case
    {
        float shape, symmetry, smooth;
        int32_t expectedShape;
        double expectedSymmetry, expectedSmoothing;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.0f, kSine, 0.5, 1.0 / 256},    // 2^(12 - 20)
        {0.167f, 0.0f, 1.0f, kTriangle, 0.001, 4096}, // int(1.0003); 2^12
        {0.5f, 1.0f, 0.5f, kSawUp, 0.999, 4},         // int(2.995)
        {shapePick(3), 0.25f, 0.25f, kSawDown, 0.2505, 1.0 / 8},
        {shapePick(4), 0.75f, 0.75f, kSquare, 0.7495, 128},
        {1.0f, 0.5f, 0.6f, kSampleHold, 0.5, 16}, // int(5.99); 2^(12 - 8)
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->params[kShape + 9] = c.shape;
        rig->params[kSymmetry + 9] = c.symmetry;
        rig->params[kSmooth + 9] = c.smooth;
        rig->setup();
        const LfoSettings& s = rig->settings;
        EXPECT_EQ(s.shape[9], c.expectedShape) << c.shape;
        EXPECT_NEAR(s.symmetry[9], c.expectedSymmetry, 1e-6) << c.symmetry;
        EXPECT_NEAR(s.firstHalfScale[9], 1.0 / c.expectedSymmetry, 1e-6 / c.expectedSymmetry) << c.symmetry;
        EXPECT_NEAR(s.secondHalfScale[9], 1.0 / (1.0 - c.expectedSymmetry), 2e-3 / (1.0 - c.expectedSymmetry))
            << c.symmetry;
        EXPECT_NEAR(s.smoothing[9], c.expectedSmoothing, c.expectedSmoothing * 1e-6) << c.smooth;
        EXPECT_NEAR(s.smoothingNorm[9], 1.0 / (c.expectedSmoothing + 1.0), 1e-7) << c.smooth;
    }
}

TEST(LfoSetup, EachIndexReadsItsOwnParameters)
{
    auto rig = makeRig();
    for (int k = 0; k < 10; ++k)
    {
        rig->params[kSpeed + k] = 0.1f * static_cast<float>(k) + 0.05f;
        rig->params[kShape + k] = shapePick(k % 6);
    }
    rig->setup();
    for (int k = 0; k < 10; ++k)
    {
        const double x = 0.1 * k + 0.05;
        EXPECT_NEAR(rig->settings.rate[k], std::pow(2.0, 10.0 * x) * 1.71875 / kRate,
                    std::pow(2.0, 10.0 * x) * 1.71875 / kRate * 2e-6)
            << k;
        EXPECT_EQ(rig->settings.shape[k], k % 6) << k;
    }
}

// ---------------------------------------------------------------------------------------------
// One tick

TEST(LfoTick, RestingLfoHoldsItsPhaseAndDrawsNothing)
{
    auto rig = makeRig();
    rig->params[kShape + 3] = 1.0f; // "S&H", which would draw at a wrap
    rig->params[kHumanize + 3] = 1.0f;
    rig->setup(); // "LFO Speed" 0: rate 0
    LfoState& st = rig->state;
    st.phase[3][2] = 0.3f;
    st.elapsed[3][2] = 256.0f;
    st.humanize[3][2] = 0.2f;
    st.value[3][2] = 0.7f;
    st.unipolarOut[3][2] = 0.4f;
    st.bipolarOut[3][2] = -0.4f;
    rig->tick(2, 3);
    EXPECT_EQ(st.unipolarOut[3][2], 1.0f);
    EXPECT_EQ(st.bipolarOut[3][2], 0.0f);
    EXPECT_EQ(st.phase[3][2], 0.3f);
    EXPECT_EQ(st.elapsed[3][2], 256.0f);
    EXPECT_EQ(st.humanize[3][2], 0.2f);
    EXPECT_EQ(st.value[3][2], 0.7f);
    EXPECT_EQ(rig->random.served, 0u);

    // Setting the speed back resumes from the frozen phase, with the humanize offset it had.
    rig->params[kSpeed + 3] = 0.5f;
    rig->setup();
    rig->tick(2, 3);
    EXPECT_NEAR(st.phase[3][2], 0.3 + 1.2 * 55.0 / kRate, 1e-7);
    EXPECT_EQ(st.elapsed[3][2], 384.0f);
}

TEST(LfoShapes, ShapedValueAtPhaseAndSymmetry)
{
    // On the shared phase with depth 1 the unsmoothed value is the shaped value y itself and the
    // bipolar value 2y - 1.
    struct Case
    {
        int shape;
        double symmetry;
        float phase;
    };
    const Case cases[] = {
        {kSine, 0.5, 0.0f},        {kSine, 0.5, 0.25f},      {kSine, 0.5, 0.75f},
        {kSine, 0.25, 0.125f},     {kSine, 0.25, 0.625f},    {kSine, 0.8, 0.9f},
        {kTriangle, 0.5, 0.0f},    {kTriangle, 0.5, 0.5f},   {kTriangle, 0.5, 0.25f},
        {kTriangle, 0.5, 0.75f},   {kTriangle, 0.2, 0.2f},   {kTriangle, 0.2, 0.1f},
        {kSawUp, 0.5, 0.3f},       {kSawUp, 0.8, 0.4f},      {kSawUp, 0.8, 0.9f},
        {kSawDown, 0.5, 0.3f},     {kSawDown, 0.1, 0.55f},   {kSquare, 0.5, 0.49f},
        {kSquare, 0.5, 0.5f},      {kSquare, 0.999, 0.998f}, {kSquare, 0.999, 0.9995f},
        {kSquare, 0.001, 0.0005f}, {kSquare, 0.001, 0.002f},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->setShape(1, c.shape, c.symmetry);
        rig->shared(1, c.phase, false, 1.0f);
        rig->tick(9, 1);
        const double y = shapeAt(c.shape, warp(c.phase, c.symmetry));
        EXPECT_NEAR(rig->state.value[1][9], y, 2e-6) << c.shape << " " << c.symmetry << " " << c.phase;
        EXPECT_NEAR(rig->state.bipolar[1][9], 2.0 * y - 1.0, 4e-6) << c.shape << " " << c.symmetry;
        EXPECT_EQ(rig->state.unipolarOut[1][9], rig->state.value[1][9]);
        EXPECT_EQ(rig->state.bipolarOut[1][9], rig->state.bipolar[1][9]);
    }
}

TEST(LfoShapes, ExtremeSymmetryKeepsTheSquareHighForAThousandthOrAllButOne)
{
    for (const auto& [symmetryParam, highShare] : {std::pair{0.0f, 0.999}, std::pair{1.0f, 0.001}})
    {
        auto rig = makeRig();
        rig->params[kSpeed + 0] = 0.5f;
        rig->params[kShape + 0] = shapePick(kSquare);
        rig->params[kSymmetry + 0] = symmetryParam;
        rig->params[kSmooth + 0] = 0.0f;
        rig->setup();
        rig->params[kResetMode + 0] = 0.5f;
        const int steps = 100000;
        int high = 0;
        for (int i = 0; i < steps; ++i)
        {
            rig->globalPhase[0] = (static_cast<float>(i) + 0.5f) / steps;
            rig->tick(0, 0);
            high += rig->state.value[0][0] > 0.5f ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<double>(high) / steps, highShare, 2.0 / steps) << symmetryParam;
    }
}

TEST(LfoShapes, PolyNoteStartsOneIncrementIntoTheShape)
{
    // The first tick after a note start sits at phase = rate: the sine just above its centre and
    // rising, the triangle just below its top, the saw up just above 0, the square low.
    const double rate = 55.0 / kRate; // speed 0.5
    struct Case
    {
        int shape;
        double expected;
    };
    const Case cases[] = {
        {kSine, 0.5 + 0.5 * std::sin(kTwoPi * rate)},
        {kTriangle, 1.0 - 2.0 * rate},
        {kSawUp, rate},
        {kSawDown, 1.0 - rate},
        {kSquare, 0.0},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->params[kSpeed + 5] = 0.5f;
        rig->params[kShape + 5] = shapePick(c.shape);
        rig->setup();
        rig->computeFades();
        rig->tick(4, 5);
        EXPECT_NEAR(rig->state.value[5][4], c.expected, 1e-6) << c.shape;
        if (c.shape == kSine)
        {
            rig->tick(4, 5);
            EXPECT_GT(rig->state.value[5][4], c.expected);
        }
    }
}

TEST(LfoTick, DepthScalesTheValueAboutOneAndTheBipolarAboutZero)
{
    struct Case
    {
        float depth, phase; // "Saw Up": y = phase at symmetry 0.5
    };
    const Case cases[] = {{1.0f, 0.25f}, {0.5f, 0.25f}, {0.0f, 0.8f}, {2.0f, 0.75f}, {0.25f, 1.0f}};
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->setShape(8, kSawUp, 0.5);
        rig->shared(8, c.phase, false, c.depth);
        rig->tick(0, 8);
        const double y = c.phase >= 1.0f ? 1.0 : c.phase; // phase 1 is x = 1
        EXPECT_NEAR(rig->state.value[8][0], (1.0 - c.depth) + c.depth * y, 2e-6) << c.depth << " " << c.phase;
        EXPECT_NEAR(rig->state.bipolar[8][0], (y - 0.5) * 2.0 * c.depth, 2e-6) << c.depth << " " << c.phase;
    }
}

TEST(LfoTick, OutputsAreOnePoleSmoothed)
{
    // "LFO Smooth" 0.5: coefficient 4, out = (in + 4 out) / 5; at 0 the outputs follow within 2^-8.
    auto rig = makeRig();
    rig->params[kSpeed + 6] = 0.5f;
    rig->params[kShape + 6] = shapePick(kSawUp);
    rig->params[kSmooth + 6] = 0.5f;
    rig->setup();
    rig->shared(6, 0.25f, false, 0.5f);
    LfoState& st = rig->state;
    st.unipolarOut[6][1] = 1.0f;
    st.bipolarOut[6][1] = 0.0f;
    double uni = 1.0, bi = 0.0;
    for (float ph : {0.25f, 0.5f, 0.75f, 0.1f})
    {
        rig->globalPhase[6] = ph;
        rig->tick(1, 6);
        const double value = 0.5 + 0.5 * ph;
        const double bipolar = (ph - 0.5) * 2.0 * 0.5;
        uni = (value + 4.0 * uni) / 5.0;
        bi = (bipolar + 4.0 * bi) / 5.0;
        EXPECT_NEAR(st.unipolarOut[6][1], uni, 1e-6) << ph;
        EXPECT_NEAR(st.bipolarOut[6][1], bi, 1e-6) << ph;
    }

    rig->params[kSmooth + 6] = 0.0f;
    rig->setup();
    st.unipolarOut[6][1] = 1.0f;
    rig->globalPhase[6] = 0.0f; // value 0.5
    rig->tick(1, 6);
    EXPECT_NEAR(st.unipolarOut[6][1], (0.5 + 1.0 / 256) / (1.0 + 1.0 / 256), 1e-7);
}

TEST(LfoTick, OwnPhaseAdvancesByKeyRateHumanizeAndSpeed)
{
    struct Case
    {
        float keySpeed, humanize, speedMod, phase;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 0.0f},   {2.0f, 0.0f, 1.0f, 0.5f},    {1.0f, 0.5f, 1.0f, 0.1f},
        {0.5f, 0.25f, 16.0f, 0.2f}, {1.5f, 1.0f, 0.0625f, 0.9f}, {2.0f, 0.0f, 1.0f, 0.999f}, // a wrap
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->params[kSpeed + 2] = 0.7f; // 2^7 x 1.71875 / 44100 per tick
        rig->setup();
        LfoState& st = rig->state;
        st.keySpeed[2][3] = c.keySpeed;
        st.humanize[2][3] = c.humanize;
        st.speedMod[2][3] = c.speedMod;
        st.phase[2][3] = c.phase;
        rig->tick(3, 2);
        const double step = c.keySpeed * (128.0 * 1.71875 / kRate) * (c.humanize + 1.0) * c.speedMod;
        const double expected = std::fmod(c.phase + step, 1.0);
        EXPECT_NEAR(st.phase[2][3], expected, 1e-6) << c.keySpeed << " " << c.humanize << " " << c.speedMod;
        EXPECT_EQ(st.elapsed[2][3], 128.0f);
    }
}

TEST(LfoTick, WrapDrawsHumanizeBeforeTheSampleAndHold)
{
    auto rig = makeRig();
    rig->ownSampleHold(0, 7, 0.25f, 0.5f, 0.9f, 0.3f);
    LfoState& st = rig->state;
    rig->random.draws = {32767, 8192};
    rig->tick(7, 0); // 0.9 + 0.25 = 1.15: a wrap
    EXPECT_EQ(rig->random.served, 2u);
    EXPECT_NEAR(st.phase[0][7], 0.15, 1e-6);
    EXPECT_FLOAT_EQ(st.humanize[0][7], 0.5f);                // 32767 / 32767 x 0.5
    EXPECT_FLOAT_EQ(st.heldValue[0][7], 8192.0f / 32767.0f); // the second draw
    EXPECT_FLOAT_EQ(st.value[0][7], 8192.0f / 32767.0f);

    // Without a wrap nothing is drawn and the held value stays; the new humanize speeds the phase.
    rig->tick(7, 0);
    EXPECT_EQ(rig->random.served, 2u);
    EXPECT_NEAR(st.phase[0][7], 0.15 + 0.25 * 1.5, 1e-6);
    EXPECT_FLOAT_EQ(st.heldValue[0][7], 8192.0f / 32767.0f);
}

TEST(LfoTick, DrawsUseOnlyTheLow15Bits)
{
    auto rig = makeRig();
    rig->setShape(0, kSampleHold, 0.5);
    rig->shared(0, 0.5f, true, 1.0f);
    rig->random.draws = {0x12345 | 0x7FFF0000};
    rig->tick(0, 0);
    EXPECT_FLOAT_EQ(rig->state.heldValue[0][0], static_cast<float>(0x2345) / 32767.0f);
}

TEST(LfoTick, PhaseOfExactlyOneWrapsToZeroWithoutDraws)
{
    auto rig = makeRig();
    rig->ownSampleHold(4, 0, 0.25f, 1.0f, 0.75f, 0.6f);
    LfoState& st = rig->state;
    rig->tick(0, 4);
    EXPECT_EQ(st.phase[4][0], 0.0f);
    EXPECT_EQ(rig->random.served, 0u);
    EXPECT_EQ(st.heldValue[4][0], 0.6f);
    EXPECT_EQ(st.humanize[4][0], 0.0f);
}

TEST(LfoTick, SyncedOffStandsStillButDrawsEveryTick)
{
    // Rate 4: the phase returns to itself modulo 1 (humanize 0 keeps it so) and every tick wraps.
    auto rig = makeRig();
    rig->params[kSync + 9] = 1.0f;
    rig->params[kSpeed + 9] = 0.001f; // entry 0, "Off"
    rig->params[kShape + 9] = shapePick(kSampleHold);
    rig->setup();
    rig->computeFades();
    ASSERT_EQ(rig->settings.rate[9], 4.0f);
    LfoState& st = rig->state;
    st.phase[9][5] = 0.375f;
    rig->random.draws = {0, 100, 0, 200, 0, 300};
    for (int t = 1; t <= 3; ++t)
    {
        rig->tick(5, 9);
        EXPECT_EQ(st.phase[9][5], 0.375f) << t;
        EXPECT_EQ(rig->random.served, 2u * t);
        EXPECT_FLOAT_EQ(st.heldValue[9][5], 100.0f * t / 32767.0f) << t;
    }
}

TEST(LfoTick, SyncedWholeNoteCompletesEightCyclesIn32Seconds256Samples)
{
    // 8 cycles of 4 s + 32 samples at 44100 Hz are 1411456 samples, 11027 ticks exactly: the eighth
    // wrap comes at tick 11027 or, with the phase's rounding, 11028; without the 32 samples it
    // would come at 11025.
    auto rig = makeRig();
    rig->params[kSync + 3] = 1.0f;
    rig->params[kSpeed + 3] = periodPick(14);
    rig->setup();
    rig->computeFades();
    LfoState& st = rig->state;
    int wraps = 0;
    int eighth = 0;
    float previous = 0.0f;
    for (int t = 1; t <= 11040 && eighth == 0; ++t)
    {
        rig->tick(0, 3);
        if (st.phase[3][0] < previous)
            ++wraps;
        previous = st.phase[3][0];
        if (wraps == 8)
            eighth = t;
    }
    EXPECT_GE(eighth, 11027);
    EXPECT_LE(eighth, 11028);
}

TEST(LfoTick, ResetModeDecidesOwnOrSharedPhase)
{
    struct Case
    {
        float mode;
        bool shared;
    };
    const Case cases[] = {{0.0f, false},  {0.167f, false}, {0.33f, false}, {0.3329f, false},
                          {0.333f, true}, {0.502f, true},  {0.836f, true}, {1.0f, true}};
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->setShape(2, kSawUp, 0.5);
        rig->params[kResetMode + 2] = c.mode;
        rig->globalPhase[2] = 0.6f;
        rig->globalDepth[2] = 1.0f;
        LfoState& st = rig->state;
        st.phase[2][1] = 0.2f;
        rig->tick(1, 2);
        if (c.shared)
        {
            EXPECT_FLOAT_EQ(st.value[2][1], 0.6f) << c.mode;
            EXPECT_EQ(st.phase[2][1], 0.2f) << c.mode;
            EXPECT_EQ(st.elapsed[2][1], 0.0f) << c.mode;
        }
        else
        {
            EXPECT_NEAR(st.value[2][1], 0.21, 1e-6) << c.mode;
            EXPECT_EQ(st.elapsed[2][1], 128.0f) << c.mode;
        }
    }
}

TEST(LfoTick, SharedPhaseIgnoresFadeAndDrawsOnlyTheSampleAndHold)
{
    auto rig = makeRig();
    rig->params[kAttack + 7] = 1.0f; // a 16 s fade-in that the shared path does not see
    rig->params[kDecay + 7] = 0.0f;
    rig->params[kHumanize + 7] = 1.0f;
    rig->computeFades();
    rig->setShape(7, kSampleHold, 0.5);
    rig->shared(7, 0.1f, true, 1.5f); // a Free LFO's depth may exceed 1
    LfoState& st = rig->state;
    st.humanize[7][0] = 0.25f;
    st.humanize[7][1] = 0.25f;
    rig->random.draws = {32767, 0};
    rig->tick(0, 7);
    rig->tick(1, 7); // the same shared wrap: each voice draws its own value
    EXPECT_EQ(rig->random.served, 2u);
    EXPECT_FLOAT_EQ(st.heldValue[7][0], 1.0f);
    EXPECT_FLOAT_EQ(st.heldValue[7][1], 0.0f);
    EXPECT_FLOAT_EQ(st.value[7][0], -0.5f + 1.5f * 1.0f);
    EXPECT_FLOAT_EQ(st.bipolar[7][1], -0.5f * 2.0f * 1.5f);
    EXPECT_EQ(st.humanize[7][0], 0.25f);
    EXPECT_EQ(st.elapsed[7][0], 0.0f);

    rig->globalWrapped[7] = 0;
    rig->tick(0, 7);
    EXPECT_EQ(rig->random.served, 2u);
    EXPECT_FLOAT_EQ(st.heldValue[7][0], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Fade

namespace
{
// The depth of LFO k of voice v after its latest own-phase tick: "Square" at a phase far below its
// midpoint is 0, so the bipolar value is -depth.
float depthOf(const LfoRig& rig, int k, int v)
{
    return -rig.state.bipolar[k][v];
}

// A slow "Square" on LFO k, whose phase stays near 0 for the ticks of the fade tests.
void slowSquare(LfoRig& rig, int k)
{
    rig.params[kSpeed + k] = 0.001f;
    rig.params[kGlobalSpeed] = 0.0f;
    rig.params[kShape + k] = shapePick(kSquare);
    rig.setup();
}
} // namespace

TEST(LfoFade, AttackOfOneHalfReachesFullDepthAtTick45)
{
    // 2^7 = 128 ms: floor(128 x 44.1 + 0.5) = 5645 samples; the depth grows by 128 / 5645 a tick.
    auto rig = makeRig();
    rig->params[kAttack + 4] = 0.5f;
    slowSquare(*rig, 4);
    rig->computeFades();
    const double attack = std::floor(128.0 * 44.1 + 0.5);
    for (int t = 1; t <= 60; ++t)
    {
        rig->tick(6, 4);
        const double expected = std::min(128.0 * t / attack, 1.0);
        EXPECT_NEAR(depthOf(*rig, 4, 6), expected, 1e-6) << t;
        if (t == 44)
        {
            EXPECT_LT(depthOf(*rig, 4, 6), 1.0f);
        }
        if (t >= 45)
        {
            EXPECT_EQ(depthOf(*rig, 4, 6), 1.0f) << t;
        }
    }
}

TEST(LfoFade, AttackAndDecayShapeTheDepth)
{
    // Lengths floor(2^(14 v) x 44.1 + 0.5): attack 0 -> 44, decay 0.5 -> 5645, attack or decay 0.25 -> 499.
    struct Case
    {
        const char* name;
        float attack, decay;
        int tick;
        double expected;
    };
    const double a0 = 44.0;
    const double d05 = 5645.0;
    const double d025 = std::floor(std::pow(2.0, 3.5) * 44.1 + 0.5);
    const Case cases[] = {
        {"ShortestAttackIsFullAtTheFirstTick", 0.0f, 1.0f, 1, 1.0},
        {"DecayFallsLinearlyAfterTheAttack", 0.0f, 0.5f, 1, 1.0 - (128.0 - a0) / d05},
        {"DecayHalfWay", 0.0f, 0.5f, 20, 1.0 - (2560.0 - a0) / d05},
        {"DecayJustBeforeItsEnd", 0.0f, 0.5f, 44, 1.0 - (5632.0 - a0) / d05},
        {"DecayEndsAtZero", 0.0f, 0.5f, 45, 0.0},
        {"DecayStaysAtZero", 0.0f, 0.5f, 200, 0.0},
        {"ShortDecay", 0.0f, 0.25f, 2, 1.0 - (256.0 - a0) / d025},
        {"DecayAt0Point99StillFades", 0.0f, 0.99f, 100,
         1.0 - (12800.0 - a0) / std::floor(std::pow(2.0, 14 * 0.99) * 44.1 + 0.5)},
        {"DecayAbove0Point99HoldsFullDepth", 0.0f, 0.991f, 2000, 1.0},
        {"AttackStillRisingAtTick3", 0.25f, 0.25f, 3, 384.0 / d025},
        {"AttackThenDecay", 0.25f, 0.25f, 4, 1.0 - (512.0 - d025) / d025},
        {"AttackRising", 0.25f, 0.25f, 2, 256.0 / d025},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->params[kAttack + 1] = c.attack;
        rig->params[kDecay + 1] = c.decay;
        slowSquare(*rig, 1);
        rig->computeFades();
        for (int t = 0; t < c.tick; ++t)
            rig->tick(0, 1);
        EXPECT_NEAR(depthOf(*rig, 1, 0), c.expected, 2e-6) << c.name;
    }
}

TEST(LfoFade, DepthModScalesTheFadedDepth)
{
    auto rig = makeRig();
    slowSquare(*rig, 8);
    rig->computeFades();
    rig->state.depthMod[8][2] = 0.4f;
    rig->tick(2, 8);
    EXPECT_FLOAT_EQ(depthOf(*rig, 8, 2), 0.4f);
}

// ---------------------------------------------------------------------------------------------
// The voice's LFO step

TEST(LfoVoiceStep, DestinationValuesReachTheVoicesLfoState)
{
    auto rig = makeRig();
    const int v = 11;
    for (int code = 0; code < kModRowSize; ++code)
        rig->destinations[v][code] = 0.01f * static_cast<float>(code);
    LfoState& st = rig->state;
    for (int k = 0; k < 10; ++k)
        st.amountMod[k][v] = 0.125f; // not a note start's 0, to see which ones are left alone
    rig->tickVoice(v);
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_FLOAT_EQ(st.speedMod[k][v], 0.01f * kSpeedCodes[k]) << k;
        const float amountMod = kAmountCodes[k] != 0 ? 0.01f * kAmountCodes[k] : 0.125f;
        EXPECT_FLOAT_EQ(st.amountMod[k][v], amountMod) << k;
        const float depth = k >= 6 ? 0.01f * kDepthCodes[k - 6] : 1.0f;
        EXPECT_FLOAT_EQ(st.depthMod[k][v], depth) << k;
        EXPECT_EQ(st.speedMod[k][v - 1], 1.0f) << "another voice";
    }
}

TEST(LfoVoiceStep, AmountIsLimitedAndComesFromTheVoiceTickedLast)
{
    struct Case
    {
        float amount, globalAmount, amountMod;
        double expected;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0}, {0.6f, 0.5f, -0.2f, 0.4}, {0.6f, 0.25f, 0.0f, 0.1}, {0.2f, 0.5f, -0.5f, 0.0},
        {0.8f, 1.0f, 0.3f, 1.0}, {0.3f, 0.75f, 0.1f, 0.9}, {0.0f, 0.0f, 0.0f, 0.0},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        rig->params[kGlobalAmount] = c.globalAmount;
        rig->params[kAmount + 3] = c.amount;
        rig->destinations[2][75] = c.amountMod; // "Filt B LFO Amt"
        rig->tickVoice(2);
        EXPECT_NEAR(rig->state.amount[3], c.expected, 1e-6)
            << c.amount << " " << c.globalAmount << " " << c.amountMod;
    }

    // One amount per index: the next voice's tick replaces it.
    auto rig = makeRig();
    rig->params[kAmount + 5] = 0.5f;
    rig->destinations[0][7] = 0.25f; // "Vibrato Amt"
    rig->destinations[1][7] = -0.25f;
    rig->tickVoice(0);
    EXPECT_FLOAT_EQ(rig->state.amount[5], 0.75f);
    rig->tickVoice(1);
    EXPECT_FLOAT_EQ(rig->state.amount[5], 0.25f);
    // A Free LFO has no amount offset: only its parameter and the global amount.
    rig->params[kAmount + 6] = 0.7f;
    rig->params[kGlobalAmount] = 0.4f;
    rig->tickVoice(1);
    EXPECT_NEAR(rig->state.amount[6], 0.5, 1e-6);
}

TEST(LfoVoiceStep, FreeLfosBecomeTheVoicesSources)
{
    auto rig = makeRig();
    const int v = 6;
    for (int j = 0; j < 4; ++j)
    {
        rig->params[kSpeed + 6 + j] = 0.5f;
        rig->params[kShape + 6 + j] = shapePick(kSawUp);
        rig->params[kSmooth + 6 + j] = 0.5f;
        rig->params[kResetMode + 6 + j] = 0.5f;
        rig->globalPhase[6 + j] = 0.2f * static_cast<float>(j + 1);
        rig->globalDepth[6 + j] = 0.5f;
    }
    rig->setup();
    rig->exp[v][4] = rig->lin[v][4] = -3.0f;
    rig->exp[v][9] = rig->lin[v][9] = -3.0f;
    for (int j = 0; j < 4; ++j)
    {
        rig->state.unipolarOut[6 + j][v] = 1.0f; // resting outputs before the tick
        rig->state.bipolarOut[6 + j][v] = 0.0f;
    }
    rig->tickVoice(v);
    for (int j = 0; j < 4; ++j)
    {
        const double y = 0.2 * (j + 1);
        const double uni = ((1.0 - 0.5) + 0.5 * y + 4.0 * 1.0) / 5.0;
        const double bi = ((y - 0.5) * 2.0 * 0.5) / 5.0;
        EXPECT_NEAR(rig->exp[v][kFreeSourceFirst + j], uni, 1e-6) << j;
        EXPECT_NEAR(rig->lin[v][kFreeSourceFirst + j], bi, 1e-6) << j;
        EXPECT_EQ(rig->exp[v][kFreeSourceFirst + j], rig->state.unipolarOut[6 + j][v]);
        EXPECT_EQ(rig->exp[v - 1][kFreeSourceFirst + j], 0.0f) << "another voice";
    }
    EXPECT_EQ(rig->exp[v][4], -3.0f);
    EXPECT_EQ(rig->lin[v][9], -3.0f);
}

TEST(LfoVoiceStep, FreeLfoDepthOnTheOwnPhaseIsItsAmountDestination)
{
    // Free C on its own phase: the depth is the fade (full here) times "Free C LFO Amt".
    auto rig = makeRig();
    slowSquare(*rig, 8);
    rig->computeFades();
    rig->destinations[3][87] = 0.3f;
    rig->tickVoice(3);
    EXPECT_FLOAT_EQ(depthOf(*rig, 8, 3), 0.3f);
    EXPECT_FLOAT_EQ(rig->lin[3][kFreeSourceFirst + 2], rig->state.bipolarOut[8][3]);
}

TEST(LfoVoiceStep, TicksTheTenLfosInIndexOrder)
{
    // Every LFO "S&H" on a wrapped shared phase: draw i goes to LFO i.
    auto rig = makeRig();
    for (int k = 0; k < 10; ++k)
    {
        rig->setShape(k, kSampleHold, 0.5);
        rig->shared(k, 0.5f, true, 1.0f);
        rig->random.draws.push_back(1000 * (k + 1));
    }
    rig->tickVoice(0);
    EXPECT_EQ(rig->random.served, 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(rig->state.heldValue[k][0], 1000.0f * (k + 1) / 32767.0f) << k;
}

TEST(LfoVoiceStep, SpeedDestinationDrivesTheOwnPhase)
{
    // "Vibrato Speed" 4 on LFO 5: four times the step of an unmodulated voice.
    auto rig = makeRig();
    rig->params[kSpeed + 5] = 0.5f;
    rig->setup();
    rig->destinations[9][6] = 4.0f;
    rig->tickVoice(9);
    rig->tickVoice(8);
    EXPECT_NEAR(rig->state.phase[5][9], 4.0 * 55.0 / kRate, 1e-7);
    EXPECT_NEAR(rig->state.phase[5][8], 55.0 / kRate, 1e-7);
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(LfoTick, NonFiniteSpeedFactorRestartsThePhaseInsteadOfPoisoningIt)
{
    for (float factor : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        auto rig = makeRig();
        rig->params[kSpeed + 0] = 0.5f;
        rig->setup();
        rig->computeFades();
        LfoState& st = rig->state;
        st.phase[0][0] = 0.4f;
        st.speedMod[0][0] = factor;
        rig->tick(0, 0);
        EXPECT_EQ(st.phase[0][0], 0.0f) << factor;
        EXPECT_TRUE(std::isfinite(st.unipolarOut[0][0])) << factor;
        EXPECT_TRUE(std::isfinite(st.bipolarOut[0][0])) << factor;
        st.speedMod[0][0] = 1.0f;
        rig->tick(0, 0);
        EXPECT_NEAR(st.phase[0][0], 55.0 / kRate, 1e-7) << factor;
    }
}

TEST(LfoSetup, NonFiniteTempoRatioLeavesTheLfoOff)
{
    auto rig = makeRig();
    rig->params[kSync + 0] = 1.0f;
    rig->params[kSpeed + 0] = 0.001f; // "Off": 0 x rateOverTempo
    rig->params[kSync + 1] = 1.0f;
    rig->params[kSpeed + 1] = periodPick(14);
    setupLfos(rig->settings, rig->params.data(), 1.0f / 44100.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(rig->settings.rate[0], 0.0f);
    EXPECT_EQ(rig->settings.rate[1], 0.0f);
}

TEST(LfoTick, VoiceOrIndexOutsideTheirRangeChangeNothing)
{
    auto rig = makeRig();
    rig->params[kSpeed + 0] = 0.5f;
    rig->setup();
    auto before = std::make_unique<LfoState>(rig->state);
    for (const auto& [v, k] : {std::pair{-1, 0}, std::pair{16, 0}, std::pair{0, -1}, std::pair{0, 10}})
    {
        rig->tick(v, k);
        EXPECT_EQ(std::memcmp(before.get(), &rig->state, sizeof(LfoState)), 0) << v << " " << k;
    }
    for (int v : {-1, 16, 1000})
    {
        rig->tickVoice(v);
        EXPECT_EQ(std::memcmp(before.get(), &rig->state, sizeof(LfoState)), 0) << v;
    }
}

// ---------------------------------------------------------------------------------------------
// The shared phases

TEST(LfoGlobalPhases, AdvanceByRateAndWrapStrictlyAboveOne)
{
    struct Case
    {
        float phase, rate;
        double expected;
        uint8_t wrapped;
    };
    const Case cases[] = {
        {0.5f, 0.25f, 0.75, 0}, {0.75f, 0.25f, 1.0, 0}, // exactly 1: no wrap in this step
        {1.0f, 0.25f, 0.25, 1}, {0.9f, 0.2f, 0.1, 1},   {0.3f, 0.0f, 0.3, 0}, // rate 0 keeps the phase
        {0.6f, 4.0f, 0.6, 1}, // synced "Off": a wrap in every step, the fraction kept
        {0.0f, 1.0f, 1.0, 0},   {0.5f, 1.0f, 0.5, 1},
    };
    for (const Case& c : cases)
    {
        float phase[10]{};
        uint8_t wrapped[10]{};
        LfoSettings settings;
        phase[3] = c.phase;
        wrapped[3] = 1 - c.wrapped;
        settings.rate[3] = c.rate;
        advanceGlobalLfoPhases(phase, wrapped, settings);
        EXPECT_NEAR(phase[3], c.expected, 1e-6) << c.phase << " " << c.rate;
        EXPECT_EQ(wrapped[3], c.wrapped) << c.phase << " " << c.rate;
    }
}

TEST(LfoGlobalPhases, AllTenAdvanceAndTheFlagLastsOneStep)
{
    auto rig = makeRig();
    for (int k = 0; k < 10; ++k)
        rig->params[kSpeed + k] = 0.5f + 0.05f * static_cast<float>(k);
    rig->params[kSpeed + 4] = 0.0f; // off: keeps its phase
    rig->setup();
    float phase[10]{};
    uint8_t wrapped[10]{};
    phase[4] = 0.5f;
    int wraps[10]{};
    const int steps = 2000;
    for (int s = 0; s < steps; ++s)
    {
        advanceGlobalLfoPhases(phase, wrapped, rig->settings);
        for (int k = 0; k < 10; ++k)
        {
            wraps[k] += wrapped[k];
            EXPECT_GE(phase[k], 0.0f);
            EXPECT_LE(phase[k], 1.0f);
        }
    }
    for (int k = 0; k < 10; ++k)
    {
        const double rate = k == 4 ? 0.0 : std::pow(2.0, 10.0 * (0.5 + 0.05 * k)) * 1.71875 / kRate;
        EXPECT_NEAR(wraps[k], std::floor(steps * rate), 1.0) << k;
    }
    EXPECT_EQ(phase[4], 0.5f);
}

TEST(LfoGlobalPhases, VoicesOnTheSharedPhaseFollowItTogether)
{
    // Two voices in "Free" mode read the same phase between advances; the fade and the voices' own
    // speed factors play no part.
    auto rig = makeRig();
    rig->params[kSpeed + 2] = 0.6f;
    rig->params[kShape + 2] = shapePick(kSawUp);
    rig->params[kResetMode + 2] = 0.5f;
    rig->params[kAttack + 2] = 1.0f;
    rig->params[kSmooth + 2] = 0.0f;
    rig->setup();
    rig->computeFades();
    rig->state.speedMod[2][1] = 16.0f;
    for (int step = 0; step < 50; ++step)
    {
        advanceGlobalLfoPhases(rig->globalPhase, rig->globalWrapped, rig->settings);
        rig->tick(0, 2);
        rig->tick(1, 2);
        EXPECT_EQ(rig->state.value[2][0], rig->state.value[2][1]) << step;
        EXPECT_NEAR(rig->state.value[2][0], rig->globalPhase[2], 1e-6) << step;
    }
}
