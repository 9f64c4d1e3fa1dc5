#include "voice/Oscillators.h"

#include "tests/support/Spectrum.h"
#include "tests/voice/OscillatorRig.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr double kPhaseCycle = 8388608.0; // 0x800000 phase units per cycle
constexpr float kEps = 1e-15f;
constexpr int kOscA = 0, kOscB = 1, kOscC = 2, kOscD = 3;
// Render kinds as the engine composes them.
constexpr int32_t kindOfA(int shaping, bool symmetry)
{
    return 3 + shaping + 3 * (symmetry ? 1 : 0);
}
constexpr int32_t kindOfB(int shaping, bool symmetry, int mode)
{
    return 3 + shaping + 3 * (symmetry ? 1 : 0) + 6 * mode;
}
constexpr int32_t kindOfCtoF(int shaping, int mode)
{
    return 3 + shaping + 3 * mode;
}
constexpr int kModeFm = 0, kModeRing = 1, kModeSync = 2;

// round(y) as the oscillators define it: y + 0.5 in double precision, truncated toward zero.
int32_t engineRound(double y)
{
    return static_cast<int32_t>(y + 0.5);
}

// The next value of the engine's generator, for counting draws.
uint32_t lcgStep(uint32_t x)
{
    return x * 214013u + 2531011u;
}

int drawsBetween(uint32_t before, uint32_t after)
{
    for (int n = 0; n <= 16; ++n, before = lcgStep(before))
        if (before == after)
            return n;
    return -1;
}

void renderOne(OscillatorRig& rig, int osc, float fmIn = 0.0f)
{
    if (osc == kOscA)
        renderOscA(rig.osc(), rig.state, rig.randomState, 0);
    else if (osc == kOscB)
        renderOscB(rig.osc(), rig.state, rig.randomState, 0, fmIn);
    else
        renderOsc(osc, rig.osc(), rig.state, rig.randomState, 0, fmIn);
}

// Mean frequency in Hz of a signal from its first and last rising zero crossings, each placed by
// linear interpolation between the two samples around it.
double zeroCrossingFrequency(const std::vector<float>& x)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t t = 1; t < x.size(); ++t)
        if (x[t - 1] < 0 && x[t] >= 0)
        {
            const double at = (t - 1) + x[t - 1] / (x[t - 1] - x[t]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    return (crossings - 1) / (last - first) * kSampleRate;
}

using testing_support::fft;

// Amplitude of each bin of one block (a sine of amplitude a on an exact bin reads a).
std::vector<double> amplitudeSpectrum(const std::vector<float>& x)
{
    std::vector<std::complex<double>> a(x.begin(), x.end());
    fft(a);
    std::vector<double> amplitude(x.size() / 2);
    for (size_t k = 0; k < amplitude.size(); ++k)
        amplitude[k] = std::abs(a[k]) * 2.0 / static_cast<double>(x.size());
    return amplitude;
}

// Averaged power spectrum of consecutive blocks of size n (Hann window).
std::vector<double> averagedPower(const std::vector<float>& x, size_t n)
{
    std::vector<double> power(n / 2, 0.0);
    const size_t blocks = x.size() / n;
    for (size_t b = 0; b < blocks; ++b)
    {
        std::vector<std::complex<double>> a(n);
        for (size_t i = 0; i < n; ++i)
            a[i] = x[b * n + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n));
        fft(a);
        for (size_t k = 0; k < n / 2; ++k)
            power[k] += std::norm(a[k]) / static_cast<double>(blocks);
    }
    return power;
}

// Mean power per bin over bins [from, to), in dB.
double bandDb(const std::vector<double>& power, size_t from, size_t to)
{
    double sum = 0;
    for (size_t k = from; k < to; ++k)
        sum += power[k];
    return 10.0 * std::log10(sum / static_cast<double>(to - from));
}

std::vector<float> renderOutputs(OscillatorRig& rig, int osc, int samples, bool wholeVoice = false)
{
    std::vector<float> out(samples);
    for (int t = 0; t < samples; ++t)
    {
        ++rig.osc().sampleCounter;
        if (wholeVoice)
            rig.render();
        else
            renderOne(rig, osc);
        out[t] = rig.state.output[osc][0];
    }
    return out;
}
} // namespace

// --- Pitch -----------------------------------------------------------------------------------------

struct PitchCase
{
    int osc;
    int32_t increment;
    int factor;
};

