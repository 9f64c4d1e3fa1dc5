// Runs of plain waves on the lane paths (renderVoiceLaneRun) give, sample for sample, the bits of the
// one-voice-at-a-time render: each sample's buses and outputs, and the oscillators' state after the
// run (phases, outputs, Over-Filter memories, oscillator A's wrap flags, the buses), with the voices
// outside the mask left as they were. The cases cover every run length, the three oversampling
// factors, the Over-Filter on and off, buses of their own, shared and none, and masks that leave
// out voices of either half or a whole half; in some, the voices of one half are not plain waves.

#include "OscillatorRig.h"

#include "voice/VoiceLanes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
struct RunCase
{
    const char* name;
    uint32_t mask;
    int factor;
    bool overFilter;
    int32_t destination[kOscCount]; // 7: no bus
    int feedbackVoice = -1;         // a voice whose oscillator D takes feedback (not a plain wave)
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Waves, pitches, levels and a state part way into a note that differ per voice and oscillator.
void setUp(OscillatorRig& rig, const RunCase& c)
{
    constexpr int32_t kSlots[kOscCount] = {kSineSlot, 1, 2, 3, kRampSlot, kSineSlot};
    rig.setOversampling(c.factor);
    rig.params[kOverFilterParam] = c.overFilter ? 1.0f : 0.0f;
    rig.params[kOverFilterFreqParam] = 0.63f;
    rig.osc().fmAlgorithm = 0; // every oscillator a carrier, none modulated
    rig.state = OscillatorState{};
    rig.filters = FilterBank{};
    rig.randomState = 1;
    std::memset(rig.feedbackActive, 0, sizeof rig.feedbackActive);
    std::memset(rig.feedbackAmount, 0, sizeof rig.feedbackAmount);
    uint32_t seed = 0x9E3779B9u;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int n = 0; n < kOscCount; ++n)
    {
        rig.waveSlot[n] = kSlots[n];
        rig.renderKind[n] = kOscKindFirstWave;
        rig.destination[n] = c.destination[n];
        for (int v = 0; v < kLanes; ++v)
        {
            // Up to a quarter of the table a sample, so that the phases wrap within a run.
            rig.phaseIncrement[n][v] = static_cast<int32_t>(next() % 0x200000u) >> (c.factor / 2);
            rig.level[n][v] = 0.05f + static_cast<float>(next() % 1000) * 1e-4f;
            rig.state.phase[n][v] = static_cast<int32_t>(next() & kPhaseMask);
            rig.state.output[n][v] = static_cast<float>(next() % 2001) * 1e-3f - 1.0f;
            rig.state.overFilterState[n][v] = static_cast<float>(next() % 2001) * 1e-3f - 1.0f;
        }
    }
    for (int v = 0; v < kLanes; ++v)
    {
        rig.state.oscAWrapped[v] = static_cast<uint8_t>(v % 3 == 0);
        for (int b = 0; b < kVoiceBuses; ++b)
            rig.state.voiceBus[b][v] = static_cast<float>(b + v);
    }
    if (c.feedbackVoice >= 0)
    {
        rig.feedbackActive[3][c.feedbackVoice] = 1;
        rig.feedbackAmount[3][c.feedbackVoice] = 0.4f;
    }
}

void expectSameState(const OscillatorState& expected, const OscillatorState& actual, const std::string& where)
{
    for (int v = 0; v < kLanes; ++v)
    {
        for (int n = 0; n < kOscCount; ++n)
        {
            EXPECT_EQ(expected.phase[n][v], actual.phase[n][v])
                << where << ", phase " << n << ", voice " << v;
            EXPECT_TRUE(sameBits(expected.output[n][v], actual.output[n][v]))
                << where << ", output " << n << ", voice " << v;
            EXPECT_TRUE(sameBits(expected.overFilterState[n][v], actual.overFilterState[n][v]))
                << where << ", Over-Filter memory " << n << ", voice " << v;
        }
        EXPECT_EQ(expected.oscAWrapped[v], actual.oscAWrapped[v]) << where << ", A wrapped, voice " << v;
        for (int b = 0; b < kVoiceBuses; ++b)
            EXPECT_TRUE(sameBits(expected.voiceBus[b][v], actual.voiceBus[b][v]))
                << where << ", bus " << b << ", voice " << v;
    }
}

