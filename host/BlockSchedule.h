#pragma once
// Cuts a timeline of events (each at a sample position) into processing blocks, as a host does
// when it plays a song: every event goes into the block that holds its sample, with deltaFrames
// = its sample - the block's first sample (0 <= deltaFrames < block length).
//
// A block never carries more than maxEvents events: when more fall into it, the block ends before
// the first event that does not fit, so that event starts the next block. Events beyond maxEvents
// on one single sample are held back by one sample each time (a block of 1 frame, the rest at
// deltaFrames 0 of the next one); no event is ever dropped.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsthost
{
struct ScheduledEvent
{
    size_t index;    // into the caller's event list
    int deltaFrames; // offset inside the block
};

// eventSamples: sample position of every event, not decreasing. next: the first event not yet
// scheduled; advanced past the events of this block. pos: the block's first sample, total: the
// end of the render. Returns the block's length in frames (1..maxBlock; 0 when pos >= total) and
// fills events.
int scheduleBlock(const std::vector<int64_t>& eventSamples, size_t& next, int64_t pos, int64_t total,
                  int maxBlock, size_t maxEvents, std::vector<ScheduledEvent>& events);
} // namespace vsthost
