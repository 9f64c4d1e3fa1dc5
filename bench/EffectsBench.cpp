// Cost of the effect slots: each type alone through the slot frame (ns per sample), and the whole
// render loop with 16 held notes with both slots at None or both running one type, to set the
// slots' share beside a 16-voice render.

#include "HeldNotes.h"

#include "effects/CabinetResponses.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
// One slot with everything its types read, at 44100 Hz and 120 BPM with every parameter at 0.5.
struct SlotBench
{
    EffectSlot slot;
    SineTables sines;
    FilterBank filters;
    VowelFormants vowels;
    ReverbUnits reverb;
    CabinetResponses cabinets;
    EffectContext context;
    EffectParameters parameters;
};

// Items are samples: the time per item is one slot's cost per sample for type range(0), the
// coefficient update every 1024 samples included.
void BM_EffectType(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    auto b = std::make_unique<SlotBench>();
    buildSineTables(b->sines);
    buildVowelFormants(b->vowels);
    loadCabinetResponses(b->cabinets);
    b->reverb.setReverbSampleRate(44100.0f);
    b->context.sines = &b->sines;
    b->context.filters = &b->filters;
    b->context.vowels = &b->vowels;
    b->context.reverbUnits = &b->reverb;
    b->context.cabinets = &b->cabinets;
    for (float& k : b->parameters.k)
        k = 0.5f;
    std::vector<float> noise(4096);
    uint32_t seed = 1;
    for (float& x : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    setupEffectSlot(b->slot, type, 0.5f, 0.5f, 0.5f, b->parameters, b->context);
    constexpr int kBlock = 1024;
    float sum = 0;
    for (auto _ : state)
    {
        setupEffectSlot(b->slot, type, 0.5f, 0.5f, 0.5f, b->parameters, b->context);
        for (int i = 0; i < kBlock; ++i)
        {
            const uint32_t n = ++b->context.sampleCounter;
            b->context.filterClock.sampleCounter = n;
            float left = noise[n & 4095], right = noise[(n + 7) & 4095];
            processEffectSlot(b->slot, type, b->context, left, right);
            sum += left + right;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.SetLabel(kFxTypeTexts[type]);
}

// The render loop with 16 held notes sent to both effect buses, both slots at type range(0): items
// are output samples, so the difference to type 0 ("None") is both slots' cost per sample.
void BM_SixteenVoicesWithEffects(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    plugin->setParameter(kPlayModeParam, 0.5f / 4.01f);
    plugin->setParameter(kVoicesParam, 1.0f);
    for (int n = 0; n < kOscCount; ++n)
        plugin->setParameter(kOscDestinationBase + n, 6.5f / 9.99f); // "FX A+B"
    for (int slot = 0; slot < 2; ++slot)
    {
        plugin->setParameter(kFxTypeParamA + slot, (type + 0.5f) / kFxTypeFactor);
        for (int j = 0; j < kFxParameterCount; ++j)
            plugin->setParameter(kFxSlotBase + kFxSlotStride * slot + kFxParamOffset + j, 0.5f);
    }
    constexpr int kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    if (holdSixteenNotes(*plugin, outputs, kFrames) != kMaxVoices)
        state.SkipWithError("not every voice holds a note");
    if (plugin->engine.routing.fxType[0] != type || plugin->engine.routing.fxType[1] != type)
        state.SkipWithError("the slots do not run the type");
    for (auto _ : state)
    {
        plugin->processReplacing(nullptr, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(kFxTypeTexts[type]);
}
} // namespace

BENCHMARK(BM_EffectType)->DenseRange(0, kFxTypeCount - 1);
BENCHMARK(BM_SixteenVoicesWithEffects)->DenseRange(0, kFxTypeCount - 1);
