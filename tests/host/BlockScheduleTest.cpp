// Cutting a song's events into blocks: each event at its sample, no block overfull, nothing lost.

#include "host/BlockSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Deltas count from the block's start: the event at sample 1000 has delta 488 in the block that
// starts at 512.
struct Block
{
    int64_t start;
    int frames;
    std::vector<int> deltas; // deltaFrames of the block's events, in order
};

struct Case
{
    const char* name;
    std::vector<int64_t> samples;
    int64_t total;
    int maxBlock;
    size_t maxEvents;
    std::vector<Block> blocks;
};

// Cuts the whole song by calling scheduleBlock until pos reaches total. The loop never moves next
// itself, so next has to live across the calls for each block to go on after the events already
// handed out.
std::vector<Block> schedule(const Case& c)
{
    std::vector<Block> out;
    std::vector<vsthost::ScheduledEvent> events;
    size_t next = 0;
    size_t expectedIndex = 0;
    for (int64_t pos = 0; pos < c.total;)
    {
        const int frames =
            vsthost::scheduleBlock(c.samples, next, pos, c.total, c.maxBlock, c.maxEvents, events);
        EXPECT_GT(frames, 0);
        // pos grows only by frames, so an empty block would repeat the loop for ever; EXPECT_GT
        // alone does not leave it.
        if (frames <= 0)
            break;
        Block block{pos, frames, {}};
        for (const vsthost::ScheduledEvent& e : events)
        {
            EXPECT_EQ(e.index, expectedIndex++); // every event once, in order
            EXPECT_GE(e.deltaFrames, 0);
            EXPECT_LT(e.deltaFrames, frames);
            block.deltas.push_back(e.deltaFrames);
        }
        out.push_back(block);
        pos += frames;
    }
    // The loop checks only events that were handed out; any left over at the song's end show here.
    EXPECT_EQ(next, c.samples.size());
    return out;
}
} // namespace

TEST(BlockSchedule, PlacesEveryEventAtItsSample)
{
    // In the last case five events share sample 0 and a block takes two, so one-sample blocks go
    // out at 0 and 1. The fifth event is then delivered at sample 2 with delta 0, and the event of
    // sample 3 follows at delta 1.
    const Case cases[] = {
        {"no events: full blocks and a short last one",
         {},
         1100,
         512,
         8,
         {{0, 512, {}}, {512, 512, {}}, {1024, 76, {}}}},
        {"events inside blocks get their offsets",
         {0, 5, 511, 512, 1000},
         1100,
         512,
         8,
         {{0, 512, {0, 5, 511}}, {512, 512, {0, 488}}, {1024, 76, {}}}},
        {"too many events: the block ends before the first that does not fit",
         {10, 10, 20, 30, 40},
         100,
         100,
         3,
         {{0, 30, {10, 10, 20}}, {30, 70, {0, 10}}}},
        {"more events on one sample than a block takes: held back one sample at a time",
         {0, 0, 0, 0, 0, 3},
         10,
         10,
         2,
         {{0, 1, {0, 0}}, {1, 1, {0, 0}}, {2, 8, {0, 1}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Block> got = schedule(c);
        ASSERT_EQ(got.size(), c.blocks.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].start, c.blocks[i].start);
            EXPECT_EQ(got[i].frames, c.blocks[i].frames);
            EXPECT_EQ(got[i].deltas, c.blocks[i].deltas);
        }
    }
}
