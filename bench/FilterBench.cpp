// Cost of one sample through the filter bank for every filter type: 16 lanes of one type (filter A of
// all voices, the lane form) and one instance alone (an effect's filter). The counter ns_per_sample is
// the time of one sample through one instance.

#include "dsp/Lanes.h"
#include "voice/FilterBank.h"
#include "voice/FilterCoefficients.h"
#include "voice/VoiceLanes.h"
#include "voice/VowelFormants.h"

#include "params/ParameterIndices.h"
#include "platform/FloatEnvironment.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrames = 256;
constexpr int32_t kNextRotation[3] = {1, 2, 0};
constexpr int32_t kCurrentSlot[3] = {2, 1, 0};
constexpr int32_t kPreviousSlot[3] = {0, 2, 1};
constexpr int32_t kOlderSlot[3] = {1, 0, 2};

struct Rig
{
    FilterBank bank;
    VowelFormants vowels;
    FilterClock clock;
    int32_t rotation = 0;
    std::vector<float> noise;

    // lanes instances from first set to type at cutoffs spread over 300 Hz .. 3 kHz, resonance 0.5,
    // vowel 0.3, with a moderate drive, fed by white noise at a level of 0.8.
    Rig(int type, int first, int lanes)
    {
        buildVowelFormants(vowels);
        for (int l = 0; l < lanes; ++l)
        {
            updateFilterCoefficients(bank, first + l, type, 300.0f + 180.0f * static_cast<float>(l), 0.5f,
                                     0.3f, FilterRate{}, vowels);
            bank.drive[first + l] = 3.0f;
        }
        uint32_t seed = 1;
        noise.resize(static_cast<size_t>(kFrames) * kLanes);
        for (float& v : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.8f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }

    void advance()
    {
        rotation = kNextRotation[rotation];
        clock.historyCurrent = kCurrentSlot[rotation];
        clock.historyPrevious = kPreviousSlot[rotation];
        clock.historyOlder = kOlderSlot[rotation];
        ++clock.sampleCounter;
    }
};

void setCounters(benchmark::State& state, int lanes)
{
    state.SetItemsProcessed(state.iterations() * kFrames * lanes);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(kFrames) * lanes,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FilterSixteenLanes(benchmark::State& state)
{
    platform::ScopedFlushDenormals flush;
    auto rig = std::make_unique<Rig>(static_cast<int>(state.range(0)), kFilterAFirst, kLanes);
    const float gains[kLanes] = {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f,
                                 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
    for (auto _ : state)
    {
        for (int n = 0; n < kFrames; ++n)
        {
            rig->advance();
            processFilterLanes(rig->bank, kFilterAFirst, kLanes, &rig->noise[static_cast<size_t>(n) * kLanes],
                               gains, rig->clock);
        }
        benchmark::DoNotOptimize(rig->bank.output);
    }
    setCounters(state, kLanes);
}

void BM_FilterOneInstance(benchmark::State& state)
{
    platform::ScopedFlushDenormals flush;
    auto rig = std::make_unique<Rig>(static_cast<int>(state.range(0)), kFxFilterFirst, 1);
    for (auto _ : state)
    {
        for (int n = 0; n < kFrames; ++n)
        {
            rig->advance();
            processFilterSample(rig->bank, kFxFilterFirst, rig->noise[static_cast<size_t>(n)], 0.8f,
                                rig->clock);
        }
        benchmark::DoNotOptimize(rig->bank.output);
    }
    setCounters(state, 1);
}

// The wide form of the voices' render (AVX2 or AVX-512 by range(0)) on 16 lanes of type range(1) in
// runs of range(2) samples, as the render calls it between control events.
void BM_FilterLaneRun(benchmark::State& state)
{
    const auto isa = state.range(0) == 0 ? dsp::LaneIsa::Avx2 : dsp::LaneIsa::Avx512;
    if (!dsp::laneIsaSupported(isa))
    {
        state.SkipWithError("this processor does not run the path");
        return;
    }
    const auto run = isa == dsp::LaneIsa::Avx2 ? &processFilterLaneRunAvx2 : &processFilterLaneRunAvx512;
    platform::ScopedFlushDenormals flush;
    auto rig = std::make_unique<Rig>(static_cast<int>(state.range(1)), kFilterAFirst, kLanes);
    const int samples = static_cast<int>(state.range(2));
    const float gains[kLanes] = {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f,
                                 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
    std::vector<float> output(static_cast<size_t>(kFrames) * kLanes);
    std::vector<FilterClock> clocks(kFrames);
    for (auto& clock : clocks)
    {
        rig->advance();
        clock = rig->clock;
    }
    const int frames = kFrames / samples * samples;
    for (auto _ : state)
    {
        for (int n = 0; n < frames; n += samples)
            run(rig->bank, kFilterAFirst, kLanes, samples, &rig->noise[static_cast<size_t>(n) * kLanes],
                kLanes, gains, &clocks[static_cast<size_t>(n)], &output[static_cast<size_t>(n) * kLanes]);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * frames * kLanes);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(frames) * kLanes,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void laneRuns(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"avx512", "type", "run"});
    for (int isa = 0; isa < 2; ++isa)
        for (int type : {0, 1, 5, 7, 12})
            for (int run : {1, 4, 16})
                b->Args({isa, type, run});
}

// Filter A (low-pass 24 dB) and filter B (band-pass 24 dB) of 16 lanes in series through runs of
// range(2) samples: on the AVX-512 path in one loop (range(1) 1, the serial form) or one filter's run
// after the other with B's inputs formed between them (0), on the AVX2 path (range(0) 0) in turn, as
// the render does.
void BM_SerialFilterLaneRun(benchmark::State& state)
{
    const auto isa = state.range(0) == 0 ? dsp::LaneIsa::Avx2 : dsp::LaneIsa::Avx512;
    if (!dsp::laneIsaSupported(isa))
    {
        state.SkipWithError("this processor does not run the path");
        return;
    }
    const auto run = isa == dsp::LaneIsa::Avx2 ? &processFilterLaneRunAvx2 : &processFilterLaneRunAvx512;
    const bool fused = state.range(1) != 0;
    const int samples = static_cast<int>(state.range(2));
    platform::ScopedFlushDenormals flush;
    auto rig = std::make_unique<Rig>(5, kFilterAFirst, kLanes);
    for (int l = 0; l < kLanes; ++l)
    {
        updateFilterCoefficients(rig->bank, kFilterBFirst + l, 7, 500.0f + 100.0f * static_cast<float>(l),
                                 0.5f, 0.0f, FilterRate{}, rig->vowels);
        rig->bank.drive[kFilterAFirst + l] = rig->bank.drive[kFilterBFirst + l] = 0.0f;
    }
    float gainA[kLanes], gainB[kLanes], levelA[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        gainA[l] = 0.8f;
        gainB[l] = 1.2f;
        levelA[l] = 0.8f;
    }
    std::vector<FilterClock> clocks(kFrames);
    for (auto& clock : clocks)
    {
        rig->advance();
        clock = rig->clock;
    }
    const int frames = kFrames / samples * samples;
    std::vector<float> filteredA(static_cast<size_t>(kMaxLaneRun) * kLanes);
    std::vector<float> inputB(static_cast<size_t>(kMaxLaneRun) * kLanes);
    std::vector<float> output(static_cast<size_t>(kFrames) * kLanes);
    const float* addB = rig->noise.data() + kLanes;
    for (auto _ : state)
    {
        for (int n = 0; n < frames; n += samples)
        {
            const size_t at = static_cast<size_t>(n) * kLanes;
            const FilterClock* runClocks = &clocks[static_cast<size_t>(n)];
            if (fused)
            {
                const SerialFilterRun r{&rig->noise[at], kLanes,    gainA,  gainB,     levelA,
                                        addB + at,       addB + at, kLanes, runClocks, &output[at]};
                benchmark::DoNotOptimize(processSerialFilterLaneRunAvx512(rig->bank, samples, r));
                continue;
            }
            run(rig->bank, kFilterAFirst, kLanes, samples, &rig->noise[at], kLanes, gainA, runClocks,
                filteredA.data());
            for (int i = 0; i < samples * kLanes; ++i)
                inputB[static_cast<size_t>(i)] = filteredA[static_cast<size_t>(i)] * levelA[i % kLanes] +
                                                 kFilterEpsilon + addB[at + static_cast<size_t>(i)] +
                                                 addB[at + static_cast<size_t>(i)];
            run(rig->bank, kFilterBFirst, kLanes, samples, inputB.data(), kLanes, gainB, runClocks,
                &output[at]);
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * frames * kLanes);
}

// What the voices' lane render does after the oscillators (finishVoiceLanes of the path) and the mix
// of the run, for 16 voices through runs of 4 samples: both filters on in series, filter A low-pass
// 24 dB and filter B band-pass 24 dB (range(1) 1), or no filter (0), as the voice benchmarks set them.
// range(0) picks the path (0 AVX2, 1 AVX-512).
void BM_FinishAndMixLanes(benchmark::State& state)
{
    const auto isa = state.range(0) == 0 ? dsp::LaneIsa::Avx2 : dsp::LaneIsa::Avx512;
    if (!dsp::laneIsaSupported(isa))
    {
        state.SkipWithError("this processor does not run the path");
        return;
    }
    const auto finish = isa == dsp::LaneIsa::Avx2 ? &finishVoiceLanesAvx2 : &finishVoiceLanesAvx512;
    const bool filters = state.range(1) != 0;
    platform::ScopedFlushDenormals flush;
    constexpr int kRun = 4;
    auto rigA = std::make_unique<Rig>(5, kFilterAFirst, kLanes);
    auto rigB = std::make_unique<Rig>(7, kFilterBFirst, kLanes);
    FilterBank& bank = rigA->bank;
    for (int l = 0; l < kLanes; ++l)
    {
        updateFilterCoefficients(bank, kFilterBFirst + l, 7, 500.0f + 100.0f * static_cast<float>(l), 0.5f,
                                 0.0f, FilterRate{}, rigA->vowels);
        bank.drive[kFilterAFirst + l] = bank.drive[kFilterBFirst + l] = 0.0f;
    }
    std::vector<float> params(kNumParams, 0.0f);
    params[kFilterModeParam] = 1.0f; // "Serial"
    float busLevel[kVoiceBuses][kLanes], outLevel[kFilterInstances], pan[kLanes], gains[kLanes],
        velocity[kLanes];
    float volume[kRun][kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        for (auto& row : busLevel)
            row[l] = 0.4f;
        pan[l] = 0.7f;
        gains[l] = 0.6f;
        velocity[l] = 0.9f;
        for (auto& row : volume)
            row[l] = 0.5f;
    }
    for (float& level : outLevel)
        level = 0.8f;
    VoiceRenderInputs in;
    in.oscillators.params = params.data();
    in.voiceBusLevel = busLevel;
    in.filterOutLevel = outLevel;
    in.dryPanLeft = in.dryPanRight = in.filterAPanLeft = in.filterAPanRight = pan;
    in.filterBPanLeft = in.filterBPanRight = in.dryGainLeft = in.dryGainRight = pan;
    in.dryGainLeft = in.dryGainRight = gains;
    in.filterAInUse = in.filterBInUse = filters ? 1 : 0;
    auto run = std::make_unique<VoiceLaneRun>();
    const int runs = kFrames / kRun;
    std::vector<float> buses(static_cast<size_t>(kFrames) * kVoiceBuses * kLanes);
    for (size_t i = 0; i < buses.size(); ++i)
        buses[i] = rigA->noise[i % rigA->noise.size()];
    std::vector<FilterClock> clocks(kFrames);
    for (auto& clock : clocks)
    {
        rigA->advance();
        clock = rigA->clock;
    }
    float rows[kRun][kMixRowSize];
    for (auto _ : state)
    {
        for (int r = 0; r < runs; ++r)
        {
            const auto* runBuses = reinterpret_cast<const float(*)[kVoiceBuses][kLanes]>(
                &buses[static_cast<size_t>(r) * kRun * kVoiceBuses * kLanes]);
            finish(in, bank, runBuses, &clocks[static_cast<size_t>(r) * kRun], kRun, 0xFFFFu, run->outputs);
            mixVoiceLaneRun(isa, run->outputs, volume, velocity, 1.0f, 0xFFFFu, kRun, rows);
            benchmark::DoNotOptimize(rows);
        }
    }
    state.SetItemsProcessed(state.iterations() * runs * kRun * kLanes);
}

void allTypes(benchmark::internal::Benchmark* b)
{
    b->ArgName("type");
    for (int type = 0; type < kFilterTypes; ++type)
        b->Arg(type);
}
} // namespace

BENCHMARK(BM_FilterSixteenLanes)->Apply(allTypes);
BENCHMARK(BM_FilterOneInstance)->Apply(allTypes);
BENCHMARK(BM_FilterLaneRun)->Apply(laneRuns);
BENCHMARK(BM_SerialFilterLaneRun)
    ->ArgNames({"avx512", "fused", "run"})
    ->ArgsProduct({{0}, {0}, {1, 4, 16}})
    ->ArgsProduct({{1}, {0, 1}, {1, 4, 16}});
BENCHMARK(BM_FinishAndMixLanes)
    ->ArgNames({"avx512", "filters"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});
