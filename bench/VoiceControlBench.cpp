// Cost of the voices' pitch and filter tick for a held chord of 16 voices, all six oscillators on
// and both filters running: the voices ticked one after the other (tickVoiceControl) and all at once
// on each lane path (tickVoiceControlLanes). The vibrato moves every 8th tick, as after each of the
// voices' modulation updates, so the powers are formed anew there and remembered in between. The
// filter hook does nothing, so only the tick's own work is timed. One item is one voice's tick. The
// held variant keeps the vibrato, as the ticks between modulation updates see it.

#include "engine/VoiceControl.h"
#include "params/ParameterIndices.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace
{
struct IdleHooks : VoiceControlHooks
{
    void updateFilterCoefficients(int, int, float, float, float) override {}
};

struct TickRig
{
    float params[kNumParams]{};
    RoutingSettings routing;
    OscillatorSettings oscillators;
    VoiceModulationValues modulation;
    float destinations[kMaxVoices][kModRowSize]{};
    float multiEnvelope[kMenvCount][kLanes]{};
    float envelopeOutput[kEnvelopesPerVoice][kLanes]{};
    float lfoAmount[kLfoCount]{};
    float lfoBipolar[kLfoCount][kLanes]{};
    float exp[kMaxVoices][kModRowSize]{};
    float lin[kMaxVoices][kModRowSize]{};
    ModMatrixState matrix;
    VoiceControlState state;
    VoiceState voices;
    VoiceControlInputs in;
    IdleHooks hooks;
    int ticks = 0;

    TickRig()
    {
        for (int i = 0; i < kNumParams; ++i)
            params[i] = 0.5f;
        params[kPortModeParam] = 0.0f;
        routing.oversampleGain = 0.5f;
        routing.filterAActive = routing.filterBActive = 1;
        routing.filterSmoothCoef = 0.5f;
        routing.filterSmoothGain = 1.0f / 1.5f;
        for (int n = 0; n < kOscillators; ++n)
        {
            oscillators.oscEnabled[n] = 1;
            oscillators.oscKeytrack[n] = 1;
            oscillators.oscRatio[n] = 1.0f + static_cast<float>(n);
        }
        for (int v = 0; v < kLanes; ++v)
        {
            voices.voicePitch[v] = static_cast<float>(v) / 12.0f;
            destinations[v][2] = 1.0f;
            for (int n = 0; n < kOscillators; ++n)
                modulation.precisionDrift[n][v] = 0.001f * static_cast<float>(v - n);
            for (int f = 0; f < kVoiceFilters; ++f)
                modulation.filterKeytrack[f][v] = 1.0f;
        }
        in.params = params;
        in.tunedBaseIncrement = 20923.67f;
        in.routing = &routing;
        in.oscillators = &oscillators;
        in.modulation = &modulation;
        in.voiceDestinations = destinations;
        in.multiEnvelopeOutput = multiEnvelope;
        in.envelopeOutput = envelopeOutput;
        in.lfoAmount = lfoAmount;
        in.lfoBipolarOut = lfoBipolar;
    }

    void beforeTick()
    {
        if (++ticks % 8 == 0)
            for (float& vibrato : modulation.vibratoOffset)
                vibrato = vibrato > 0.0f ? -0.01f : 0.01f;
    }
};

// The lane path of range(0) as the benchmark's label; false (and the benchmark skipped) where this
// processor does not run it.
bool startLanePath(benchmark::State& s, dsp::LaneIsa isa)
{
    if (!dsp::laneIsaSupported(isa))
    {
        s.SkipWithError("this processor does not run the path");
        return false;
    }
    s.SetLabel(dsp::laneIsaName(isa));
    return true;
}

void BM_VoiceTickOneByOne(benchmark::State& s)
{
    auto rig = std::make_unique<TickRig>();
    for (auto _ : s)
    {
        rig->beforeTick();
        for (int v = 0; v < kMaxVoices; ++v)
            tickVoiceControl(rig->state, rig->voices, rig->in, {rig->exp, rig->lin}, rig->hooks, v);
        benchmark::DoNotOptimize(rig->state.phaseIncrement[0][0]);
    }
    s.SetItemsProcessed(s.iterations() * kMaxVoices);
}
BENCHMARK(BM_VoiceTickOneByOne);

void BM_VoiceTickLanes(benchmark::State& s)
{
    const auto isa = static_cast<dsp::LaneIsa>(s.range(0));
    if (!startLanePath(s, isa))
        return;
    auto rig = std::make_unique<TickRig>();
    for (auto _ : s)
    {
        rig->beforeTick();
        tickVoiceControlLanes(rig->state, rig->voices, rig->in, {rig->exp, rig->lin}, rig->hooks, 0xFFFFu, isa);
        benchmark::DoNotOptimize(rig->state.phaseIncrement[0][0]);
    }
    s.SetItemsProcessed(s.iterations() * kMaxVoices);
}
BENCHMARK(BM_VoiceTickLanes)
    ->Arg(static_cast<int>(dsp::LaneIsa::Scalar))
    ->Arg(static_cast<int>(dsp::LaneIsa::Avx2))
    ->Arg(static_cast<int>(dsp::LaneIsa::Avx512));

// The same with the vibrato held: every power is remembered, as on the ticks between the voices'
// modulation updates of a held chord.
void BM_VoiceTickLanesHeld(benchmark::State& s)
{
    const auto isa = static_cast<dsp::LaneIsa>(s.range(0));
    if (!startLanePath(s, isa))
        return;
    auto rig = std::make_unique<TickRig>();
    // The matrix's lanes beside the rows, as the plug-in hands them to the tick.
    for (int v = 0; v < kLanes; ++v)
        rig->matrix.globalPitch[v] = rig->destinations[v][2];
    rig->in.destinationLanes = &rig->matrix;
    for (auto _ : s)
    {
        tickVoiceControlLanes(rig->state, rig->voices, rig->in, {rig->exp, rig->lin}, rig->hooks, 0xFFFFu,
                              isa);
        benchmark::DoNotOptimize(rig->state.phaseIncrement[0][0]);
    }
    s.SetItemsProcessed(s.iterations() * kMaxVoices);
}
BENCHMARK(BM_VoiceTickLanesHeld)
    ->Arg(static_cast<int>(dsp::LaneIsa::Scalar))
    ->Arg(static_cast<int>(dsp::LaneIsa::Avx2))
    ->Arg(static_cast<int>(dsp::LaneIsa::Avx512));
} // namespace
