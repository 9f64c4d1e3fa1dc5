// Cost of the effect slots: each type alone through the slot frame (ns per sample), and both slots'
// share of a whole plug-in render with 16 held notes, for the init program with all oscillators and
// for a factory program.

#include "HeldNotes.h"

#include "effects/CabinetResponses.h"
#include "effects/EffectContext.h"
#include "effects/EffectSlot.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>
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

// The slots' share of a whole plug-in render with 16 held notes: one instance plays the program and
// the notes, and its two slots switch between "None" and type T. Rounds alternate between the two
// settings, so that both see the same machine load and the same voices; after each switch (and the
// engine update that a note start would run) untimed blocks bring the type's lines into the caches,
// then kRoundBlocks blocks are timed in thread CPU time. Each setting keeps its fastest round.
// Reported per output sample: the render with None, the render with T, both slots' cost (the
// difference) and its share of the render with None.
enum class ShareProgram
{
    InitAllOscillators, // the init program, all six oscillators on, 2x oversampling, sent to FX A+B
    Factory,            // factory program kShareFactoryProgram, its oscillator destinations as stored
};

constexpr int kShareFactoryProgram = 0;
constexpr int kShareFrames = 512;
constexpr int kRoundBlocks = 1;
constexpr int kSettleBlocks = 1;

void setSlotTypes(SynthPlugin& plugin, int type)
{
    for (int slot = 0; slot < 2; ++slot)
        plugin.setParameter(kFxTypeParamA + slot, (type + 0.5f) / kFxTypeFactor);
}

std::unique_ptr<SynthPlugin> makeSharePlugin(ShareProgram program, int type)
{
    auto plugin = std::make_unique<SynthPlugin>(nullptr);
    if (program == ShareProgram::InitAllOscillators)
    {
        plugin->setParameter(kInitCommand, kCommandTrigger);
        for (int n = 0; n < kOscCount; ++n)
        {
            plugin->setParameter(kOscStatusBase + n, 1.0f);
            plugin->setParameter(kOscDestinationBase + n, 6.5f / 9.99f); // "FX A+B"
        }
        plugin->setParameter(kOversamplingParam, 0.5f); // 2x
    }
    else
    {
        plugin->setProgram(kShareFactoryProgram);
    }
    plugin->setParameter(kPlayModeParam, 0.5f / 4.01f);
    plugin->setParameter(kVoicesParam, 1.0f);
    setSlotTypes(*plugin, type);
    for (int slot = 0; slot < 2; ++slot)
    {
        for (int j = 0; j < kFxParameterCount; ++j)
            plugin->setParameter(kFxSlotBase + kFxSlotStride * slot + kFxParamOffset + j, 0.5f);
    }
    return plugin;
}

// The thread's CPU time, so that time the scheduler gives to other work does not count.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct ShareRig
{
    std::unique_ptr<SynthPlugin> plugin;
    std::vector<float> left = std::vector<float>(kShareFrames);
    std::vector<float> right = std::vector<float>(kShareFrames);
    double fastest[2] = {1e300, 1e300}; // seconds for kRoundBlocks blocks: None, the type

    void render()
    {
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, kShareFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }

    // Switches both slots to type, settles and times one round; false if the slots do not run it.
    bool round(int type, double& best)
    {
        setSlotTypes(*plugin, type);
        plugin->updateEngineFromParameters(); // as the next note start would
        for (int b = 0; b < kSettleBlocks; ++b)
            render();
        if (plugin->engine.routing.fxType[0] != type || plugin->engine.routing.fxType[1] != type)
            return false;
        const double begin = threadSeconds();
        for (int b = 0; b < kRoundBlocks; ++b)
            render();
        best = std::min(best, threadSeconds() - begin);
        return true;
    }
};

double nsPerSample(double round)
{
    return round * 1e9 / (kRoundBlocks * kShareFrames);
}

// range(0): the program (ShareProgram), range(1): the type of both slots. One iteration is one round
// of each side; the counters are the per-sample figures of the fastest rounds.
void BM_EffectShare(benchmark::State& state)
{
    const auto program = static_cast<ShareProgram>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    ShareRig rig;
    rig.plugin = makeSharePlugin(program, type);
    float* outputs[2] = {rig.left.data(), rig.right.data()};
    if (holdSixteenNotes(*rig.plugin, outputs, kShareFrames) != kMaxVoices)
    {
        state.SkipWithError("not every voice holds a note");
        return;
    }
    for (auto _ : state)
    {
        if (!rig.round(0, rig.fastest[0]) || !rig.round(type, rig.fastest[1]))
        {
            state.SkipWithError("the slots do not run the type");
            return;
        }
    }
    const double base = nsPerSample(rig.fastest[0]), with = nsPerSample(rig.fastest[1]);
    state.counters["renderNoneNs"] = base;
    state.counters["renderTypeNs"] = with;
    state.counters["bothSlotsNs"] = with - base;
    state.counters["sharePct"] = 100.0 * (with - base) / base;
    char name[kVstMaxProgNameLen + 1] = {};
    rig.plugin->getProgramName(name);
    state.SetLabel(std::string(kFxTypeTexts[type]) + " / " + name);
}

void shareArguments(benchmark::internal::Benchmark* b)
{
    for (int program = 0; program < 2; ++program)
        for (int type = 0; type < kFxTypeCount; ++type)
            b->Args({program, type});
}
} // namespace

BENCHMARK(BM_EffectType)->DenseRange(0, kFxTypeCount - 1);
BENCHMARK(BM_EffectShare)->Apply(shareArguments)->Iterations(80)->Unit(benchmark::kMillisecond);
