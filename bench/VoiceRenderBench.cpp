// The voice renderer's cost in ns per voice-sample, beside the reference step it is compared with
// (ReferenceOscillator.h):
// - 16 voices of the init program with all six oscillators on, at the program's oversampling
//   (range(0): 0 1x, 1 2x, 2 4x);
// - the same with both filters on (the oscillators spread over "Filter A", "Filter B" and
//   "Filt A+B", a 24 dB low-pass and a band-pass in series);
// - each factory program (range(0) 0..31) holding 16 notes, per sounding voice.
// - the worst case: both filters at 4x, filter B sent to both slots, "Reverb" in FX A and "Chorus" in FX B.
// The voices render on the path the processor runs best; MIRN_SIMD=scalar|avx2|avx512 picks one, and
// each benchmark's label names the path it ran.
// A figure is CPU time / (voices x samples): items_per_second gives voice-samples per second.

#include "HeldNotes.h"
#include "ReferenceOscillator.h"

#include "dsp/Lanes.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrames = 512;

float choiceOf(int index, float factor)
{
    return (static_cast<float>(index) + 0.5f) / factor;
}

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

// The init program with all six oscillators on at oversampling range(0), 16 voices in Poly.
std::unique_ptr<SynthPlugin> initAllOscillators(const benchmark::State& state)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    plugin->setParameter(kInitCommand, kCommandTrigger);
    for (int n = 0; n < kOscCount; ++n)
        plugin->setParameter(kOscStatusBase + n, 1.0f);
    constexpr float kOversampling[] = {0.0f, 0.5f, 1.0f}; // "Oversampling": 1x, 2x, 4x
    plugin->setParameter(kOversamplingParam, kOversampling[state.range(0)]);
    plugin->setParameter(kPlayModeParam, 0.5f / 4.01f);
    plugin->setParameter(kVoicesParam, 1.0f);
    return plugin;
}

// Renders blocks of held notes; the items are the sounding voices times the samples.
void renderHeld(benchmark::State& state, SynthPlugin& plugin, bool needsAllVoices)
{
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    if (holdSixteenNotes(plugin, outputs, kFrames) != kMaxVoices && needsAllVoices)
        state.SkipWithError("not every voice holds a note");
    int sounding = 0;
    for (int v = 0; v < kMaxVoices; ++v)
        sounding += plugin.notes.gate[v] || plugin.envelopes.envelopeOutput[kEnvelopeSlotVolume][v] > 0.001f;
    for (auto _ : state)
    {
        plugin.processReplacing(nullptr, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["voices"] = sounding;
    state.SetLabel(dsp::laneIsaName(plugin.voicePath));
    state.SetItemsProcessed(state.iterations() * kFrames * (sounding > 0 ? sounding : 1));
}

void BM_SixteenVoicesAllOscillators(benchmark::State& state)
{
    auto plugin = initAllOscillators(state);
    renderHeld(state, *plugin, true);
}

// The init program with all six oscillators spread over both filters, which run in series.
void spreadOverBothFilters(SynthPlugin& plugin)
{
    constexpr int kBuses[kOscCount] = {1, 2, 3, 1, 2, 3}; // "Filter A", "Filter B", "Filt A+B"
    for (int n = 0; n < kOscCount; ++n)
        plugin.setParameter(kOscDestinationBase + n, choiceOf(kBuses[n], kOscDestinationFactor));
    plugin.setParameter(kFilterTypeBase, choiceOf(5, kFilterTypeFactor));     // low-pass 24 dB
    plugin.setParameter(kFilterTypeBase + 1, choiceOf(7, kFilterTypeFactor)); // band-pass 24 dB
    plugin.setParameter(kFilterBase + kFilterResonanceOffset, 0.5f);
    plugin.setParameter(kFilterModeParam, 1.0f); // "Serial"
}

void BM_SixteenVoicesBothFilters(benchmark::State& state)
{
    auto plugin = initAllOscillators(state);
    spreadOverBothFilters(*plugin);
    renderHeld(state, *plugin, true);
}

// Both filters at the oversampling of range(0), filter B sent to both effect slots, FX A running
// "Reverb" and FX B "Chorus".
void BM_SixteenVoicesWorstCase(benchmark::State& state)
{
    auto plugin = initAllOscillators(state);
    spreadOverBothFilters(*plugin);
    plugin->setParameter(kFilterBase + kFilterStride + kFilterDestOffset,
                         choiceOf(3, kFilterDestinationFactor));
    plugin->setParameter(kFxTypeParamA, choiceOf(9, kFxTypeFactor));     // "Reverb"
    plugin->setParameter(kFxTypeParamA + 1, choiceOf(3, kFxTypeFactor)); // "Chorus"
    renderHeld(state, *plugin, true);
}

void BM_FactoryProgram(benchmark::State& state)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    plugin->setProgram(static_cast<VstInt32>(state.range(0)));
    renderHeld(state, *plugin, false);
}
} // namespace

BENCHMARK(BM_ReferenceOscillatorStep);
BENCHMARK(BM_SixteenVoicesAllOscillators)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_SixteenVoicesBothFilters)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_SixteenVoicesWorstCase)->Arg(2);
BENCHMARK(BM_FactoryProgram)->DenseRange(0, 31);