TEST(OscillatorPitch, SineAtKnownIncrementsIsWithinATenthOfACent)
{
    const PitchCase cases[] = {
        {kOscA, 19021, 1},   {kOscA, 83682, 1}, {kOscA, 20920, 4},  {kOscA, 333231, 1},
        {kOscB, 41841, 2},   {kOscB, 83682, 1}, {kOscC, 167364, 1}, {kOscC, 10460, 4},
        {kOscD, 1111111, 1}, {4, 61234, 2},     {5, 250000, 1},
    };
    for (const PitchCase& c : cases)
    {
        auto rig = makeRig();
        rig->renderKind[c.osc] = c.osc == kOscA ? kindOfA(0, false) : kindOfCtoF(0, kModeFm);
        rig->waveSlot[c.osc] = kSineSlot;
        rig->phaseIncrement[c.osc][0] = c.increment;
        rig->level[c.osc][0] = 1.0f / static_cast<float>(c.factor);
        rig->setOversampling(c.factor);
        const std::vector<float> out = renderOutputs(*rig, c.osc, 2 * 44100);
        const double expected = c.increment * static_cast<double>(c.factor) * kSampleRate / kPhaseCycle;
        const double cents = 1200.0 * std::log2(zeroCrossingFrequency(out) / expected);
        EXPECT_LT(std::fabs(cents), 0.1)
            << "osc " << c.osc << " increment " << c.increment << " x" << c.factor;
    }
}

// --- Phase ----------------------------------------------------------------------------------------

TEST(OscillatorPhase, OscillatorAOffStillAdvancesItsPhaseAndWritesNothing)
{
    auto rig = makeRig();
    rig->renderKind[kOscA] = 0;
    rig->phaseIncrement[kOscA][0] = 0x300000;
    rig->setOversampling(2);
    rig->state.output[kOscA][0] = 0.125f;
    renderOne(*rig, kOscA);
    EXPECT_EQ(rig->state.phase[kOscA][0], 0x600000);
    renderOne(*rig, kOscA);
    EXPECT_EQ(rig->state.phase[kOscA][0], (0xC00000) & 0x7FFFFF);
    EXPECT_EQ(rig->state.output[kOscA][0], 0.125f);
}

TEST(OscillatorPhase, OscillatorsBToFFreezeTheirPhaseWhileOffOrPlayingNoise)
{
    for (int osc = kOscB; osc < kOscCount; ++osc)
        for (int32_t kind : {0, 1, 2, 99})
        {
            auto rig = makeRig();
            rig->renderKind[osc] = kind;
            rig->phaseIncrement[osc][0] = 12345;
            rig->state.phase[osc][0] = 777;
            rig->state.output[osc][0] = 0.5f;
            const uint32_t randomBefore = rig->randomState;
            renderOne(*rig, osc, 0.3f);
            EXPECT_EQ(rig->state.phase[osc][0], 777) << osc << " kind " << kind;
            if (kind == 0 || kind == 99)
            {
                EXPECT_EQ(rig->state.output[osc][0], 0.5f);
                EXPECT_EQ(rig->randomState, randomBefore);
            }
        }
}

TEST(OscillatorPhase, OversamplingReadsOneIncrementApartAndAveragesThroughTheLevel)
{
    for (int factor : {1, 2, 4})
    {
        auto rig = makeRig();
        rig->renderKind[kOscC] = kindOfCtoF(0, kModeFm);
        rig->waveSlot[kOscC] = kRampSlot;
        rig->phaseIncrement[kOscC][0] = 5 * 2048; // five table entries per sub-step
        rig->level[kOscC][0] = 1.0f / static_cast<float>(factor);
        rig->setOversampling(factor);
        renderOne(*rig, kOscC);
        // The stored phase moved by factor increments; the reads lie 1..factor increments past it.
        const int stored = 5 * factor;
        EXPECT_EQ(rig->state.phase[kOscC][0], stored * 2048);
        double sum = 0;
        for (int k = 1; k <= factor; ++k)
            sum += stored + 5 * k;
        EXPECT_FLOAT_EQ(rig->state.output[kOscC][0], static_cast<float>(sum / factor)) << factor;
    }
}

// --- Start offset: feedback and FM ----------------------------------------------------------------

