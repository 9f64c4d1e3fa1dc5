// Multi-envelope playback: the time step with key and modulation speed, the phase limit, the loop
// while held and after the release, the curve through the points with its extrapolation, the one
// update lag of the output, and the bounds of the published value. Expected values are worked out
// here from the documented rules.

#include "engine/Envelopes.h"
#include "engine/MultiEnvelopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Parameter indices as documented, for M-Env e at base + e.
constexpr int kLength = 380;
constexpr int kSync = 596; // synced below 0.5

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kSegmentGuard = 0.00001;

float syncPick(int i)
{
    return (static_cast<float>(i) + 0.5f) / 30.99f;
}

// A point of a hand-made table.
struct Point
{
    float time, level, curve;
};

struct Rig
{
    MultiEnvelopeTables tables;
    MultiEnvelopeState state;
    int voice = 9;
    int e = 1;

    Rig()
    {
        for (auto& row : state.multiEnvelopeKeySpeed)
            for (float& k : row)
                k = 1.0f;
    }
    // Points, segment count = points - 1, loop off (both loop values the segment count), release stage
    // on, length in phase-time units.
    void shape(std::initializer_list<Point> points, float length = 1000.0f)
    {
        int j = 0;
        for (const Point& p : points)
        {
            tables.mEnvPointTime[e][j] = p.time;
            tables.mEnvPointLevel[e][j] = p.level;
            tables.mEnvCurve[e][j] = p.curve;
            ++j;
        }
        tables.mEnvSegmentCount[e] = j - 1;
        tables.mEnvLength[e] = length;
        tables.mEnvLoopStart[e] = tables.mEnvLoopEnd[e] = static_cast<float>(j - 1);
        tables.mEnvReleaseStage[e] = 1;
    }
    void loop(float start, float end, bool releaseStage)
    {
        tables.mEnvLoopStart[e] = start;
        tables.mEnvLoopEnd[e] = end;
        tables.mEnvReleaseStage[e] = releaseStage ? 1 : 0;
    }
    // Places the time so that the next update (speed 1) lands on phase.
    void before(float phase) { time() = phase * tables.mEnvLength[e] - 8.0f; }
    void update(uint8_t gate = 1, float speed = 1.0f)
    {
        advanceMultiEnvelope(state, tables, voice, e, gate, speed);
    }
    // Updates with the key held until the phase reaches 1 (at most 10000).
    int updatesToEnd(float speed = 1.0f)
    {
        int updates = 0;
        for (; phase() < 1.0f && updates < 10000; ++updates)
            update(1, speed);
        return updates;
    }
    float& time() { return state.multiEnvelopeTime[e][voice]; }
    float target() const { return state.multiEnvelopeTarget[e][voice]; }
    float output() const { return state.multiEnvelopeOutput[e][voice]; }
    float phase() const { return state.multiEnvelopeTime[e][voice] / tables.mEnvLength[e]; }
};

// The value of segment (t0, l0) -> (t1, l1) with exponent curve at phase, in double.
double segmentValue(double phase, Point a, Point b)
{
    const double frac = (phase - a.time) / (std::fabs(static_cast<double>(b.time) - a.time) + kSegmentGuard);
    const double w = frac >= 0.0 ? std::pow(frac, static_cast<double>(a.curve)) : 0.0;
    return a.level + 1e-15 + (static_cast<double>(b.level) - a.level) * w;
}
} // namespace

TEST(MultiEnvelopePlayback, LengthsBelowTwoGiveTheConstantOneAndLeaveTheTime)
{
    for (float length : {0.0f, 1.0f, 1.999f, kNaN})
    {
        Rig rig;
        rig.shape({{0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 1.0f}}, length);
        rig.time() = 3.0f;
        rig.update();
        EXPECT_EQ(rig.target(), 1.0f) << length;
        EXPECT_EQ(rig.output(), 0.0f) << length;
        EXPECT_EQ(rig.time(), 3.0f) << length;
        rig.update();
        EXPECT_EQ(rig.output(), 1.0f) << length;
    }
    Rig rig;
    rig.shape({{0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 1.0f}}, 2.0f);
    rig.update();
    EXPECT_EQ(rig.time(), 2.0f) << "a length of 2 plays: 8 units reach the end at once";
    EXPECT_NEAR(rig.target(), segmentValue(1.0, {0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 1.0f}), 1e-6);
}

TEST(MultiEnvelopePlayback, TheOutputLagsOneUpdateBehindTheValue)
{
    Rig rig;
    rig.shape({{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}, 800.0f);
    std::vector<float> values;
    for (int update = 1; update <= 5; ++update)
    {
        rig.update();
        values.push_back(rig.target());
        EXPECT_NEAR(rig.target(), segmentValue(0.01 * update, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}), 1e-6)
            << update;
        EXPECT_EQ(rig.output(), update == 1 ? 0.0f : values[update - 2]) << update;
    }
}

