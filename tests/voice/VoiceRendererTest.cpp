/*
 * Renders single samples through OscillatorRig and compares a voice's six outputs with values
 * worked out in place or by Model, a scalar restatement of the bus, filter and send steps. A test
 * sets up oscillators with playConstant, calls deriveRouting, which reads the destinations and
 * levels already set, and then renders. Where the model is used, modelOf comes after the render,
 * because it takes the bus sums left in the rig's state. The checks run from routing through
 * carriers and FM inputs to the two filters in parallel and in series.
 */
#include "voice/VoiceRenderer.h"

#include "tests/voice/OscillatorRig.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Far below half a float step at 1.0, so 1.0f + kEps is exactly 1.0f. It shows only beside values
// near zero: a ring oscillator B with no modulator gives (0 + 1e-15) x 0.5 + 1e-15 = 1.5e-15.
constexpr float kEps = 1e-15f;
constexpr int kOscB = 1;
constexpr int32_t kPlainWave = 3; // a wave kind without shaping, "FM" mode
constexpr int32_t kRingB = 9;
constexpr int32_t kRingCtoF = 6;
// An absolute bound that leaves room for the rounding of a few products, yet lies far below the
// smallest oscillator level, 2^-5 = 0.03125.
constexpr float kTolerance = 2e-6f;

// Each oscillator n plays the constant wave (1.0) at level 2^-n, so its output is its level and
// a sum of outputs shows which oscillators took part.
float levelOf(int n)
{
    // Powers of two add up here without rounding, and each set of oscillators has a sum of its
    // own: B and F give 0.5 + 0.03125 = 0.53125, which no other set gives.
    return std::ldexp(1.0f, -n);
}

// Only the level belongs to the given voice; the kind, wave slot and destination are set for the
// oscillator as a whole. Call it before deriveRouting, which reads these settings.
void playConstant(OscillatorRig& rig, int n, int32_t destination, int voice = 0)
{
    rig.renderKind[n] = kPlainWave;
    rig.waveSlot[n] = kConstantSlot;
    rig.destination[n] = destination;
    rig.level[n][voice] = levelOf(n);
}

// The bus level sums and route flags as the engine derives them from the carriers' destinations.
void deriveRouting(OscillatorRig& rig, const std::string& carriers, int voice = 0)
{
    // Cleared first because the levels below are added up; a second call would otherwise count the
    // carriers twice.
    for (auto& row : rig.voiceBusLevel)
        row[voice] = 0;
    rig.in.filterAInUse = rig.in.filterBInUse = rig.in.fxAInUse = rig.in.fxBInUse = 0;
    for (char letter : carriers)
    {
        const int n = letter - 'A';
        // An oscillator that is off must add neither level nor flag, so a test can pass "ABC" even
        // when it has set up only one of the three.
        if (rig.renderKind[n] == 0)
            continue;
        const int32_t d = rig.destination[n];
        // The range check keeps a code that has no bus from indexing past the level table.
        if (d >= 0 && d < kVoiceBuses)
            rig.voiceBusLevel[d][voice] += rig.level[n][voice];
        // A carrier on the A+B bus adds its level once, to that bus, but raises the flags of both
        // filters, since both take their input from it.
        rig.in.filterAInUse |= d == kBusFilterA || d == kBusFilterAB;
        rig.in.filterBInUse |= d == kBusFilterB || d == kBusFilterAB;
        rig.in.fxAInUse |= d == kBusFxA || d == kBusFxAB;
        rig.in.fxBInUse |= d == kBusFxB || d == kBusFxAB;
    }
}