struct OffsetCase
{
    const char* name;
    int osc;
    int32_t kind;
    uint8_t active;
    float feedback;
    float previousOutput;
    float fmIn;
    int expectedIndex;
};

TEST(OscillatorOffset, FeedbackAndFmMoveTheReadPositionInWholeSlots)
{
    const OffsetCase cases[] = {
        {"FM quarter cycle", kOscB, kindOfB(0, false, kModeFm), 1, 0, 0, 0.25f, 1024},
        {"FM negative quarter rounds towards zero", kOscB, kindOfB(0, false, kModeFm), 1, 0, 0, -0.25f,
         4096 - 1023},
        {"FM without the offset flag", kOscB, kindOfB(0, false, kModeFm), 0, 3, 1, 0.25f, 0},
        {"Sync carries FM", kOscC, kindOfCtoF(0, kModeSync), 1, 0, 0, 0.25f, 1024},
        {"feedback -0.6 gives 0", kOscC, kindOfCtoF(0, kModeFm), 1, 1, -0.6f, 0, 0},
        {"feedback -1.7 gives -1", kOscD, kindOfCtoF(0, kModeFm), 1, 1, -1.7f, 0, 4095},
        {"feedback with FM", kOscD, kindOfCtoF(0, kModeFm), 1, 10, 2.0f, 0.25f, 1044},
        {"oscillator A feedback", kOscA, kindOfA(0, false), 1, 2, 5.0f, 0, 10},
        {"oscillator A without the flag", kOscA, kindOfA(0, false), 0, 2, 5.0f, 0, 0},
    };
    for (const OffsetCase& c : cases)
    {
        auto rig = makeRig();
        rig->renderKind[c.osc] = c.kind;
        rig->waveSlot[c.osc] = kRampSlot;
        rig->feedbackActive[c.osc][0] = c.active;
        rig->feedbackAmount[c.osc][0] = c.feedback;
        rig->state.output[c.osc][0] = c.previousOutput;
        rig->osc().globalFmAmount = 4096;
        renderOne(*rig, c.osc, c.fmIn);
        EXPECT_EQ(rig->state.output[c.osc][0], static_cast<float>(c.expectedIndex) * 1.0f + kEps) << c.name;
        EXPECT_EQ(rig->state.phase[c.osc][0], 0) << c.name << ": the offset is never stored";
    }
}

TEST(OscillatorModes, RingMultipliesByTheUnscaledInputWhileFeedbackStillMoves)
{
    struct RingCase
    {
        float feedback, previousOutput, fmIn, expected;
    };
    const RingCase cases[] = {
        {10, 3.0f, 1.0f, 30.0f},  // feedback moves the read to entry 30, times 1
        {0, 0, 0.5f, 0.0f},       // entry 0 whatever the input
        {0, 7.0f, 0.0f, 0.0f},    // no input: acc x eps x level, in effect silence
        {2, 4.0f, -0.25f, -2.0f}, // entry 8 times -0.25
    };
    for (int osc : {kOscB, kOscC})
        for (const RingCase& c : cases)
        {
            auto rig = makeRig();
            rig->renderKind[osc] = osc == kOscB ? kindOfB(0, false, kModeRing) : kindOfCtoF(0, kModeRing);
            rig->waveSlot[osc] = kRampSlot;
            rig->feedbackActive[osc][0] = 1;
            rig->feedbackAmount[osc][0] = c.feedback;
            rig->state.output[osc][0] = c.previousOutput;
            rig->osc().globalFmAmount = 4096; // has no effect in this mode
            renderOne(*rig, osc, c.fmIn);
            const int index = engineRound(c.feedback * c.previousOutput + kEps);
            const float expected = (static_cast<float>(index) * (c.fmIn + kEps)) * 1.0f + kEps;
            EXPECT_EQ(rig->state.output[osc][0], expected);
            EXPECT_NEAR(rig->state.output[osc][0], c.expected, 1e-6f);
        }
}

