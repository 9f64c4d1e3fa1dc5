// The host clock: the host's per-block report carried to every sample of the block, kept running
// while the reports agree with it and started again where they do not. Positions are compared with
// the anchor + samples x tempo / (60 x rate) worked out here.

#include "engine/HostClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
HostTime playingAt(double ppq, double tempo = 120.0)
{
    return {true, ppq, tempo, true, true};
}

HostTime stoppedAt(double ppq, double tempo = 120.0)
{
    return {true, ppq, tempo, true, false};
}

// A host that reports positions from its own transport, drives the clock in blocks of frames, and
// collects the position at every 16th sample (where the engine's ticks would read it).
struct Driver
{
    HostClockState clock;
    uint32_t counter = 0;
    double rate = 44100.0;

    // One block of frames whose first sample is reported as report.
    std::vector<double> block(const HostTime& report, uint32_t frames)
    {
        std::vector<double> ticks;
        beginHostBlock(clock, report, rate, counter);
        for (uint32_t n = 0; n < frames; ++n)
        {
            ++counter;
            if (counter % 16 == 0)
                ticks.push_back(hostTimeAt(clock, counter).ppqPos);
        }
        endHostBlock(clock, counter);
        return ticks;
    }
};
} // namespace

TEST(HostClock, CarriesTheReportedPositionSampleBySampleAtTheReportedTempo)
{
    Driver d;
    const std::vector<double> ticks = d.block(playingAt(2.0), 64);
    ASSERT_EQ(ticks.size(), 4u);
    const double perSample = 120.0 / (60.0 * 44100.0);
    // The ticks fall on the block's samples 15, 31, 47 and 63.
    for (size_t k = 0; k < ticks.size(); ++k)
        EXPECT_DOUBLE_EQ(ticks[k], 2.0 + (16.0 * k + 15.0) * perSample) << k;
}

TEST(HostClock, ReportsThatFollowTheTransportGiveTheSamePositionsInEveryBlockSize)
{
    // A host at 44100 Hz and 133 BPM reports each block's first sample from its own sample count;
    // its reports round differently from the carried positions, but lie within half a sample.
    const double perSample = 133.0 / (60.0 * 44100.0);
    auto run = [&](uint32_t blockFrames)
    {
        Driver d;
        std::vector<double> ticks;
        for (uint32_t first = 0; first < 3 * 4096; first += blockFrames)
        {
            const double reported = 0.37 + first * perSample;
            const std::vector<double> part = d.block(playingAt(reported, 133.0), blockFrames);
            ticks.insert(ticks.end(), part.begin(), part.end());
        }
        return ticks;
    };
    const std::vector<double> reference = run(4096);
    for (uint32_t frames : {1u, 7u, 64u, 512u})
    {
        const std::vector<double> ticks = run(frames);
        ASSERT_EQ(ticks.size(), reference.size());
        for (size_t k = 0; k < ticks.size(); ++k)
            ASSERT_EQ(ticks[k], reference[k]) << "blocks of " << frames << ", tick " << k;
    }
}

TEST(HostClock, AReportThatDisagreesStartsTheClockAgainAtItsBlock)
{
    struct Case
    {
        const char* what;
        HostTime next;        // the report for the second block (first sample 64)
        double expectedFirst; // the position at the second block's first tick (its sample 15)
    };
    const double perSample = 120.0 / (60.0 * 44100.0);
    const double carried = 1.0 + 64.0 * perSample; // where the first report's clock stands at 64
    const Case cases[] = {
        {"a position within half a sample is the carried one", playingAt(carried + 0.4 * perSample),
         carried + 15.0 * perSample},
        {"a position beyond half a sample is a jump", playingAt(carried + 0.6 * perSample),
         carried + 0.6 * perSample + 15.0 * perSample},
        {"a loop back", playingAt(0.5), 0.5 + 15.0 * perSample},
        {"a tempo change", playingAt(carried, 60.0), carried + 15.0 * perSample / 2.0},
        {"the transport stopping stands at the report", stoppedAt(carried), carried},
        {"a tempo no longer valid stands at the report", {true, carried, 120.0, false, true}, carried},
    };
    for (const Case& c : cases)
    {
        Driver d;
        d.block(playingAt(1.0), 64);
        const std::vector<double> ticks = d.block(c.next, 64);
        EXPECT_DOUBLE_EQ(ticks[0], c.expectedFirst) << c.what;
    }
}

TEST(HostClock, AStoppedTransportStandsAndStartsFromItsReport)
{
    Driver d;
    for (double p : d.block(stoppedAt(3.25), 64))
        EXPECT_EQ(p, 3.25);
    for (double p : d.block(stoppedAt(3.25), 64))
        EXPECT_EQ(p, 3.25);
    const double perSample = 120.0 / (60.0 * 44100.0);
    const std::vector<double> ticks = d.block(playingAt(3.25), 64);
    EXPECT_DOUBLE_EQ(ticks[0], 3.25 + 15.0 * perSample);
}

TEST(HostClock, APositionNotFlaggedValidStandsForTheBlock)
{
    // Some hosts play without a valid position and report 0 throughout; the ticks then see the
    // reported value as it is, as they would without the clock.
    Driver d;
    HostTime report = playingAt(0.0);
    report.ppqValid = false;
    for (int block = 0; block < 3; ++block)
        for (double p : d.block(report, 64))
            EXPECT_EQ(p, 0.0);
}

TEST(HostClock, NoTimeInfoAndBrokenPositionsArePassedOnAsTheyCame)
{
    Driver d;
    beginHostBlock(d.clock, HostTime{}, d.rate, 0);
    EXPECT_FALSE(hostTimeAt(d.clock, 16).present);
    endHostBlock(d.clock, 64);

    // A position that is not finite stays so (the tick treats it as no time info), and the next
    // good report is taken as it is.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d.counter = 64;
    EXPECT_TRUE(std::isnan(d.block(playingAt(nan), 64)[0]));
    EXPECT_TRUE(std::isnan(d.block(playingAt(nan), 64)[0]));
    EXPECT_EQ(d.block(stoppedAt(5.0), 64)[0], 5.0);
    // Time info present, then none: the clock follows.
    beginHostBlock(d.clock, HostTime{}, d.rate, d.counter);
    EXPECT_FALSE(hostTimeAt(d.clock, d.counter + 16).present);
}

TEST(HostClock, FollowsTheSampleCounterAcrossItsWrap)
{
    Driver d;
    d.counter = 0xFFFFFFF0u;
    const double perSample = 120.0 / (60.0 * 44100.0);
    const std::vector<double> first = d.block(playingAt(0.0), 64);
    ASSERT_EQ(first.size(), 4u);
    // The first tick is the wrap itself: the block's sample 15.
    EXPECT_DOUBLE_EQ(first[0], 15.0 * perSample);
    const std::vector<double> second = d.block(playingAt(64.0 * perSample), 64);
    EXPECT_DOUBLE_EQ(second[0], 79.0 * perSample);
}

TEST(HostClock, ASampleRateChangeStartsTheClockAgain)
{
    Driver d;
    d.block(playingAt(1.0), 64);
    d.rate = 48000.0;
    const std::vector<double> ticks = d.block(playingAt(2.0), 64);
    EXPECT_DOUBLE_EQ(ticks[0], 2.0 + 15.0 * 120.0 / (60.0 * 48000.0));
}
