// The voice renderer's cost: 16 voices of the init program with all six oscillators on, at the
// program's oversampling (range(0): 0 1x, 1 2x, 2 4x), in ns per voice-sample, beside the reference
// step it is compared with (ReferenceOscillator.h).

#include "HeldNotes.h"
#include "ReferenceOscillator.h"

#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
void BM_ReferenceOscillatorStep(benchmark::State& state)
{
    std::vector<float> table(4096);
    for (int i = 0; i < 4096; ++i)
        table[i] = static_cast<float>(std::sin(2 * M_PI * i / 4096.0));
    constexpr int kSteps = 4096;
    for (auto _ : state)
        benchmark::DoNotOptimize(runReferenceOscillator(table.data(), 0x01234567u, 0.5f, kSteps));
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_SixteenVoicesAllOscillators(benchmark::State& state)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    plugin->setParameter(kInitCommand, kCommandTrigger);
    for (int n = 0; n < kOscCount; ++n)
        plugin->setParameter(kOscStatusBase + n, 1.0f);
    constexpr float kOversampling[] = {0.0f, 0.5f, 1.0f}; // "Oversampling": 1x, 2x, 4x
    plugin->setParameter(kOversamplingParam, kOversampling[state.range(0)]);
    plugin->setParameter(kPlayModeParam, 0.5f / 4.01f);
    plugin->setParameter(kVoicesParam, 1.0f);
    constexpr int kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    if (holdSixteenNotes(*plugin, outputs, kFrames) != kMaxVoices)
        state.SkipWithError("not every voice holds a note");
    for (auto _ : state)
    {
        plugin->processReplacing(nullptr, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kMaxVoices);
}
} // namespace

BENCHMARK(BM_ReferenceOscillatorStep);
BENCHMARK(BM_SixteenVoicesAllOscillators)->Arg(0)->Arg(1)->Arg(2);