TEST(OscillatorModes, SyncRestartsAtOscillatorAsWrapAndRepeatsWithItsPeriod)
{
    for (int osc : {kOscB, kOscC})
    {
        auto rig = makeRig();
        rig->renderKind[kOscA] = kindOfA(0, false);
        rig->phaseIncrement[kOscA][0] = 0x800000 / 128; // A: 64 samples per cycle at 2 sub-steps
        rig->renderKind[osc] = osc == kOscB ? kindOfB(0, false, kModeSync) : kindOfCtoF(0, kModeSync);
        rig->waveSlot[osc] = kSineSlot;
        rig->phaseIncrement[osc][0] = 0x800000 / 128 * 237 / 100;
        rig->setOversampling(2);
        rig->level[osc][0] = 0.5f;
        std::vector<float> out(1024);
        for (int t = 0; t < 1024; ++t)
        {
            const int32_t aBefore = rig->state.phase[kOscA][0];
            rig->render();
            out[t] = rig->state.output[osc][0];
            if (rig->state.phase[kOscA][0] < aBefore)
            {
                EXPECT_EQ(rig->state.oscAWrapped[0], 1);
                EXPECT_EQ(rig->state.phase[osc][0], 0);
            }
            else
                EXPECT_EQ(rig->state.oscAWrapped[0], 0);
        }
        for (int t = 64; t < 1024 - 64; ++t)
            ASSERT_EQ(out[t], out[t + 64]) << "osc " << osc << " sample " << t;
    }
}

TEST(OscillatorModes, SyncSampleReadsAtOneAndTwoIncrementsPastZero)
{
    auto rig = makeRig();
    rig->renderKind[kOscB] = kindOfB(0, false, kModeSync);
    rig->waveSlot[kOscB] = kRampSlot;
    rig->phaseIncrement[kOscB][0] = 3 * 2048;
    rig->state.phase[kOscB][0] = 1000 * 2048;
    rig->state.oscAWrapped[0] = 1;
    rig->setOversampling(2);
    rig->level[kOscB][0] = 0.5f;
    renderOne(*rig, kOscB);
    EXPECT_EQ(rig->state.phase[kOscB][0], 0);
    EXPECT_FLOAT_EQ(rig->state.output[kOscB][0], (3.0f + 6.0f) * 0.5f);
}

TEST(OscillatorModes, FmPairGivesBesselSidebandsAtCarrierPlusMinusModulator)
{
    // A (8 bins) modulates B (64 bins) in "#9 A-B CDEF"; with the global FM amount at its centre a
    // modulator amplitude of beta / (2 pi) deviates B's phase by beta radians.
    constexpr int kBlock = 8192;
    for (double beta : {0.5, 1.0, 2.0})
    {
        auto rig = makeRig();
        rig->osc().fmAlgorithm = 8;
        rig->osc().globalFmAmount = 4096;
        rig->renderKind[kOscA] = kindOfA(0, false);
        rig->phaseIncrement[kOscA][0] = 8 * 1024; // bin 8 of an 8192-sample block
        rig->level[kOscA][0] = static_cast<float>(beta / (2.0 * M_PI));
        rig->renderKind[kOscB] = kindOfB(0, false, kModeFm);
        rig->phaseIncrement[kOscB][0] = 64 * 1024; // bin 64
        rig->feedbackActive[kOscB][0] = 1;
        const std::vector<float> out = renderOutputs(*rig, kOscB, kBlock, true);
        const std::vector<double> amplitude = amplitudeSpectrum(out);
        for (int k = 0; k <= 3; ++k)
        {
            const double expected = std::fabs(std::cyl_bessel_j(static_cast<double>(k), beta));
            EXPECT_NEAR(amplitude[64 + 8 * k], expected, 0.01) << "beta " << beta << " upper " << k;
            EXPECT_NEAR(amplitude[64 - 8 * k], expected, 0.01) << "beta " << beta << " lower " << k;
        }
        EXPECT_LT(amplitude[68], 0.01);
        EXPECT_LT(amplitude[100], 0.01);
    }
}

TEST(OscillatorModes, RingPairGivesSumAndDifferenceOnly)
{
    constexpr int kBlock = 8192;
    auto rig = makeRig();
    rig->osc().fmAlgorithm = 8;
    rig->renderKind[kOscA] = kindOfA(0, false);
    rig->phaseIncrement[kOscA][0] = 8 * 1024;
    rig->renderKind[kOscB] = kindOfB(0, false, kModeRing);
    rig->phaseIncrement[kOscB][0] = 64 * 1024;
    const std::vector<double> amplitude = amplitudeSpectrum(renderOutputs(*rig, kOscB, kBlock, true));
    EXPECT_NEAR(amplitude[56], 0.5, 0.01);
    EXPECT_NEAR(amplitude[72], 0.5, 0.01);
    EXPECT_LT(amplitude[64], 0.01);
    EXPECT_LT(amplitude[8], 0.01);
}