// The done-when figure: a synced "1/1" lasts its note value plus 16 samples; at 120 BPM and 44.1 kHz
// the length is 15 x 367.5 + 1 = 5513.5 units, and 8 units per update reach it at the 690th update.
TEST(MultiEnvelopePlayback, SyncedWholeNoteReachesPhaseOneOnTime)
{
    struct Case
    {
        float sampleRate, tempo;
        float length;
        int lastUpdateBefore; // the phase reaches 1 at the update after it
    };
    const Case cases[] = {
        {44100.0f, 120.0f, 5513.5f, 689},
        {48000.0f, 120.0f, 6001.0f, 750},
        {44100.0f, 90.0f, 7351.0f, 918},
    };
    for (const Case& c : cases)
    {
        auto rig = std::make_unique<Rig>();
        std::vector<float> params(kNumParams, 0.0f);
        params[kSync + rig->e] = 0.0f;
        params[kLength + rig->e] = syncPick(17); // "1/1"
        computeMultiEnvelopeTable(rig->tables, params.data(), rig->e, c.sampleRate, c.sampleRate / c.tempo);
        ASSERT_EQ(rig->tables.mEnvLength[rig->e], c.length);
        for (int update = 1; update <= c.lastUpdateBefore; ++update)
            rig->update();
        // The time is kept as length x phase, so it may sit an ulp or so off the sum of the steps.
        EXPECT_NEAR(rig->time(), 8.0 * c.lastUpdateBefore, 0.05) << c.sampleRate << " " << c.tempo;
        EXPECT_LT(rig->phase(), 1.0f);
        rig->update();
        EXPECT_EQ(rig->time(), c.length) << "phase 1 at update " << c.lastUpdateBefore + 1;
        for (int update = 0; update < 50; ++update)
            rig->update();
        EXPECT_EQ(rig->time(), c.length) << "and it stays at the end";
    }
}

TEST(MultiEnvelopePlayback, FreeHalfLengthLastsAbout2Point05Seconds)
{
    auto rig = std::make_unique<Rig>();
    std::vector<float> params(kNumParams, 0.0f);
    params[kSync + rig->e] = 1.0f;
    params[kLength + rig->e] = 0.5f;
    computeMultiEnvelopeTable(rig->tables, params.data(), rig->e, 44100.0f, 367.5f);
    ASSERT_EQ(rig->tables.mEnvLength[rig->e], 5645.0f);
    const int updates = rig->updatesToEnd();
    EXPECT_EQ(updates, 706); // ceil(5645 / 8)
    EXPECT_NEAR(updates * 128.0 / 44100.0, 2.05, 0.01);
}