// Two runs back to back, of samples and of kMaxLaneRun + 1 - samples samples, against the scalar path.
void checkRuns(dsp::LaneIsa isa, const RunCase& c, int samples)
{
    static const auto scalar = makeRig();
    static const auto lanes = makeRig();
    setUp(*scalar, c);
    setUp(*lanes, c);
    auto run = std::make_unique<VoiceLaneRun>();
    auto outputs = std::make_unique<VoiceLaneOutputs>();
    const VoiceLaneSnapshot snapshot{};
    FilterClock clocks[kMaxLaneRun];
    for (int r = 0; r < 2; ++r)
    {
        const int length = r == 0 ? samples : kMaxLaneRun + 1 - samples;
        const std::string where = std::string(c.name) + ", " + dsp::laneIsaName(isa) + ", run " +
                                  std::to_string(r) + " of " + std::to_string(length);
        renderVoiceLaneRun(isa, lanes->in, {lanes->state, lanes->filters, *outputs}, snapshot, c.mask, length,
                           clocks, *run);
        for (int s = 0; s < length; ++s)
            for (int v = 0; v < kLanes; ++v)
            {
                if (((c.mask >> v) & 1u) == 0)
                    continue;
                scalar->render(v);
                for (int b = 0; b < kVoiceBuses; ++b)
                    ASSERT_TRUE(sameBits(scalar->state.voiceBus[b][v], run->buses[s][b][v]))
                        << where << ", sample " << s << ", bus " << b << ", voice " << v << ": expected "
                        << scalar->state.voiceBus[b][v] << ", got " << run->buses[s][b][v];
                for (int k = 0; k < kVoiceOutCount; ++k)
                    ASSERT_TRUE(sameBits(scalar->voiceOut[k], run->outputs[s].voiceOut[k][v]))
                        << where << ", sample " << s << ", output " << k << ", voice " << v;
            }
        expectSameState(scalar->state, lanes->state, where);
    }
}

TEST(OscillatorLanes, RunsOfPlainWavesGiveTheScalarBits)
{
    const RunCase cases[] = {
        {"every voice, buses of their own", 0xFFFFu, 2, true, {0, 1, 2, 3, 4, 5}},
        {"every voice, shared buses", 0xFFFFu, 2, true, {1, 1, 2, 1, 2, 6}},
        {"every voice, one bus", 0xFFFFu, 1, true, {0, 0, 0, 0, 0, 0}},
        {"every voice, no bus for B and E", 0xFFFFu, 4, true, {3, 7, 3, 4, 7, 4}},
        {"every voice, the Over-Filter off", 0xFFFFu, 2, false, {1, 2, 3, 1, 2, 3}},
        {"1x, the Over-Filter off", 0xFFFFu, 1, false, {0, 4, 5, 6, 5, 0}},
        {"4x, the Over-Filter off", 0xFFFFu, 4, false, {1, 1, 1, 2, 2, 2}},
        {"gaps in both halves", 0xA5C3u, 2, true, {1, 2, 3, 1, 2, 3}},
        {"the first half", 0x00FFu, 4, true, {0, 1, 1, 2, 2, 0}},
        {"the second half, 1x", 0xFF00u, 1, true, {2, 2, 2, 2, 2, 2}},
        {"one voice", 0x0200u, 2, false, {6, 5, 4, 3, 2, 1}},
        {"feedback in the second half", 0xFFFFu, 2, true, {1, 2, 3, 1, 2, 3}, 12},
        {"feedback in the first half, 4x", 0xF0FFu, 4, false, {0, 0, 1, 1, 7, 6}, 2},
        {"feedback in a voice left out", 0xFEFFu, 1, true, {1, 2, 3, 1, 2, 3}, 8},
    };
    for (dsp::LaneIsa isa : {dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512})
    {
        if (!dsp::laneIsaSupported(isa))
            continue;
        for (const RunCase& c : cases)
            for (int samples = 1; samples <= kMaxLaneRun; ++samples)
                checkRuns(isa, c, samples);
    }
}
} // namespace
