// The oscillator stage of the lane render alone: 16 voices, six plain waves on one table (as the init
// program's oscillators all play the same wave), in
// runs of range(1) samples (the render's runs average about 3) at oversampling range(0) (0 1x, 1 2x,
// 2 4x), the Over-Filter on; BM_PlainOscillatorLanesNoOverFilter the same with it off. The path is the
// widest the processor runs or the one MIRN_SIMD names (scalar runs the AVX2 kernel); the label names
// it. items_per_second gives voice-samples per second.

#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"
#include "voice/Oscillators.h"
#include "voice/VoiceLanes.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrames = 510;

struct OscillatorRig
{
    std::vector<float> table = std::vector<float>(4096);
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    alignas(64) int32_t increment[kOscCount][kLanes]{};
    alignas(64) float level[kOscCount][kLanes]{};
    alignas(64) float zeros[kOscCount][kLanes]{};
    alignas(64) uint8_t off[kOscCount][kLanes]{};
    alignas(64) int32_t shaper[kShaperTableEntries]{};
    OscillatorLaneJob job{};
    std::unique_ptr<OscillatorState> state = std::make_unique<OscillatorState>();
    std::unique_ptr<VoiceLaneRun> run = std::make_unique<VoiceLaneRun>();

    OscillatorRig(int factorIndex, bool overFilter)
    {
        params[kOverFilterParam] = overFilter ? 1.0f : 0.0f;
        params[kOverFilterFreqParam] = 0.7f;
        for (int i = 0; i < 4096; ++i)
            table[i] = static_cast<float>(std::sin(2 * M_PI * i / 4096.0));
        for (int n = 0; n < kOscCount; ++n)
        {
            for (int v = 0; v < kLanes; ++v)
            {
                // Notes 36, 39, ... 81 at 44.1 kHz, the oscillators a little detuned.
                const double hz = 440.0 * std::pow(2.0, (36 + 3 * v - 69) / 12.0) * (1.0 + 0.01 * n);
                increment[n][v] = static_cast<int32_t>(hz / 44100.0 * 8388608.0) >> factorIndex;
                level[n][v] = 0.2f + 0.01f * static_cast<float>(v);
            }
            job.wave[n] = table.data();
            job.shaper[n] = shaper;
            job.renderKind[n] = kOscKindFirstWave;
            job.carrierBus[n] = 1; // "Filter A", as in the init program
            job.fmInputs[n] = 0;
            job.wsDrive[n] = zeros[n];
        }
        job.modulatorsRun = true;
        job.shapingAmount = zeros;
        job.draws = nullptr;
        job.phaseIncrement = increment;
        job.level = level;
        job.feedbackAmount = zeros;
        job.feedbackActive = off;
        job.pdBreakpoint = zeros;
        job.pdSlopeLow = zeros;
        job.pdSlopeHigh = zeros;
        job.params = params.data();
        job.oversampleFactor = 1 << factorIndex;
        job.oversampleShift = factorIndex;
        job.globalFmAmount = 0.0f;
        job.pinkRowsDue = 0;
        job.activeMask = 0xFFFFu;
    }
};

void renderPlain(benchmark::State& state, bool overFilter)
{
    OscillatorRig rig(static_cast<int>(state.range(0)), overFilter);
    const int runLength = static_cast<int>(state.range(1));
    const dsp::LaneIsa isa = dsp::defaultLaneIsa();
    const int runs = kFrames / runLength;
    for (auto _ : state)
    {
        for (int r = 0; r < runs; ++r)
        {
            if (isa == dsp::LaneIsa::Avx512)
                renderOscillatorLanesAvx512(rig.job, *rig.state, runLength, rig.run->buses);
            else
                renderOscillatorLanesAvx2(rig.job, *rig.state, runLength, rig.run->buses);
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel(dsp::laneIsaName(isa == dsp::LaneIsa::Avx512 ? isa : dsp::LaneIsa::Avx2));
    state.SetItemsProcessed(state.iterations() * runs * runLength * kLanes);
}

void BM_PlainOscillatorLanes(benchmark::State& state)
{
    renderPlain(state, true);
}

void BM_PlainOscillatorLanesNoOverFilter(benchmark::State& state)
{
    renderPlain(state, false);
}
} // namespace

BENCHMARK(BM_PlainOscillatorLanes)->ArgsProduct({{0, 1, 2}, {1, 3, 16}});
BENCHMARK(BM_PlainOscillatorLanesNoOverFilter)->ArgsProduct({{1}, {3}});