// Distinct pans and gains, so that every product shows in the result.
void setDistinctGains(OscillatorRig& rig, int voice = 0)
{
    rig.dryPanLeft[voice] = 0.8f;
    rig.dryPanRight[voice] = 0.6f;
    rig.dryGainLeft[voice] = 0.7f;
    rig.dryGainRight[voice] = 0.3f;
    rig.filterAPanLeft[voice] = 0.9f;
    rig.filterAPanRight[voice] = 0.4f;
    rig.filterBPanLeft[voice] = 0.2f;
    rig.filterBPanRight[voice] = 0.5f;
    rig.filterOutLevel[voice] = 1.5f;
    // Both filters share one level array: filter A's voices start at 0, filter B's at
    // kFilterBFirst.
    rig.filterOutLevel[kFilterBFirst + voice] = 0.25f;
}

// The voice's result by the renderer's steps, with both filters of type "Bypass" taken as exact
// (input / gain x gain; 0 below a gain of 0.0001).
struct Model
{
    float bus[kVoiceBuses]{};
    float busLevel[kVoiceBuses]{};
    bool serial = false;
    bool filterAInUse = false, filterBInUse = false, fxAInUse = false, fxBInUse = false;
    int32_t filterADestination = 0, filterBDestination = 0;
    float dryPanL = 1, dryPanR = 1, dryGainL = 1, dryGainR = 1;
    float aPanL = 1, aPanR = 1, bPanL = 1, bPanR = 1, aLevel = 1, bLevel = 1;

    // Input / gain x gain cancels, so the gain serves only as a threshold, taken by magnitude: an
    // input of 1.0 passes at a gain of -0.5 and becomes 0 at 0.00005.
    static float bypass(float input, float gain) { return std::fabs(gain) < 0.0001f ? 0.0f : input; }

    // Adds rather than assigns, because o already holds the buses' own signals and perhaps the
    // other filter's output. Code 0 is the dry pair, 1 is FX A, 2 is FX B and 3 is both sends;
    // other codes add nothing.
    void send(float y, float panL, float panR, int32_t destination, float* o) const
    {
        const float l = panL * y, r = panR * y;
        if (destination == 0)
        {
            o[0] += l;
            o[1] += r;
        }
        if (destination == 1 || destination == 3)
        {
            o[2] += l;
            o[3] += r;
        }
        if (destination == 2 || destination == 3)
        {
            o[4] += l;
            o[5] += r;
        }
    }

    void compute(float* out) const
    {
        // The dry bus enters both sides unpanned. The dry gains wait until the end of the method,
        // so that they also scale what the filters send to the dry pair.
        float o[6] = {bus[0], bus[0], 0, 0, 0, 0};
        if (fxAInUse)
        {
            // Bus 6 feeds both sends in full, not in halves: a signal of 1.0 there with a left pan
            // of 0.8 gives 0.8 in o[2] and again in o[4]. The sends use the dry pans but not the
            // dry gains.
            o[2] = dryPanL * (bus[4] + bus[6]);
            o[3] = dryPanR * (bus[4] + bus[6]);
        }
        if (fxBInUse)
        {
            o[4] = dryPanL * (bus[5] + bus[6]);
            o[5] = dryPanR * (bus[5] + bus[6]);
        }
        // Each gain sums the levels of the same buses as its input, so that the filter divides by
        // the level its own carriers brought in. Bus 3 counts for both filters.
        const float inA = bus[1] + bus[3], gainA = busLevel[1] + busLevel[3];
        const float inB = bus[2] + bus[3], gainB = busLevel[2] + busLevel[3];
        if (!serial)
        {
            if (filterAInUse)
                send(bypass(inA, gainA) * aLevel, aPanL, aPanR, filterADestination, o);
            if (filterBInUse)
                send(bypass(inB, gainB) * bLevel, bPanL, bPanR, filterBDestination, o);
        }
        else if (filterAInUse || filterBInUse)
        {
            // In series, filter A's output goes only into filter B, so A's pans and destination
            // play no part. Both filters run as soon as either flag is set.
            const float a = bypass(inA, gainA);
            // The level of bus 3 counts once, although its signal arrives both through filter A
            // and directly. With levels 1, 0.5 and 0.25 on buses 1, 2 and 3 and aLevel 1.5, a is
            // 1.25, the input is 1.25 x 1.5 + 0.75 = 2.625 and the gain is 1.75.
            const float b = bypass(a * aLevel + inB, busLevel[1] + busLevel[2] + busLevel[3]);
            send(b * bLevel, bPanL, bPanR, filterBDestination, o);
        }
        out[0] = o[0] * dryGainL;
        out[1] = o[1] * dryGainR;
        for (int i = 2; i < 6; ++i)
            out[i] = o[i];
    }
};

