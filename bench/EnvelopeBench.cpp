// Cost of the 4-sample envelope update of 16 voices with all six oscillators and both filters in
// use (nine generators each): voice after voice (updateEnvelopes, as on samples with modulation
// updates before the lane form took them) and across the voices on each lane path
// (updateEnvelopeLanes). Arg 0 picks the path: 0 voice by voice, 1 scalar lanes, 2 AVX2, 3 AVX-512;
// arg 1 the phase: 0 sustaining, 1 released with curved stages (a power per lane and block), 2 the
// render benchmark's update: only the volume envelope runs (no oscillator envelope in use, filters
// off), sustaining, with the tremolo at full amount.
// items_per_second counts voice updates.

#include "dsp/Lanes.h"
#include "engine/Envelopes.h"
#include "params/ParameterIndices.h"
#include "platform/FloatEnvironment.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kBlock = 4;
constexpr int kDestinationRow = 101;

struct Rig
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.5f);
    EnvelopeSettings settings;
    EnvelopeState state;
    EnvelopeOutputs outputs;
    int32_t playMode = 0;
    uint8_t oscEnabled[6] = {1, 1, 1, 1, 1, 1};
    uint8_t oscInvert[6] = {};
    int32_t oscOutputBus[6] = {0, 1, 2, 3, 0, 1};
    float smoothedOscVolume[6] = {0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f};
    uint8_t gate[kLanes] = {};
    float velocity[kLanes] = {};
    float tremoloOut[kLanes] = {};
    float destinations[kLanes][kDestinationRow] = {};
    float oscVolume[6][kLanes] = {}; // the volume factors of the rows, across the voices
    EnvelopeContext context;

    explicit Rig(int phase)
    {
        const bool released = phase == 1;
        const bool volumeOnly = phase == 2;
        for (int e = 0; e < 10; ++e)
        {
            params[kEnvelopeAmountBase + e] = 0.8f;
            params[kAttackTimeBase + e] = 0.1f;
            params[kHoldTimeBase + e] = 0.0f;
            params[kDecayTimeBase + e] = 0.1f;
            params[kSustainLevelBase + e] = 0.6f;
            params[kAttackCurveBase + e] = params[kDecayCurveBase + e] = params[kReleaseCurveBase + e] = 0.3f;
            params[kReleaseTimeBase + e] = 0.98f; // long releases: the level keeps falling while timed
            params[kEnvRetriggerTimeBase + e] = params[kPreDelayTimeBase + e] = 0.0f;
        }
        if (volumeOnly)
            for (int e = 1; e < 10; ++e)
                params[kEnvelopeAmountBase + e] = 0.0f;
        params[kPlayModeParam] = 0.0f;
        computeEnvelopeSettings(settings, params.data(), 44100.0f, 1.0f / 44100.0f, 44100.0f / 120.0f);
        outputs.playMode = &playMode;
        context.params = params.data();
        context.oscEnabled = oscEnabled;
        context.oscInvert = oscInvert;
        context.oscOutputBus = oscOutputBus;
        context.smoothedOscVolume = smoothedOscVolume;
        context.filterAActive = context.filterBActive = volumeOnly ? 0 : 1;
        context.tremoloAmount = volumeOnly ? 1.0f : 0.3f;
        for (int v = 0; v < kLanes; ++v)
        {
            velocity[v] = 0.5f + 0.03f * static_cast<float>(v);
            tremoloOut[v] = 0.6f;
            for (float& d : destinations[v])
                d = 1.0f;
            for (auto& factors : oscVolume)
                factors[v] = 1.0f;
            startEnvelopes(state, params.data(), v, 0.1f * static_cast<float>(v - 8), velocity[v]);
            gate[v] = 1;
        }
        // Into the sustain, then (if asked) into the release.
        for (int k = 0; k < 2000; ++k)
            updateEnvelopeLanes(state, settings, context, lanes(), 0xFFFFu, kBlock, outputs);
        if (released)
            for (uint8_t& g : gate)
                g = 0;
    }
    EnvelopeLaneInputs lanes() const
    {
        EnvelopeLaneInputs in;
        in.gate = gate;
        in.velocityCurveValue = velocity;
        in.tremoloUnipolarOut = tremoloOut;
        in.voiceDestinations = destinations;
        for (int i = 0; i < 6; ++i)
            in.oscVolume[i] = oscVolume[i];
        return in;
    }
};

void BM_EnvelopeUpdate(benchmark::State& state)
{
    const int path = static_cast<int>(state.range(0));
    const dsp::LaneIsa isa = path == 3   ? dsp::LaneIsa::Avx512
                             : path == 2 ? dsp::LaneIsa::Avx2
                                         : dsp::LaneIsa::Scalar;
    if (path >= 2 && !dsp::laneIsaSupported(isa))
    {
        state.SkipWithError("this processor does not run the path");
        return;
    }
    // As in the audio callback.
    const platform::ScopedFlushDenormals flush;
    Rig rig(static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        if (path == 0)
            for (int v = 0; v < kLanes; ++v)
            {
                EnvelopeVoiceInputs in;
                in.gate = rig.gate[v];
                in.velocityCurveValue = rig.velocity[v];
                in.tremoloUnipolarOut = rig.tremoloOut[v];
                in.voiceDestinations = rig.destinations[v];
                updateEnvelopes(rig.state, rig.settings, rig.context, in, v, kBlock, rig.outputs);
            }
        else
            updateEnvelopeLanes(rig.state, rig.settings, rig.context, rig.lanes(), 0xFFFFu, kBlock,
                                rig.outputs, isa);
        benchmark::DoNotOptimize(rig.outputs.level[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kLanes);
}
} // namespace

BENCHMARK(BM_EnvelopeUpdate)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});
