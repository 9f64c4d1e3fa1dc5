// The lane mix of one sample gives, for each of the six outputs, the bits of the one-voice-at-a-time
// sum: voice after voice from +0, output x (volume x velocity x sequencer gain), the voices outside
// the mask left out even where their lanes hold NaN or infinity.

#include "voice/VoiceLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
struct MixCase
{
    const char* name;
    uint32_t mask;
    float seqGain;
};

void expectSameBits(float expected, float actual, const char* name, int output)
{
    EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(float)), 0)
        << name << ", output " << output << ": expected " << expected << ", got " << actual;
}

TEST(VoiceLaneMix, SumsVoiceAfterVoiceAsOneVoiceAtATime)
{
    const MixCase cases[] = {
        {"every voice", 0xFFFFu, 1.0f},       {"one voice", 0x0100u, 0.5f},
        {"gaps in the mask", 0xA5C3u, 0.75f}, {"the first half", 0x00FFu, 1.0f},
        {"the second half", 0xFF00u, 0.25f},  {"no voice", 0u, 1.0f},
        {"negative gain", 0x7E7Eu, -0.5f},
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    for (dsp::LaneIsa isa : {dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512})
    {
        if (!dsp::laneIsaSupported(isa))
            continue;
        for (const MixCase& c : cases)
        {
            VoiceLaneOutputs outputs;
            float volume[kLanes], velocity[kLanes];
            for (int v = 0; v < kLanes; ++v)
            {
                const bool chosen = ((c.mask >> v) & 1u) != 0;
                // Magnitudes far apart, so that the order of the additions shows in the bits.
                for (int k = 0; k < kVoiceOutCount; ++k)
                    outputs.voiceOut[k][v] = chosen
                                                 ? spread(generator) * std::ldexp(1.0f, (v * 5 + k) % 24 - 12)
                                                 : (k % 2 ? kNaN : kInf);
                volume[v] = chosen ? 0.5f + 0.03f * static_cast<float>(v) : kNaN;
                velocity[v] = chosen ? 0.9f - 0.01f * static_cast<float>(v) : kInf;
            }
            if (c.mask == 0x0100u)
                outputs.voiceOut[3][8] = -0.0f; // a single -0 product still gives +0 from a clear bus
            float sums[kVoiceOutCount];
            mixVoiceLanes(isa, outputs, volume, velocity, c.seqGain, c.mask, sums);
            for (int k = 0; k < kVoiceOutCount; ++k)
            {
                float expected = 0.0f;
                for (int v = 0; v < kLanes; ++v)
                    if ((c.mask >> v) & 1u)
                        expected += outputs.voiceOut[k][v] * (volume[v] * velocity[v] * c.seqGain);
                SCOPED_TRACE(dsp::laneIsaName(isa));
                expectSameBits(expected, sums[k], c.name, k);
            }
        }
    }
}
// The mix of a run gives each sample's sums as the mix of that sample alone, in mix row order.
TEST(VoiceLaneMix, ARunMixesEachSampleAsItsOwnMix)
{
    constexpr int kRowOutput[kVoiceOutCount] = {2, 3, 4, 5, 0, 1};
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    for (dsp::LaneIsa isa : {dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512})
    {
        if (!dsp::laneIsaSupported(isa))
            continue;
        SCOPED_TRACE(dsp::laneIsaName(isa));
        for (const uint32_t mask : {0xFFFFu, 0x5A3Cu, 0x8001u})
            for (const int samples : {1, 2, 3, kMaxLaneRun})
            {
                static VoiceLaneOutputs outputs[kMaxLaneRun];
                float volume[kMaxLaneRun][kLanes], velocity[kLanes];
                for (int v = 0; v < kLanes; ++v)
                    velocity[v] = 0.5f + 0.02f * static_cast<float>(v);
                for (int j = 0; j < samples; ++j)
                    for (int v = 0; v < kLanes; ++v)
                    {
                        // The voices outside the mask hold NaN and infinity, which must not show.
                        const bool chosen = ((mask >> v) & 1u) != 0;
                        volume[j][v] = chosen ? 0.25f + 0.7f * std::fabs(spread(generator))
                                              : std::numeric_limits<float>::infinity();
                        for (int k = 0; k < kVoiceOutCount; ++k)
                            outputs[j].voiceOut[k][v] =
                                chosen ? spread(generator) * std::ldexp(1.0f, (v * 3 + k + j) % 20 - 10)
                                       : std::numeric_limits<float>::quiet_NaN();
                    }
                float rows[kMaxLaneRun][kMixRowSize];
                mixVoiceLaneRun(isa, outputs, volume, velocity, 0.75f, mask, samples, rows);
                for (int j = 0; j < samples; ++j)
                {
                    float sums[kVoiceOutCount];
                    mixVoiceLanes(isa, outputs[j], volume[j], velocity, 0.75f, mask, sums);
                    for (int i = 0; i < kVoiceOutCount; ++i)
                        expectSameBits(sums[kRowOutput[i]], rows[j][i], "a run", i);
                }
            }
    }
}
} // namespace