// --- Noise -----------------------------------------------------------------------------------------

TEST(OscillatorNoise, WhiteNoiseIsFlatWithinOneDecibel)
{
    auto rig = makeRig();
    rig->renderKind[kOscA] = 1;
    const std::vector<double> power = averagedPower(renderOutputs(*rig, kOscA, 1 << 17), 512);
    const double reference = bandDb(power, 4, 252);
    for (size_t from = 4; from < 256; from *= 2)
        EXPECT_NEAR(bandDb(power, from, std::min<size_t>(from * 2, 252)), reference, 1.0)
            << "bins from " << from;
}

TEST(OscillatorNoise, PinkNoiseFallsThreeDecibelsPerOctaveWithinOneDecibel)
{
    auto rig = makeRig();
    rig->renderKind[kOscC] = 2;
    const std::vector<double> power = averagedPower(renderOutputs(*rig, kOscC, 1 << 20), 4096);
    // Octave bands from fs/256 to fs/16 (bins 16 .. 256 of a 4096-sample block, about 172 Hz to
    // 2.8 kHz at 44.1 kHz), where the seven rows (refresh periods 2 to 64 samples) overlap; below it
    // the spectrum flattens and above it the rows' holds steepen it. Each band's level less
    // -3 dB per octave, taken about the bands' mean, lies within 1 dB.
    std::vector<double> deviation;
    double mean = 0;
    int octave = 0;
    for (size_t from = 16; from < 256; from *= 2, ++octave)
    {
        deviation.push_back(bandDb(power, from, from * 2) + 3.0103 * octave);
        mean += deviation.back();
    }
    mean /= static_cast<double>(deviation.size());
    for (size_t o = 0; o < deviation.size(); ++o)
        EXPECT_NEAR(deviation[o], mean, 1.0) << "octave " << o;
}

TEST(OscillatorNoise, WhiteNoiseFollowsTheGeneratorAndKeepsItsLoudnessWhenOversampled)
{
    for (int factor : {1, 2, 4})
    {
        auto rig = makeRig();
        rig->renderKind[kOscB] = 1;
        rig->randomState = 12345;
        rig->setOversampling(factor);
        rig->level[kOscB][0] = 1.0f / static_cast<float>(factor);
        uint32_t x = 12345;
        for (int t = 0; t < 100; ++t)
        {
            renderOne(*rig, kOscB);
            x = lcgStep(x);
            const float u = static_cast<float>((x >> 16) & 0x7FFF) / 32767.0f;
            const float noise = (u - 1.0f) + u;
            EXPECT_FLOAT_EQ(rig->state.output[kOscB][0], noise) << factor;
        }
    }
}

TEST(OscillatorNoise, PinkRowsFollowTheSampleCounterSchedule)
{
    struct ScheduleCase
    {
        uint32_t counter;
        int draws;
    };
    const ScheduleCase cases[] = {{0, 8},  {1, 0},  {2, 1},  {4, 2},   {8, 3},   {16, 6},  {32, 5},
                                  {48, 4}, {64, 7}, {80, 6}, {128, 7}, {256, 8}, {257, 0}, {272, 6}};
    for (const ScheduleCase& c : cases)
    {
        auto rig = makeRig();
        rig->renderKind[kOscD] = 2;
        rig->osc().sampleCounter = c.counter;
        const uint32_t before = rig->randomState;
        renderOne(*rig, kOscD);
        EXPECT_EQ(drawsBetween(before, rig->randomState), c.draws) << "counter " << c.counter;
    }
}

TEST(OscillatorNoise, PinkSumIsTheRowsAfterAFullRefreshAndOddCountersHoldIt)
{
    auto rig = makeRig();
    rig->renderKind[kOscA] = 2;
    rig->osc().sampleCounter = 0;
    renderOne(*rig, kOscA);
    uint32_t x = 1;
    float rows = 0;
    for (int r = 0; r < 7; ++r)
    {
        x = lcgStep(x);
        const float row = static_cast<float>((x >> 16) & 0x7FFF) / 32767.0f * 0.25f;
        EXPECT_EQ(rig->state.pinkRows[kOscA][r][0], row);
        rows += row;
    }
    x = lcgStep(x);
    const float sum = rows + static_cast<float>((x >> 16) & 0x7FFF) / 32767.0f * 0.25f;
    EXPECT_EQ(rig->state.pinkSum[kOscA][0], sum);
    EXPECT_EQ(rig->state.output[kOscA][0], (1.0f * (sum - 1.0f) + kEps) * 1.0f + kEps);
    rig->osc().sampleCounter = 1;
    const float before = rig->state.output[kOscA][0];
    renderOne(*rig, kOscA);
    EXPECT_EQ(rig->state.output[kOscA][0], before);
}