// Call it after the render: the bus values are the ones the renderer left in the state. The model
// therefore checks the path from the buses onward, not the oscillators that filled them.
Model modelOf(const OscillatorRig& rig, int voice = 0)
{
    Model m;
    for (int d = 0; d < kVoiceBuses; ++d)
    {
        m.bus[d] = rig.state.voiceBus[d][voice];
        m.busLevel[d] = rig.voiceBusLevel[d][voice];
    }
    m.serial = rig.params[kFilterModeParam] >= 0.5f;
    m.filterAInUse = rig.in.filterAInUse;
    m.filterBInUse = rig.in.filterBInUse;
    m.fxAInUse = rig.in.fxAInUse;
    m.fxBInUse = rig.in.fxBInUse;
    m.filterADestination = rig.in.filterADestination;
    m.filterBDestination = rig.in.filterBDestination;
    m.dryPanL = rig.dryPanLeft[voice];
    m.dryPanR = rig.dryPanRight[voice];
    m.dryGainL = rig.dryGainLeft[voice];
    m.dryGainR = rig.dryGainRight[voice];
    m.aPanL = rig.filterAPanLeft[voice];
    m.aPanR = rig.filterAPanRight[voice];
    m.bPanL = rig.filterBPanLeft[voice];
    m.bPanR = rig.filterBPanRight[voice];
    m.aLevel = rig.filterOutLevel[voice];
    m.bLevel = rig.filterOutLevel[kFilterBFirst + voice];
    return m;
}

// Takes no voice index, because rig.voiceOut holds one set of six outputs, whichever voice was
// rendered.
void expectVoiceOut(const OscillatorRig& rig, const float* expected, const std::string& what)
{
    const char* names[6] = {"dry L", "dry R", "FX A L", "FX A R", "FX B L", "FX B R"};
    for (int i = 0; i < kVoiceOutCount; ++i)
        EXPECT_NEAR(rig.voiceOut[i], expected[i], kTolerance) << what << ", " << names[i];
}
} // namespace

// --- Destinations ---------------------------------------------------------------------------------