TEST(MultiEnvelopePlayback, KeyFactorAndModulationSpeedScaleTheTimeStep)
{
    struct Case
    {
        float keySpeed, modulationSpeed;
        int updatesToEnd;
    };
    // 5513.5 units at 8 x key x speed per update.
    const Case cases[] = {
        {1.0f, 1.0f, 690}, {2.0f, 1.0f, 345}, {0.5f, 1.0f, 1379}, {1.0f, 0.25f, 2757}, {2.0f, 2.0f, 173}};
    for (const Case& c : cases)
    {
        Rig rig;
        rig.shape({{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}, 5513.5f);
        rig.state.multiEnvelopeKeySpeed[rig.e][rig.voice] = c.keySpeed;
        EXPECT_EQ(rig.updatesToEnd(c.modulationSpeed), c.updatesToEnd)
            << c.keySpeed << " " << c.modulationSpeed;
    }
}

TEST(MultiEnvelopePlayback, TwoNotesAnOctaveApartRunAtSpeedsTwoApart)
{
    Rig rig;
    rig.shape({{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}, 100000.0f);
    // "Key>Env" at 1: 2^((2 x 1 - 1) x pitch) for the pitches 0 and 1 octave.
    rig.state.multiEnvelopeKeySpeed[rig.e][3] = 1.0f;
    rig.state.multiEnvelopeKeySpeed[rig.e][4] = 2.0f;
    for (int update = 0; update < 100; ++update)
        for (int v : {3, 4})
            advanceMultiEnvelope(rig.state, rig.tables, v, rig.e, 1, 1.0f);
    EXPECT_NEAR(rig.state.multiEnvelopeTime[rig.e][3], 800.0f, 0.01f);
    EXPECT_NEAR(rig.state.multiEnvelopeTime[rig.e][4], 1600.0f, 0.01f);
}

TEST(MultiEnvelopePlayback, CurveThroughThePoints)
{
    const Point a{0.2f, 0.1f, 1.0f}, b{0.5f, 0.9f, 0.5f}, c{0.6f, 0.3f, 2.0f}, d{1.0f, 0.6f, 1.0f};
    struct Case
    {
        const char* name;
        float phase;
        Point from, to;
    };
    const Case cases[] = {
        {"BeforeTheFirstPointGivesItsLevel", 0.1f, a, b},
        {"OnTheFirstPointStaysInTheFirstSegment", 0.2f, a, b},
        {"WithinTheFirstSegmentStraight", 0.35f, a, b},
        {"OnTheSecondPointStillTheFirstSegment", 0.5f, a, b},
        {"SecondSegmentSquareRootCurve", 0.55f, b, c},
        {"ThirdSegmentSquaredCurve", 0.8f, c, d},
        {"AtTheEnd", 1.0f, c, d},
    };
    for (const Case& k : cases)
    {
        Rig rig;
        rig.shape({a, b, c, d});
        rig.before(k.phase);
        rig.update();
        EXPECT_NEAR(rig.phase(), k.phase, 1e-6) << k.name;
        EXPECT_NEAR(rig.target(), segmentValue(k.phase, k.from, k.to), 1e-5) << k.name;
    }
}

TEST(MultiEnvelopePlayback, PastTheLastPointTheLastSegmentExtrapolates)
{
    // Without a loop and with the last point at 0.6, phase 0.9 continues the segment 0.3 -> 0.6.
    const Point a{0.0f, 0.0f, 1.0f}, b{0.3f, 0.2f, 1.0f}, c{0.6f, 0.5f, 1.0f};
    Rig rig;
    rig.shape({a, b, c});
    rig.before(0.9f);
    rig.update();
    EXPECT_NEAR(rig.target(), segmentValue(0.9, b, c), 1e-5);
    EXPECT_GT(rig.target(), 0.75f);
}

TEST(MultiEnvelopePlayback, ASinglePointUsesTheSegmentToThePointAfterIt)
{
    // With a segment count of 0 the search is skipped: segment 0 runs from point 0 to point 1.
    const Point a{0.0f, 0.2f, 1.0f}, b{0.5f, 0.6f, 1.0f};
    Rig rig;
    rig.shape({a, b});
    rig.tables.mEnvSegmentCount[rig.e] = 0;
    rig.tables.mEnvLoopStart[rig.e] = rig.tables.mEnvLoopEnd[rig.e] = 0.0f;
    rig.before(0.25f);
    rig.update();
    EXPECT_NEAR(rig.target(), segmentValue(0.25, a, b), 1e-5);
    EXPECT_NEAR(rig.phase(), 0.25f, 1e-6) << "both loop values 0: the wrap changes nothing";
}

TEST(MultiEnvelopePlayback, LoopWrapsOncePerUpdateByGateAndReleaseStage)
{
    struct Case
    {
        const char* name;
        float loopStart, loopEnd;
        uint8_t gate;
        bool releaseStage;
        float landing; // phase after the advance, before the limit and the wrap
        float speed;
        float expected;
    };
    const Case cases[] = {
        {"HeldWraps", 0.25f, 0.75f, 1, true, 0.76f, 1.0f, 0.26f},
        {"HeldWrapsWithoutReleaseStage", 0.25f, 0.75f, 1, false, 0.76f, 1.0f, 0.26f},
        {"ReleasedWrapsWithoutReleaseStage", 0.25f, 0.75f, 0, false, 0.76f, 1.0f, 0.26f},
        {"ReleasedRunsOnWithReleaseStage", 0.25f, 0.75f, 0, true, 0.76f, 1.0f, 0.76f},
        {"ReachingTheEndExactlyWraps", 0.25f, 0.75f, 1, true, 0.75f, 1.0f, 0.25f},
        {"BeforeTheEndNoWrap", 0.25f, 0.75f, 1, true, 0.74f, 1.0f, 0.74f},
        {"EqualLoopPointsRunToTheEnd", 0.5f, 0.5f, 1, true, 0.9f, 1.0f, 0.9f},
        // 0.5 + 0.8 is limited to 1 first, then wraps once: 1 - 0.75 + 0.25 (not again below 0.75).
        {"OvershootIsLimitedThenWrappedOnce", 0.25f, 0.75f, 1, true, 1.3f, 100.0f, 0.5f},
        // A loop start after its end moves the phase forward and can leave it above 1.
        {"StartAfterEndMovesForward", 0.9f, 0.5f, 1, true, 0.95f, 1.0f, 1.35f},
        {"LoopOffOneSegmentHoldsTheEnd", 1.0f, 1.0f, 1, true, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.shape({{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}, 1000.0f);
        rig.loop(c.loopStart, c.loopEnd, c.releaseStage);
        rig.time() = c.landing * 1000.0f - 8.0f * c.speed;
        rig.update(c.gate, c.speed);
        EXPECT_NEAR(rig.phase(), c.expected, 1e-5) << c.name;
    }
}

TEST(MultiEnvelopePlayback, HeldLoopCyclesAndTheReleaseStageRunsOnToTheEnd)
{
    // Phase steps of 0.01 between the loop points 0.2 and 0.6.
    Rig rig;
    rig.shape({{0.0f, 0.0f, 1.0f}, {0.2f, 1.0f, 1.0f}, {0.6f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f}}, 800.0f);
    rig.loop(0.2f, 0.6f, true);
    float highest = 0.0f;
    for (int update = 0; update < 400; ++update)
    {
        rig.update(1);
        highest = std::max(highest, rig.phase());
        EXPECT_GE(rig.phase(), 0.0f);
    }
    EXPECT_LT(highest, 0.6f) << "while held the phase never reaches the loop end after its wrap";
    for (int update = 0; update < 200; ++update)
        rig.update(0);
    EXPECT_EQ(rig.phase(), 1.0f);
    EXPECT_NEAR(rig.target(), segmentValue(1.0, {0.6f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f}), 1e-6)
        << "the curve's value at the end";

    rig.tables.mEnvReleaseStage[rig.e] = 0;
    rig.time() = 0.3f * 800.0f;
    for (int update = 0; update < 200; ++update)
    {
        rig.update(0);
        EXPECT_LT(rig.phase(), 0.6f) << "without the release stage the loop goes on after the release";
    }
}

TEST(MultiEnvelopePlayback, PublishedValueIsBoundedAndNeverNaN)
{
    struct Case
    {
        const char* name;
        float level1, level2, curve1;
        float expected;
    };
    // The second segment's points share time 0.5: at phase 1 its fraction is 0.5 / 0.00001 = 50000.
    const Case cases[] = {
        {"FallingZeroLengthSegmentStopsAtMinusOne", 1.0f, 0.0f, 1.0f, -1.0f},
        {"RisingZeroLengthSegmentStopsAtTwo", 0.0f, 1.0f, 1.0f, 2.0f},
        {"FlatSegmentWithInfinitePowerGivesZero", 0.3f, 0.3f, 64.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.shape({{0.0f, 0.0f, 1.0f}, {0.5f, c.level1, c.curve1}, {0.5f, c.level2, 1.0f}});
        rig.before(1.0f);
        rig.update();
        EXPECT_EQ(rig.target(), c.expected) << c.name;
        rig.update();
        EXPECT_EQ(rig.output(), c.expected) << c.name;
    }
}

TEST(MultiEnvelopePlayback, NaNSpeedRestartsAtPhaseZero)
{
    const Point a{0.0f, 0.4f, 1.0f}, b{1.0f, 0.8f, 1.0f};
    Rig rig;
    rig.shape({a, b});
    rig.time() = 500.0f;
    rig.update(1, kNaN);
    EXPECT_EQ(rig.time(), 0.0f);
    EXPECT_NEAR(rig.target(), 0.4f, 1e-6);
    rig.update(1, 1.0f);
    EXPECT_NEAR(rig.time(), 8.0f, 1e-4f);
}

TEST(MultiEnvelopePlayback, OnlyTheNamedVoiceAndEnvelopeChange)
{
    auto rig = std::make_unique<Rig>();
    for (int e = 0; e < kMenvCount; ++e)
    {
        rig->e = e;
        rig->shape({{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}});
    }
    rig->e = 2;
    const MultiEnvelopeState before = rig->state;
    const std::pair<int, int> outside[] = {{-1, 0}, {16, 0}, {0, -1}, {0, 4}};
    for (auto [v, e] : outside)
        advanceMultiEnvelope(rig->state, rig->tables, v, e, 1, 1.0f);
    EXPECT_EQ(std::memcmp(&before, &rig->state, sizeof before), 0);
    rig->update();
    for (int e = 0; e < kMenvCount; ++e)
        for (int v = 0; v < kLanes; ++v)
        {
            const bool named = e == 2 && v == rig->voice;
            EXPECT_NEAR(rig->state.multiEnvelopeTime[e][v], named ? 8.0f : 0.0f, 1e-4f) << e << " " << v;
            EXPECT_EQ(rig->state.multiEnvelopeTarget[e][v] != 0.0f, named) << e << " " << v;
        }
}