// --- Shaping --------------------------------------------------------------------------------------

TEST(OscillatorShaping, IdentityCurveLeavesPhaseDistortionBitNeutral)
{
    auto rig = makeRig();
    for (int n = 0; n < kOscCount; ++n)
        for (int i = 0; i < kShaperTableEntries; ++i)
            rig->shaperTables[n][i] = i;
    rig->renderKind[kOscC] = kindOfCtoF(0, kModeFm);
    rig->renderKind[kOscD] = kindOfCtoF(1, kModeFm);
    for (int osc : {kOscC, kOscD})
    {
        rig->waveSlot[osc] = kSineSlot;
        rig->phaseIncrement[osc][0] = 54321;
        rig->shapingAmount[osc] = 0.7f;
    }
    for (int t = 0; t < 2000; ++t)
    {
        renderOne(*rig, kOscC);
        renderOne(*rig, kOscD);
        ASSERT_EQ(rig->state.output[kOscC][0], rig->state.output[kOscD][0]) << t;
    }
}

struct PdCase
{
    int index;
    int32_t tableValue;
    float amount;
};

TEST(OscillatorShaping, PhaseDistortionMovesTheIndexTowardsTheTable)
{
    const PdCase cases[] = {
        {500, 1000, 1.0f},  // s >= i: lands on s
        {3000, 1000, 1.0f}, // s < i: lands on s + 1
        {3, 0, 0.5f},       // -1.5 rounds to -1
        {100, 4096, 0.25f}, {4095, 4096, 1.0f}, {0, 4096, 1.0f}, {2000, 2000, 0.3f}, {17, 0, 0.0001f},
    };
    for (const PdCase& c : cases)
    {
        auto rig = makeRig();
        for (int i = 0; i < kShaperTableEntries; ++i)
            rig->shaperTables[kOscC][i] = c.tableValue;
        rig->renderKind[kOscC] = kindOfCtoF(1, kModeFm);
        rig->waveSlot[kOscC] = kRampSlot;
        rig->state.phase[kOscC][0] = c.index << 11;
        rig->shapingAmount[kOscC] = c.amount;
        renderOne(*rig, kOscC);
        const float y = static_cast<float>(c.tableValue - c.index) * c.amount + kEps;
        const int expected = (c.index + engineRound(y)) & 0xFFF;
        EXPECT_EQ(rig->state.output[kOscC][0], static_cast<float>(expected) * 1.0f + kEps)
            << c.index << " towards " << c.tableValue;
    }
}

struct WsCase
{
    float drive;
    int32_t table[2]; // the table value at the index the case reads, and elsewhere
    float amount;
    int expectedEntry;
};

TEST(OscillatorShaping, WaveShapingReadsTheTransferCurveAndWrapsPastItsEnds)
{
    // The constant wave reads x = 1.0; the shaper index is round(d x 2047 + 2048) & 0xFFF.
    const WsCase cases[] = {
        {1.0f, {4096, 0}, 1.0f, 4095},    {1.001f, {0, 4096}, 1.0f, 1}, {1.001f, {1024, 4096}, 0.5f, 1},
        {0.0f, {3072, 0}, 1.0f, 2048},    {-1.0f, {2048, 0}, 1.0f, 1},  {0.5f, {4096, 0}, 0.25f, 3072},
        {1.0f, {2048, 4096}, 0.0f, 4095},
    };
    for (const WsCase& c : cases)
    {
        auto rig = makeRig();
        for (int i = 0; i < kShaperTableEntries; ++i)
            rig->shaperTables[kOscB][i] = i == c.expectedEntry ? c.table[0] : c.table[1];
        rig->renderKind[kOscB] = kindOfB(2, false, kModeFm);
        rig->waveSlot[kOscB] = kConstantSlot;
        rig->shapingAmount[kOscB] = c.amount;
        rig->wsDrive[kOscB][0] = c.drive;
        renderOne(*rig, kOscB);
        // The PD step before the read only moves the position on the constant wave; the WS step
        // reads the entry named by the case.
        const float x = 1.0f;
        EXPECT_EQ(engineRound(c.drive * x * 2047.0f + 2048.0f) & 0xFFF, c.expectedEntry);
        const float w = static_cast<float>(c.table[0]) * (1.0f / 2048.0f) - 1.0f;
        const float expected = ((kEps + x) + (w - x) * c.amount) * 1.0f + kEps;
        EXPECT_FLOAT_EQ(rig->state.output[kOscB][0], expected) << "drive " << c.drive;
    }
}

