/*
 * Picks the length of one processing block and the events that belong in it, moving the caller's
 * cursor past them.
 */
#include "BlockSchedule.h"

#include <algorithm>

namespace vsthost
{
int scheduleBlock(const std::vector<int64_t>& eventSamples, size_t& next, int64_t pos, int64_t total,
                  int maxBlock, size_t maxEvents, std::vector<ScheduledEvent>& events)
{
    events.clear();
    if (pos >= total || maxBlock < 1)
        return 0;
    maxEvents = std::max<size_t>(maxEvents, 1);
    int64_t frames = std::min<int64_t>(maxBlock, total - pos);
    // Events held back from earlier blocks (or lying before pos) are played at pos.
    const auto sampleOf = [&](size_t i) { return std::max(eventSamples[i], pos); };
    size_t end = next;
    while (end < eventSamples.size() && sampleOf(end) < pos + frames)
        ++end;
    if (end - next > maxEvents)
    {
        // With pos 0, maxEvents 2 and events at 0, 5, 5 and 9, cut is 5: the block gets 5 frames
        // and only the event at 0, so the pair on sample 5 stays together.
        const int64_t cut = sampleOf(next + maxEvents);
        if (cut > pos)
        {
            frames = cut - pos;
            end = next;
            while (sampleOf(end) < cut)
                ++end;
        }
        else
        {
            frames = 1;
            end = next + maxEvents;
        }
    }
    for (; next < end; ++next)
        events.push_back({next, static_cast<int>(sampleOf(next) - pos)});
    return static_cast<int>(frames);
}
} // namespace vsthost