TEST(VoiceRendererRouting, EachDestinationCodeReachesItsBusAndOnlyIt)
{
    // One carrier, oscillator A at level 1; the filters both send to "Dry".
    const float a = 1.0f + kEps;
    struct Case
    {
        int32_t destination;
        float expected[6];
    };
    // Code 1 traced on the left: 1.0 x filter level 1.5 x pan 0.9 x dry gain 0.7 = 0.945. Code 3
    // adds both filters before the dry gain: (1.35 + 0.05) x 0.7 = 0.98.
    const Case cases[] = {
        {0, {a * 0.7f, a * 0.3f, 0, 0, 0, 0}},
        {1, {a * 1.5f * 0.9f * 0.7f, a * 1.5f * 0.4f * 0.3f, 0, 0, 0, 0}},
        {2, {a * 0.25f * 0.2f * 0.7f, a * 0.25f * 0.5f * 0.3f, 0, 0, 0, 0}},
        {3,
         {(a * 1.5f * 0.9f + a * 0.25f * 0.2f) * 0.7f, (a * 1.5f * 0.4f + a * 0.25f * 0.5f) * 0.3f, 0, 0, 0,
          0}},
        {4, {0, 0, a * 0.8f, a * 0.6f, 0, 0}},
        {5, {0, 0, 0, 0, a * 0.8f, a * 0.6f}},
        {6, {0, 0, a * 0.8f, a * 0.6f, a * 0.8f, a * 0.6f}},
        {7, {0, 0, 0, 0, 0, 0}},
        {8, {0, 0, 0, 0, 0, 0}},
        {9, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        auto rig = makeRig();
        setDistinctGains(*rig);
        playConstant(*rig, 0, c.destination);
        deriveRouting(*rig, "A");
        rig->render();
        expectVoiceOut(*rig, c.expected, "destination " + std::to_string(c.destination));
        // Exact comparison holds because the level is 1.0 and a is exactly 1.0f; a code without a
        // bus must leave every bus at 0.
        for (int d = 0; d < kVoiceBuses; ++d)
            EXPECT_EQ(rig->state.voiceBus[d][0], d == c.destination ? a : 0.0f)
                << c.destination << " bus " << d;
    }
}

TEST(VoiceRendererRouting, FilterDestinationsSendToTheirPairsAndHigherCodesNowhere)
{
    for (int32_t destination = 0; destination <= 9; ++destination)
        for (int filter = 0; filter < 2; ++filter)
        {
            auto rig = makeRig();
            setDistinctGains(*rig);
            playConstant(*rig, 0, filter == 0 ? kBusFilterA : kBusFilterB);
            deriveRouting(*rig, "A");
            (filter == 0 ? rig->in.filterADestination : rig->in.filterBDestination) = destination;
            // A marker that a filter which did not run would leave in place; finding 1.0 there
            // after the render proves that it ran.
            rig->filters.output[filter == 0 ? 0 : kFilterBFirst] = 123.0f;
            rig->render();
            float expected[6];
            modelOf(*rig).compute(expected);
            expectVoiceOut(*rig, expected,
                           "filter " + std::to_string(filter) + " to " + std::to_string(destination));
            // The filter ran, wherever its output goes.
            EXPECT_NEAR(rig->filters.output[filter == 0 ? 0 : kFilterBFirst], 1.0f, kTolerance);
            if (destination > 3)
            {
                // Tests silence directly, without relying on Model::send, which also drops these
                // codes.
                for (float out : rig->voiceOut)
                    EXPECT_NEAR(out, 0.0f, kTolerance);
            }
        }
}

TEST(VoiceRendererRouting, SendsStaySilentWithoutTheirRouteFlags)
{
    auto rig = makeRig();
    setDistinctGains(*rig);
    playConstant(*rig, 0, kBusFxAB);
    deriveRouting(*rig, "A");
    // Cleared after deriveRouting, so the carrier and its bus level stay in place and the missing
    // flags alone must silence the sends.
    rig->in.fxAInUse = rig->in.fxBInUse = 0;
    rig->render();
    for (float out : rig->voiceOut)
        EXPECT_EQ(out, 0.0f);
}

TEST(VoiceRendererRouting, ParallelFilterOnFxABAddsTheSameValuesToBothSends)
{
    auto rig = makeRig();
    setDistinctGains(*rig);
    playConstant(*rig, 0, kBusFilterA);
    deriveRouting(*rig, "A");
    rig->in.filterADestination = kFilterToFxAB;
    rig->render();
    // Bit equality is expected, since both sends start from 0 and take the same two panned
    // products.
    EXPECT_EQ(rig->voiceOut[2], rig->voiceOut[4]);
    EXPECT_EQ(rig->voiceOut[3], rig->voiceOut[5]);
    EXPECT_NEAR(rig->voiceOut[2], 1.5f * 0.9f, kTolerance);
    EXPECT_NEAR(rig->voiceOut[3], 1.5f * 0.4f, kTolerance);
    EXPECT_NEAR(rig->voiceOut[0], 0.0f, kTolerance);
}

// --- Carriers and FM inputs -----------------------------------------------------------------------

struct AlgorithmCase
{
    int32_t algorithm;
    const char* carriers;
};

// The heard oscillators of some rows of the algorithm list.
constexpr AlgorithmCase kAlgorithmCases[] = {
    {0, "ABCDEF"}, {1, "ABDEF"}, {8, "BCDEF"}, {12, "BEF"}, {16, "F"}, {19, "CF"},
    {25, "F"},     {26, "ACF"},  {29, "AEF"},  {31, "AF"},  {40, "A"}, {99, "A"},
};

TEST(VoiceRendererCarriers, OnlyTheAlgorithmsCarriersReachTheDryOutput)
{
    for (const AlgorithmCase& c : kAlgorithmCases)
    {
        auto rig = makeRig();
        for (int n = 0; n < kOscCount; ++n)
            playConstant(*rig, n, kBusDry);
        rig->osc().fmAlgorithm = c.algorithm;
        deriveRouting(*rig, c.carriers);
        rig->render();
        float expected = 0;
        for (const char* p = c.carriers; *p; ++p)
            expected += levelOf(*p - 'A');
        EXPECT_NEAR(rig->voiceOut[0], expected, kTolerance) << "algorithm " << c.algorithm;
        EXPECT_NEAR(rig->voiceOut[1], expected, kTolerance) << "algorithm " << c.algorithm;
    }
}

struct FmInputCase
{
    int32_t algorithm;
    const char* inputs[5]; // the FM input of B..F as the letters summed into it
};

TEST(VoiceRendererCarriers, EachOscillatorTakesTheSumOfItsModulatorsOfTheSameSample)
{
    // Ring mode makes each output its modulators' sum times its level: (f + eps) x level + eps.
    const FmInputCase cases[] = {
        {0, {"", "", "", "", ""}},       {2, {"", "", "", "", "CD"}},     {12, {"A", "", "", "C", "D"}},
        {16, {"", "", "", "", "ABCDE"}}, {25, {"A", "B", "C", "D", "E"}}, {27, {"", "", "BC", "", "E"}},
        {29, {"", "", "", "BCD", ""}},   {20, {"", "AB", "", "D", "E"}},  {31, {"", "B", "C", "D", "E"}},
    };
    for (const FmInputCase& c : cases)
    {
        auto rig = makeRig();
        for (int n = 0; n < kOscCount; ++n)
        {
            playConstant(*rig, n, kBusDry);
            // A keeps the plain wave and supplies the 1.0 that the ring oscillators scale and pass
            // on. B has a ring code of its own, different from that of C to F.
            if (n > 0)
                rig->renderKind[n] = n == kOscB ? kRingB : kRingCtoF;
        }
        rig->osc().fmAlgorithm = c.algorithm;
        // Needs no deriveRouting, because only the oscillator outputs in the state are compared,
        // not the voice outputs.
        rig->render();
        float expected[kOscCount];
        expected[0] = 1.0f * levelOf(0) + kEps;
        // Filled in oscillator order, since each input list names only earlier oscillators. For
        // the chain of algorithm 25, A is 1.0, B is 0.5, C is 0.5 x 0.25 = 0.125 and D is 0.125 x
        // 0.125 = 0.015625.
        for (int n = 1; n < kOscCount; ++n)
        {
            float f = 0;
            for (const char* p = c.inputs[n - 1]; *p; ++p)
                f += expected[*p - 'A'];
            expected[n] = (1.0f * (f + kEps)) * levelOf(n) + kEps;
        }
        // The comparison is relative to the size of the values. Under kTolerance, the 1e-15 range
        // outputs of oscillators without modulators would pass whatever they were.
        for (int n = 0; n < kOscCount; ++n)
            EXPECT_FLOAT_EQ(rig->state.output[n][0], expected[n])
                << "algorithm " << c.algorithm << " osc " << n;
    }
}

TEST(VoiceRendererCarriers, AlgorithmsPastTheTableRenderOscillatorAAlone)
{
    for (int32_t algorithm : {32, 40, 99})
    {
        auto rig = makeRig();
        for (int n = 0; n < kOscCount; ++n)
        {
            playConstant(*rig, n, kBusDry);
            // Distinct increments, phases and outputs tell a skipped oscillator from one that ran:
            // A must move from 0 to 1000, while C must keep phase 100 and output 0.25.
            rig->phaseIncrement[n][0] = 1000 * (n + 1);
            rig->state.phase[n][0] = 50 * n;
            rig->state.output[n][0] = 0.125f * n;
        }
        rig->renderKind[2] = 1; // white noise would draw from the generator
        rig->renderKind[3] = 2;
        rig->osc().fmAlgorithm = algorithm;
        deriveRouting(*rig, "A");
        const uint32_t randomBefore = rig->randomState;
        rig->render();
        EXPECT_EQ(rig->randomState, randomBefore);
        EXPECT_EQ(rig->state.phase[0][0], 1000);
        for (int n = 1; n < kOscCount; ++n)
        {
            EXPECT_EQ(rig->state.phase[n][0], 50 * n) << algorithm << " osc " << n;
            EXPECT_EQ(rig->state.output[n][0], 0.125f * n) << algorithm << " osc " << n;
        }
        EXPECT_NEAR(rig->voiceOut[0], 1.0f, kTolerance);
    }
}

TEST(VoiceRendererCarriers, NoiseDrawsFollowTheOscillatorOrder)
{
    // Oscillators A, C and F play white noise: three draws per sample, A's first.
    auto rig = makeRig();
    for (int n : {0, 2, 5})
    {
        rig->renderKind[n] = 1;
        rig->destination[n] = kBusDry;
    }
    rig->randomState = 99;
    rig->render();
    uint32_t x = 99;
    for (int n : {0, 2, 5})
    {
        // Repeats the generator step: unsigned arithmetic wraps at 2^32, and bits 16 to 30 give
        // 0..32767, so u covers 0..1. The (u - 1) + u below spreads that to -1..1.
        x = x * 214013u + 2531011u;
        const float u = static_cast<float>((x >> 16) & 0x7FFF) / 32767.0f;
        EXPECT_FLOAT_EQ(rig->state.output[n][0], (u - 1.0f) + u) << n;
    }
    // Equal states after three steps also rule out extra draws by the oscillators that are off.
    EXPECT_EQ(rig->randomState, x);
}

// --- Filters in parallel and in series ------------------------------------------------------------

struct FilterCase
{
    const char* name;
    int32_t destinations[3]; // of oscillators A, B, C; -1 = off
    bool serial;
    int32_t filterADestination, filterBDestination;
};

TEST(VoiceRendererFilters, ParallelAndSerialFollowTheBusesLevelsAndPans)
{
    const FilterCase cases[] = {
        {"parallel, one carrier per filter bus", {1, 2, 3}, false, 0, 1},
        {"serial, one carrier per filter bus", {1, 2, 3}, true, 0, 1},
        {"serial, a single carrier on Filt A+B", {3, -1, -1}, true, 2, 0},
        {"serial, nothing on filter A", {-1, 2, -1}, true, 3, 0},
        {"serial, filter A's destination unused", {1, -1, -1}, true, 3, 2},
        {"parallel, filter B to FX A+B", {0, 2, 4}, false, 0, 3},
        {"parallel, filters off, dry and sends", {0, 5, 6}, false, 0, 0},
        {"serial, filters off, dry and sends", {0, 5, 6}, true, 0, 0},
    };
    for (const FilterCase& c : cases)
    {
        auto rig = makeRig();
        setDistinctGains(*rig);
        // A destination of -1 leaves the oscillator off, and deriveRouting then passes over its
        // letter.
        for (int n = 0; n < 3; ++n)
            if (c.destinations[n] >= 0)
                playConstant(*rig, n, c.destinations[n]);
        deriveRouting(*rig, "ABC");
        // Holds both sides of the switch point: exactly 0.5 is already serial, while 0.4999 is
        // still parallel.
        rig->params[kFilterModeParam] = c.serial ? 0.5f : 0.4999f;
        rig->in.filterADestination = c.filterADestination;
        rig->in.filterBDestination = c.filterBDestination;
        rig->render();
        float expected[6];
        modelOf(*rig).compute(expected);
        expectVoiceOut(*rig, expected, c.name);
    }
}

TEST(VoiceRendererFilters, SerialFilterBTakesFilterAsLevelledOutputAndEachLevelOnce)
{
    auto rig = makeRig();
    setDistinctGains(*rig);
    playConstant(*rig, 0, kBusFilterAB);
    deriveRouting(*rig, "A");
    rig->params[kFilterModeParam] = 1.0f;
    rig->render();
    // Filter A passes the bus (1.0); filter B takes 1.0 x 1.5 + 1.0 with the one level as gain.
    EXPECT_NEAR(rig->filters.output[0], 1.0f, kTolerance);
    EXPECT_NEAR(rig->filters.output[kFilterBFirst], 2.5f, kTolerance);
    // Filter A's pans must not enter: 2.5 x 0.25 x 0.2 x 0.7 = 0.0875, with filter B's level and
    // left pan and then the dry gain.
    EXPECT_NEAR(rig->voiceOut[0], 2.5f * 0.25f * 0.2f * 0.7f, kTolerance);
    EXPECT_NEAR(rig->voiceOut[1], 2.5f * 0.25f * 0.5f * 0.3f, kTolerance);
}

TEST(VoiceRendererFilters, AFilterNotInUseKeepsItsStateInParallel)
{
    auto rig = makeRig();
    playConstant(*rig, 0, kBusFilterB);
    deriveRouting(*rig, "A");
    // A marker rather than a real output; a run of the filter would overwrite it.
    rig->filters.output[0] = 123.0f;
    rig->filters.filterType[0] = 12; // one-pole low-pass: it would move its memory if run
    rig->filters.onePoleState[0] = 0.375f;
    rig->render();
    EXPECT_EQ(rig->filters.output[0], 123.0f);
    EXPECT_EQ(rig->filters.onePoleState[0], 0.375f);
    // In series with neither filter in use no filter runs.
    auto serial = makeRig();
    playConstant(*serial, 0, kBusDry);
    deriveRouting(*serial, "A");
    serial->params[kFilterModeParam] = 1.0f;
    // With empty filter buses a bypass run would write 0, so these markers survive only if both
    // filters are skipped.
    serial->filters.output[0] = 7.0f;
    serial->filters.output[kFilterBFirst] = 8.0f;
    serial->render();
    EXPECT_EQ(serial->filters.output[0], 7.0f);
    EXPECT_EQ(serial->filters.output[kFilterBFirst], 8.0f);
}

TEST(VoiceRendererFilters, VoiceUsesItsOwnLanesAndInstances)
{
    constexpr int v = 5;
    auto rig = makeRig();
    setDistinctGains(*rig, v);
    playConstant(*rig, 0, kBusFilterA, v);
    playConstant(*rig, 1, kBusFilterB, v);
    deriveRouting(*rig, "AB", v);
    rig->render(v);
    EXPECT_NEAR(rig->filters.output[v], levelOf(0), kTolerance);
    EXPECT_NEAR(rig->filters.output[kFilterBFirst + v], levelOf(1), kTolerance);
    // Voice 0's instances must stay at 0; a render that ignored the voice index would fill them
    // instead.
    EXPECT_EQ(rig->filters.output[0], 0.0f);
    EXPECT_EQ(rig->filters.output[kFilterBFirst], 0.0f);
    float expected[6];
    modelOf(*rig, v).compute(expected);
    expectVoiceOut(*rig, expected, "voice 5");

    // A voice outside 0..15 changes nothing.
    const float before = rig->voiceOut[0];
    const int32_t phase = rig->state.phase[0][v];
    // One index past each end of the range; neither call may touch the outputs or the phase of the
    // voice rendered before.
    rig->render(16);
    rig->render(-1);
    EXPECT_EQ(rig->voiceOut[0], before);
    EXPECT_EQ(rig->state.phase[0][v], phase);
}
