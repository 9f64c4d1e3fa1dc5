// The lane render's stage after the oscillators, on what it leaves in the filter bank: each voice in
// the mask steps its filters as one instance stepped alone would (filter A on the buses A and A+B,
// in series filter B on A's levelled output and the buses B and A+B), and a voice outside the mask
// leaves its filters' state and outputs as they were, whichever form runs the filters.

#include "FilterRig.h"
#include "dsp/Lanes.h"
#include "params/ParameterIndices.h"
#include "voice/VoiceLanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace filtertest;

namespace
{
using Finish = void (*)(const VoiceRenderInputs&, FilterBank&, const float (*)[kVoiceBuses][kLanes],
                        const FilterClock*, int, uint32_t, VoiceLaneOutputs*);

struct FinishCase
{
    int typeA;
    int typeB;
    bool serial;
};

void expectFiltersAsSingleInstances(Finish finish, const FinishCase& c, const std::string& isa)
{
    FilterRig lanes, single;
    for (FilterRig* rig : {&lanes, &single})
        for (int v = 0; v < kLanes; ++v)
        {
            rig->set(kFilterAFirst + v, c.typeA, 200.0f + 150.0f * static_cast<float>(v), 0.5f, 0.3f);
            rig->set(kFilterBFirst + v, c.typeB, 900.0f - 40.0f * static_cast<float>(v), 0.3f, 0.6f);
            rig->bank->drive[kFilterAFirst + v] = v % 4 == 0 ? 2.0f : 0.0f;
        }
    std::vector<float> params(kNumParams, 0.0f);
    params[kFilterModeParam] = c.serial ? 1.0f : 0.0f;
    float busLevel[kVoiceBuses][kLanes], outLevel[kFilterInstances], pan[kLanes];
    for (int b = 0; b < kVoiceBuses; ++b)
        for (int v = 0; v < kLanes; ++v)
            busLevel[b][v] = 0.2f + 0.05f * static_cast<float>((b + v) % 7);
    for (int i = 0; i < kFilterInstances; ++i)
        outLevel[i] = 0.5f + 0.04f * static_cast<float>(i % 11);
    for (float& p : pan)
        p = 0.7f;
    VoiceRenderInputs in;
    in.oscillators.params = params.data();
    in.voiceBusLevel = busLevel;
    in.filterOutLevel = outLevel;
    in.dryPanLeft = in.dryPanRight = in.filterAPanLeft = in.filterAPanRight = pan;
    in.filterBPanLeft = in.filterBPanRight = in.dryGainLeft = in.dryGainRight = pan;
    in.filterAInUse = in.filterBInUse = 1;
    Noise noise;
    std::vector<float> buses(static_cast<size_t>(kMaxLaneRun) * kVoiceBuses * kLanes);
    const auto bus = [&](int s, int b, int v) -> float&
    { return buses[(static_cast<size_t>(s) * kVoiceBuses + static_cast<size_t>(b)) * kLanes + v]; };
    std::vector<VoiceLaneOutputs> outputs(kMaxLaneRun);
    FilterClock clocks[kMaxLaneRun];
    constexpr uint32_t kMasks[] = {0xFFFFu, 0xA5C3u, 0x00FFu, 0x8001u, 0xFFFFu, 0x7FFEu};
    int runs = 0;
    for (uint32_t mask : kMasks)
        for (int samples : {1, 3, 16, 7})
        {
            const std::string what = isa + ", types " + std::to_string(c.typeA) + " and " +
                                     std::to_string(c.typeB) + (c.serial ? " in series" : " in parallel") +
                                     ", run " + std::to_string(runs++);
            for (int s = 0; s < samples; ++s)
            {
                lanes.tick();
                clocks[s] = lanes.clock;
                for (int b = 0; b < kVoiceBuses; ++b)
                    for (int v = 0; v < kLanes; ++v)
                        bus(s, b, v) = noise.bipolar();
            }
            finish(in, *lanes.bank, reinterpret_cast<const float(*)[kVoiceBuses][kLanes]>(buses.data()),
                   clocks, samples, mask, outputs.data());
            for (int v = 0; v < kLanes; ++v)
            {
                if (((mask >> v) & 1u) == 0)
                    continue;
                const int a = kFilterAFirst + v, b = kFilterBFirst + v;
                const float gainA = busLevel[kBusFilterA][v] + busLevel[kBusFilterAB][v];
                const float gainB =
                    c.serial ? busLevel[kBusFilterA][v] + busLevel[kBusFilterB][v] + busLevel[kBusFilterAB][v]
                             : busLevel[kBusFilterB][v] + busLevel[kBusFilterAB][v];
                for (int s = 0; s < samples; ++s)
                {
                    processFilterSample(*single.bank, a, bus(s, kBusFilterA, v) + bus(s, kBusFilterAB, v),
                                        gainA, clocks[s]);
                    const float inB = c.serial ? single.bank->output[a] * outLevel[a] + kFilterEpsilon +
                                                     bus(s, kBusFilterB, v) + bus(s, kBusFilterAB, v)
                                               : bus(s, kBusFilterB, v) + bus(s, kBusFilterAB, v);
                    processFilterSample(*single.bank, b, inB, gainB, clocks[s]);
                }
            }
            // The voices outside the mask were not stepped in the reference, so every instance of both
            // filters, state and output, must hold the reference's bits.
            for (int i = kFilterAFirst; i < kFilterBFirst + kLanes; ++i)
            {
                ASSERT_TRUE(sameBits(stateOf(*lanes.bank, i), stateOf(*single.bank, i)))
                    << what << ", instance " << i;
                ASSERT_EQ(lanes.bank->output[i], single.bank->output[i]) << what << ", instance " << i;
            }
        }
}
} // namespace

TEST(VoiceLaneFinish, FiltersStepAsSingleInstancesAndVoicesOutsideTheMaskKeepTheirs)
{
    const FinishCase cases[] = {
        {5, 7, true},  // the serial form
        {1, 8, true},  // the serial form
        {10, 7, true}, // Comb has no serial form: the filters one after the other
        {5, 7, false}, // in parallel
    };
    const struct
    {
        dsp::LaneIsa isa;
        Finish finish;
    } kPaths[] = {{dsp::LaneIsa::Avx2, &finishVoiceLanesAvx2},
                  {dsp::LaneIsa::Avx512, &finishVoiceLanesAvx512}};
    for (const auto& path : kPaths)
    {
        if (!dsp::laneIsaSupported(path.isa))
            continue; // this processor does not run the path
        for (const FinishCase& c : cases)
            expectFiltersAsSingleInstances(path.finish, c, dsp::laneIsaName(path.isa));
    }
}
