#include "engine/HostClock.h"

#include <cmath>

namespace
{
// Quarter notes per sample of a report: its tempo while its transport plays, else 0. A position the
// host does not flag valid is not carried either: it stands for the block, as reported.
double quartersPerSampleOf(const HostTime& report, double sampleRateHz)
{
    if (!report.present || !report.ppqValid || !report.playing || !report.tempoValid ||
        !std::isfinite(report.tempo) || !(report.tempo > 0.0) || !(sampleRateHz > 0.0))
        return 0.0;
    return report.tempo / (60.0 * sampleRateHz);
}

double carriedPosition(const HostClockState& clock, uint64_t samplesFromAnchor)
{
    return clock.anchor.ppqPos + static_cast<double>(samplesFromAnchor) * clock.quartersPerSample;
}

// Whether report continues the running clock: the same kind of report, and a position within half a
// sample of the carried one (exactly the same while the position stands).
bool continuesClock(const HostClockState& clock, const HostTime& report, double sampleRateHz)
{
    const HostTime& a = clock.anchor;
    if (!clock.anchored || sampleRateHz != clock.sampleRateHz || report.present != a.present)
        return false;
    if (!report.present)
        return true;
    if (report.playing != a.playing || report.tempoValid != a.tempoValid || report.ppqValid != a.ppqValid ||
        !(report.tempo == a.tempo))
        return false;
    const double carried = carriedPosition(clock, clock.samplesBeforeBlock);
    return std::fabs(report.ppqPos - carried) <= 0.5 * clock.quartersPerSample;
}
} // namespace

void beginHostBlock(HostClockState& clock, const HostTime& reported, double sampleRateHz,
                    uint32_t sampleCounter)
{
    clock.blockStartCounter = sampleCounter;
    if (continuesClock(clock, reported, sampleRateHz))
        return;
    clock.anchor = reported;
    clock.anchored = true;
    clock.sampleRateHz = sampleRateHz;
    clock.quartersPerSample = quartersPerSampleOf(reported, sampleRateHz);
    clock.samplesBeforeBlock = 0;
}

HostTime hostTimeAt(const HostClockState& clock, uint32_t sampleCounter)
{
    HostTime time = clock.anchor;
    // The sample's index in the block; unsigned arithmetic follows the counter across its wrap.
    const uint32_t inBlock = sampleCounter - clock.blockStartCounter - 1u;
    if (time.present)
        time.ppqPos = carriedPosition(clock, clock.samplesBeforeBlock + inBlock);
    return time;
}

void endHostBlock(HostClockState& clock, uint32_t sampleCounter)
{
    clock.samplesBeforeBlock += sampleCounter - clock.blockStartCounter;
}
