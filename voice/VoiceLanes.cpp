/*
 * Renders and mixes a group of voices held as SIMD lanes by preparing plain arguments and handing
 * them to the AVX-512 or AVX2 kernels. A render first gathers the oscillator inputs and the
 * captured snapshot into one job, lets the oscillator kernel fill the buses, then lets the
 * finishing kernel turn those buses into voice outputs. Mixing is a separate later step that reads
 * these outputs. Oscillator and filter state belongs to the caller and carries over from call to
 * call.
 */
#include "voice/VoiceLanes.h"

#include "params/FmAlgorithms.h"

namespace
{
const float* waveSlotOf(const OscillatorInputs& in, int osc)
{
    // Bounding the index here means the kernels can follow the table pointer without a check of
    // their own.
    int32_t slot = in.waveSlot[osc];
    if (slot < 0 || slot >= kWaveSlots)
        slot = kWaveSlots - 1; // the empty slot, as the scalar path reads it
    return in.waveTables[slot];
}

OscillatorLaneJob oscillatorJob(const OscillatorInputs& in, const VoiceLaneSnapshot& snapshot,
                                uint32_t activeMask)
{
    const FmAlgorithmRouting& routing = fmAlgorithmRouting(in.fmAlgorithm);
    OscillatorLaneJob job;
    for (int n = 0; n < kOscCount; ++n)
    {
        job.wave[n] = waveSlotOf(in, n);
        job.shaper[n] = in.shaperTables[n];
        job.renderKind[n] = in.renderKind[n];
        const int32_t bus = in.destination[n];
        // A bus number survives only for a carrier with a bus in range; with kVoiceBuses at 7, a
        // carrier aimed at 7 gets -1 and adds to no bus.
        job.carrierBus[n] = routing.carriers[n] && bus >= 0 && bus < kVoiceBuses ? bus : -1;
        job.fmInputs[n] = routing.fmInputs[n];
        job.wsDrive[n] = in.wsDrive[n];
    }
    job.modulatorsRun = in.fmAlgorithm >= 0 && in.fmAlgorithm < kFmAlgorithmRows;
    // This and draws point into the snapshot rather than copy it, so the snapshot must outlive the
    // kernel call that uses the job.
    job.shapingAmount = snapshot.shapingAmount;
    job.draws = snapshot.draws;
    job.phaseIncrement = in.phaseIncrement;
    job.level = in.level;
    job.feedbackAmount = in.feedbackAmount;
    job.feedbackActive = in.feedbackActive;
    job.pdBreakpoint = in.pdBreakpoint;
    job.pdSlopeLow = in.pdSlopeLow;
    job.pdSlopeHigh = in.pdSlopeHigh;
    job.params = in.params;
    job.oversampleFactor = in.oversampleFactor;
    job.oversampleShift = in.oversampleShift;
    job.globalFmAmount = in.globalFmAmount;
    job.pinkRowsDue = pinkNoiseRowsDue(in.sampleCounter);
    job.activeMask = activeMask;
    return job;
}

void finishVoiceLanesOn(dsp::LaneIsa isa, const VoiceRenderInputs& in, FilterBank& filters,
                        const float (*buses)[kVoiceBuses][kLanes], const FilterClock* clocks, int samples,
                        uint32_t activeMask, VoiceLaneOutputs* outputs)
{
    // Any value other than Avx512 takes the AVX2 path, so the caller must have settled on a
    // supported lane path beforehand.
    if (isa == dsp::LaneIsa::Avx512)
        finishVoiceLanesAvx512(in, filters, buses, clocks, samples, activeMask, outputs);
    else
        finishVoiceLanesAvx2(in, filters, buses, clocks, samples, activeMask, outputs);
}
} // namespace

void renderVoiceLaneRun(dsp::LaneIsa isa, const VoiceRenderInputs& in, VoiceLaneTargets out,
                        const VoiceLaneSnapshot& snapshot, uint32_t activeMask, int samples,
                        const FilterClock* clocks, VoiceLaneRun& run)
{
    // Drops bits beyond the last lane, so a mask holding only such bits counts as empty and leaves
    // all state untouched.
    activeMask &= (1u << kLanes) - 1u;
    if (activeMask == 0 || samples <= 0)
        return;
    // The run has room for kMaxLaneRun rows: a request for 20 renders 16, and nothing reports the
    // shorter count to the caller.
    samples = samples < kMaxLaneRun ? samples : kMaxLaneRun;
    const OscillatorLaneJob job = oscillatorJob(in.oscillators, snapshot, activeMask);
    if (isa == dsp::LaneIsa::Avx512)
        renderOscillatorLanesAvx512(job, out.oscillators, samples, run.buses);
    else
        renderOscillatorLanesAvx2(job, out.oscillators, samples, run.buses);
    // Results go to run.outputs; out.outputs is not written on this path.
    finishVoiceLanesOn(isa, in, out.filters, run.buses, clocks, samples, activeMask, run.outputs);
}

void renderVoiceLanes(dsp::LaneIsa isa, const VoiceRenderInputs& in, VoiceLaneTargets out,
                      const VoiceLaneSnapshot& snapshot, uint32_t activeMask)
{
    activeMask &= (1u << kLanes) - 1u;
    if (activeMask == 0)
        return;
    const OscillatorLaneJob job = oscillatorJob(in.oscillators, snapshot, activeMask);
    // A single row in the shape of a run's buses, so the same kernels serve both entry points.
    alignas(64) float buses[1][kVoiceBuses][kLanes] = {};
    if (isa == dsp::LaneIsa::Avx512)
        renderOscillatorLanesAvx512(job, out.oscillators, 1, buses);
    else
        renderOscillatorLanesAvx2(job, out.oscillators, 1, buses);
    // The one clock and the one output block are passed by address as arrays of length one,
    // matching samples = 1.
    finishVoiceLanesOn(isa, in, out.filters, buses, &in.filterClock, 1, activeMask, &out.outputs);
}

// Pass the mask used for rendering, since the outputs of other lanes are undefined.
void mixVoiceLanes(dsp::LaneIsa isa, const VoiceLaneOutputs& outputs, const float* volume,
                   const float* velocity, float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount])
{
    if (isa == dsp::LaneIsa::Avx512)
        mixVoiceLanesAvx512(outputs, volume, velocity, seqGain, activeMask, sums);
    else
        mixVoiceLanesAvx2(outputs, volume, velocity, seqGain, activeMask, sums);
}

// Volume varies per sample, while velocity, seqGain and the mask hold for the whole run. The count
// is passed on unclamped, so it must not exceed the samples actually rendered.
void mixVoiceLaneRun(dsp::LaneIsa isa, const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                     const float* velocity, float seqGain, uint32_t activeMask, int samples,
                     float (*rows)[kMixRowSize])
{
    if (isa == dsp::LaneIsa::Avx512)
        mixVoiceLaneRunAvx512(outputs, volume, velocity, seqGain, activeMask, samples, rows);
    else
        mixVoiceLaneRunAvx2(outputs, volume, velocity, seqGain, activeMask, samples, rows);
}
