#pragma once
// The host's musical position at any sample of a block. A host reports its time info once per block,
// for the block's first sample, while the global tick reads the position every 16 samples. The clock
// carries the reported position forward sample by sample at the reported tempo,
//     ppq at sample n = ppq of the report + n x tempo / (60 x sampleRateHz),
// and runs on from the report it started at (its anchor) for as long as the host's later reports
// agree with it: time info given or not alike, the same transport state and tempo, and a position
// within half a sample of the carried one. Any other report (a loop, a relocation, a tempo change,
// the transport starting or stopping) becomes the new anchor, at its block's first sample. While the
// transport stands, the tempo is not known or the position is not flagged valid, the position stands
// at the reported one for the whole block.
//
// So the positions the ticks see depend on what the host reports and on the sample a tick falls on,
// not on how the host cuts its blocks: a host whose reports follow its own transport gives the same
// ticks in blocks of 1 or of 4096 samples.
//
// Runs on the audio thread; plain arithmetic, nothing allocates.

#include "engine/GlobalControlState.h"

#include <cstdint>

struct HostClockState
{
    HostTime anchor;                 // the report the clock runs from
    bool anchored = false;           // false until the first block
    double sampleRateHz = 0;         // the rate the anchor's samples are counted at
    double quartersPerSample = 0;    // 0 while the transport stands or no valid tempo is known
    uint64_t samplesBeforeBlock = 0; // samples from the anchor to the current block's first sample
    uint32_t blockStartCounter = 0;  // the render loop's sample counter before the block's first sample
};

// Takes the host's report for the block about to be rendered (present false: the host gave no time
// info) at the render loop's sample rate, with the render loop's sample counter as it stands before
// the block's first sample. A report that does not agree with the running clock starts it again.
void beginHostBlock(HostClockState& clock, const HostTime& reported, double sampleRateHz,
                    uint32_t sampleCounter);

// The host time at the sample of the current block whose counter value is sampleCounter (the render
// loop's counter after that sample's increment, so the block's first sample has blockStartCounter
// + 1). Only the position differs from the anchor's report.
HostTime hostTimeAt(const HostClockState& clock, uint32_t sampleCounter);

// After the block: sampleCounter is the counter after its last sample.
void endHostBlock(HostClockState& clock, uint32_t sampleCounter);
