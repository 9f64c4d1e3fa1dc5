// Cost of one audio block through processReplacing, with and without queued MIDI.

#include "HeldNotes.h"

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
void renderBlocks(benchmark::State& state, bool withMidi)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    const int frames = static_cast<int>(state.range(0));
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<VstMidiEvent> events(32);
    std::vector<VstEvent*> pointers(events.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        events[i] = VstMidiEvent{};
        events[i].type = kVstMidiType;
        events[i].deltaFrames = static_cast<VstInt32>(i * frames / events.size());
        events[i].midiData[0] = static_cast<char>(0x90);
        events[i].midiData[1] = static_cast<char>(40 + i);
        events[i].midiData[2] = 100;
        pointers[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    std::vector<unsigned char> listMemory(sizeof(VstEvents) + sizeof(VstEvent*) * events.size());
    auto* list = reinterpret_cast<VstEvents*>(listMemory.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        list->events[i] = pointers[i];

    for (auto _ : state)
    {
        if (withMidi)
            plugin->processEvents(list);
        plugin->processReplacing(nullptr, outputs, frames);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_SilentBlock(benchmark::State& state)
{
    renderBlocks(state, false);
}
void BM_BlockWithMidi(benchmark::State& state)
{
    renderBlocks(state, true);
}

// The render loop with 16 held notes (Poly, 16 voices), in blocks of state.range(0) samples, with
// the modulation matrix empty (range(1) 0) or with all 20 slots in use (1). The full matrix takes
// performance sources (velocity, note, wheels, pressure) onto pitch, shape, feedback, filter and pan
// destinations, so that it changes nothing else the engine does: the difference is the matrix's
// own cost. Items are voice-samples: the time per item is the cost per sounding voice and sample.
void BM_SixteenHeldNotes(benchmark::State& state)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    plugin->setParameter(kPlayModeParam, 0.5f / 4.01f);
    plugin->setParameter(kVoicesParam, 1.0f);
    for (int slot = 0; slot < kMatrixSlots; ++slot)
    {
        constexpr int kSources[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
        constexpr int kDestinations[] = {12, 13, 15, 16, 23, 24, 26, 27, 61, 62,
                                         63, 64, 65, 9,  69, 70, 71, 72, 73, 2};
        const bool used = state.range(1) != 0;
        const int source = used ? kSources[slot % 10] : 0;
        const int destination = used ? kDestinations[slot] : 0;
        plugin->setParameter(kMatrixSourceBase + slot, (source + 0.5f) / 200.0f);
        plugin->setParameter(kMatrixDestinationBase + slot, (destination + 0.5f) / 200.0f);
        plugin->setParameter(kMatrixAmountBase + slot, used ? 0.75f : 0.5f);
    }
    const int frames = static_cast<int>(state.range(0));
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    const int gated = holdSixteenNotes(*plugin, outputs, frames);
    if (gated != kMaxVoices)
        state.SkipWithError("not every voice holds a note");
    for (auto _ : state)
    {
        plugin->processReplacing(nullptr, outputs, frames);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * frames * kMaxVoices);
}
} // namespace

BENCHMARK(BM_SixteenHeldNotes)->Args({64, 0})->Args({512, 0})->Args({512, 1});
BENCHMARK(BM_SilentBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_BlockWithMidi)->Arg(512);

namespace
{
// The instance's parameters with the first slots of the matrix in use (sources 12..21 onto pitch,
// shape, feedback, filter and pan destinations), every voice's sources 12..21 at 0.5.
std::vector<float> matrixWithSlots(SynthPlugin& plugin, int slots)
{
    std::vector<float> params(plugin.parameters.params, plugin.parameters.params + kNumParams);
    constexpr int kSources[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    constexpr int kDestinations[] = {12, 13, 15, 16, 23, 24, 26, 27, 61, 62,
                                     63, 64, 65, 9,  69, 70, 71, 72, 73, 2};
    for (int slot = 0; slot < kMatrixSlots; ++slot)
    {
        const bool used = slot < slots;
        params[kMatrixSourceBase + slot] = ((used ? kSources[slot % 10] : 0) + 0.5f) / 200.0f;
        params[kMatrixDestinationBase + slot] = ((used ? kDestinations[slot] : 0) + 0.5f) / 200.0f;
        params[kMatrixAmountBase + slot] = used ? 0.75f : 0.5f;
    }
    for (int v = 0; v < kMaxVoices; ++v)
        for (int s = 12; s < 22; ++s)
            plugin.modulation.modSourceExp[v][s] = plugin.modulation.modSourceLin[v][s] = 0.5f;
    return params;
}

// One voice's matrix evaluation with range(0) slots in use (sources 12..21 onto pitch, shape,
// feedback, filter and pan destinations), as the modulation tick runs it every 128 samples of a
// sounding voice: the time per item divided by 128 is the matrix's share of a voice-sample.
void BM_MatrixEvaluation(benchmark::State& state)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    std::vector<float> params = matrixWithSlots(*plugin, static_cast<int>(state.range(0)));
    int voice = 0;
    for (auto _ : state)
    {
        evaluateModMatrix(plugin->matrix, plugin->modulation, params.data(), voice);
        voice = (voice + 1) % kMaxVoices;
        benchmark::DoNotOptimize(plugin->modulation.voiceDestinations[voice][2]);
    }
    state.SetItemsProcessed(state.iterations());
}

// The sixteen evaluations of a chord's modulation updates on one sample, with the slots of
// BM_MatrixEvaluation: range(1) 0 evaluates voice after voice from the parameters, 1 decodes the
// plan once and evaluates every voice from it, as the lane paths do. Items are voice evaluations.
void BM_ChordMatrixEvaluation(benchmark::State& state)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    std::vector<float> params = matrixWithSlots(*plugin, static_cast<int>(state.range(0)));
    const bool planned = state.range(1) != 0;
    for (auto _ : state)
    {
        if (planned)
        {
            prepareModMatrixPlan(plugin->matrixPlan, params.data());
            for (int v = 0; v < kMaxVoices; ++v)
                evaluateModMatrixWithPlan(plugin->matrix, plugin->modulation, plugin->matrixPlan, v);
        }
        else
            for (int v = 0; v < kMaxVoices; ++v)
                evaluateModMatrix(plugin->matrix, plugin->modulation, params.data(), v);
        benchmark::DoNotOptimize(plugin->modulation.voiceDestinations[kMaxVoices - 1][2]);
    }
    state.SetItemsProcessed(state.iterations() * kMaxVoices);
}
} // namespace

BENCHMARK(BM_MatrixEvaluation)->Arg(0)->Arg(20);
BENCHMARK(BM_ChordMatrixEvaluation)->Args({0, 0})->Args({0, 1})->Args({20, 0})->Args({20, 1});