TEST(OscillatorShaping, SymmetryWarpKeepsTheCycleEndsAndBendsTheMiddle)
{
    const float symmetries[] = {0.01f, 0.25f, 0.5f, 0.8f, 0.99f};
    const int indices[] = {0, 1, 40, 41, 1000, 2047, 2048, 3000, 4094, 4095};
    for (float s : symmetries)
        for (int i : indices)
        {
            auto rig = makeRig();
            rig->renderKind[kOscA] = kindOfA(0, true);
            rig->waveSlot[kOscA] = kRampSlot;
            const float breakpoint = s * 4095.99f;
            const float low = 0.5f / s, high = 0.5f / (1.0f - s);
            rig->pdBreakpoint[kOscA][0] = breakpoint;
            rig->pdSlopeLow[kOscA][0] = low;
            rig->pdSlopeHigh[kOscA][0] = high;
            rig->state.phase[kOscA][0] = i << 11;
            renderOne(*rig, kOscA);
            const float fi = static_cast<float>(i);
            const int expected = fi >= breakpoint
                                     ? static_cast<int>(static_cast<double>((fi - breakpoint) * high) +
                                                        2047.9949951171875 + 0.5)
                                     : static_cast<int>(static_cast<double>(fi * low) + 0.5);
            EXPECT_GE(expected, 0);
            EXPECT_LE(expected, 4095);
            EXPECT_EQ(rig->state.output[kOscA][0], static_cast<float>(expected) * 1.0f + kEps)
                << s << " at " << i;
            if (s == 0.01f && (i == 0 || i == 4095))
            {
                EXPECT_EQ(expected, i);
            }
        }
}

TEST(OscillatorShaping, OverFilterHoldsAtZeroFrequencyAndAveragesAtFull)
{
    struct OverFilterCase
    {
        float on, frequency, state, expected;
    };
    const OverFilterCase cases[] = {
        {1.0f, 0.0f, 0.3f, 0.3f},             // g = 0: the memory alone
        {1.0f, 1.0f, 0.3f, 7 * 0.5f + 0.15f}, // g = 0.5
        {0.5f, 1.0f, 0.3f, 7.0f},             // 0.5 is off
        {0.0f, 1.0f, 0.3f, 7.0f},
    };
    for (const OverFilterCase& c : cases)
    {
        auto rig = makeRig();
        rig->params[kOverFilterParam] = c.on;
        rig->params[kOverFilterFreqParam] = c.frequency;
        rig->renderKind[kOscC] = kindOfCtoF(0, kModeFm);
        rig->waveSlot[kOscC] = kRampSlot;
        rig->state.phase[kOscC][0] = 7 << 11;
        rig->state.overFilterState[kOscC][0] = c.state;
        renderOne(*rig, kOscC);
        EXPECT_FLOAT_EQ(rig->state.output[kOscC][0], c.expected) << c.on << " " << c.frequency;
    }
}

TEST(OscillatorSafety, UnknownKindsAndSlotsReadNothingOutsideTheirTables)
{
    auto rig = makeRig();
    for (int osc = 0; osc < kOscCount; ++osc)
    {
        rig->renderKind[osc] = 21 + osc * 1000;
        rig->state.output[osc][0] = 0.25f;
    }
    rig->renderKind[kOscA] = kindOfA(0, false);
    rig->waveSlot[kOscA] = 150; // a stray slot reads the empty slot
    rig->phaseIncrement[kOscA][0] = 5000;
    rig->render();
    EXPECT_FLOAT_EQ(rig->state.output[kOscA][0], kEps);
    for (int osc = kOscB; osc < kOscCount; ++osc)
        EXPECT_EQ(rig->state.output[osc][0], 0.25f);
}
