// The envelope update across voices (updateEnvelopeLanes, on every lane path) leaves exactly the bits
// that updateEnvelopes leaves voice after voice, over patches that take the generators through every
// stage (curves, fades, retriggers, pre-delays, releases that never fall, the hold pedal), voices
// started at different times with their own speeds and inputs, voice masks with gaps, and blocks of
// other lengths than the render loop's 4, and inputs of the oscillator levels that change between
// blocks (or keep their bits, so the levels formed before stay). The levels formed again for one
// voice (updateOscillatorLevels) after a change of the tremolo amount are those a voice-by-voice
// update with the new amount forms, and levels formed voice by voice in between do not outlast the
// next update across the voices.

#include "engine/Envelopes.h"
#include "engine/VoiceState.h"
#include "params/OptionLists.h"
#include "tests/engine/EnvelopeRig.h"
#include "tests/support/LanePaths.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace envtest;

namespace
{
constexpr int kBlocks = 420;
constexpr uint32_t kMasks[] = {0xFFFFu, 0x00FFu, 0xFF00u, 0x0001u, 0x8000u, 0xA5A5u,
                               0x0F0Fu, 0x7FFEu, 0x1248u, 0x0000u, 0x5A5Au, 0xFFF7u};

// The inputs of one world: the shared context and every voice's own inputs.
struct Inputs
{
    EnvelopePatch patch;
    uint8_t oscEnabled[6] = {1, 1, 1, 1, 1, 1};
    uint8_t oscInvert[6] = {};
    int32_t oscOutputBus[6] = {0, 1, 2, 3, 4, 5};
    float smoothedOscVolume[6] = {0.75f, 0.6f, 0.9f, 0.75f, 0.4f, 1.0f};
    uint8_t gate[kLanes] = {};
    float velocity[kLanes] = {};
    float tremoloOut[kLanes] = {};
    float destinations[kLanes][kDestinationRow] = {};
    float oscVolume[6][kLanes] = {}; // the rows' "Volume A".."Volume F", as the matrix records them
    EnvelopeContext context;

    Inputs()
    {
        context.params = patch.params.data();
        context.oscEnabled = oscEnabled;
        context.oscInvert = oscInvert;
        context.oscOutputBus = oscOutputBus;
        context.smoothedOscVolume = smoothedOscVolume;
        context.filterAActive = 1;
        context.filterBActive = 1;
        context.tremoloAmount = 0.35f;
        for (int v = 0; v < kLanes; ++v)
        {
            velocity[v] = 0.2f + 0.05f * static_cast<float>(v);
            tremoloOut[v] = 0.3f + 0.04f * static_cast<float>(v);
            for (int d = 0; d < kDestinationRow; ++d)
                destinations[v][d] = 0.6f + 0.03f * static_cast<float>((7 * v + d) % 11);
        }
    }
    EnvelopeVoiceInputs voice(int v) const
    {
        EnvelopeVoiceInputs in;
        in.gate = gate[v];
        in.velocityCurveValue = velocity[v];
        in.tremoloUnipolarOut = tremoloOut[v];
        in.voiceDestinations = destinations[v];
        return in;
    }
    EnvelopeLaneInputs lanes()
    {
        EnvelopeLaneInputs in;
        in.gate = gate;
        in.velocityCurveValue = velocity;
        in.tremoloUnipolarOut = tremoloOut;
        in.voiceDestinations = destinations;
        for (int i = 0; i < 6; ++i)
        {
            for (int v = 0; v < kLanes; ++v)
                oscVolume[i][v] = destinations[v][kOscVolumeDestination[i]];
            in.oscVolume[i] = oscVolume[i];
        }
        return in;
    }
};

struct World
{
    EnvelopeSettings settings;
    EnvelopeState state;
    EnvelopeOutputs outputs;
    int32_t playMode = -1;
    World() { outputs.playMode = &playMode; }
};

struct LaneCase
{
    std::string name;
    std::function<void(Inputs&)> setUp;
    // Applied to both worlds' inputs and settings before block k, if set.
    std::function<void(Inputs&, EnvelopeSettings&, int k)> eachBlock = {};
};

// Short curved stages, different for every slot, so the voices pass through all of them.
void variedStages(Inputs& in)
{
    for (int e = 0; e < kSlots; ++e)
    {
        const float f = static_cast<float>(e) / 8.0f;
        in.patch[kAttackTimeBase + e] = 0.15f + 0.1f * f;
        in.patch[kHoldTimeBase + e] = 0.1f * f;
        in.patch[kDecayTimeBase + e] = 0.2f + 0.1f * f;
        in.patch[kSustainLevelBase + e] = 0.3f + 0.6f * f;
        in.patch[kReleaseTimeBase + e] = 0.2f + 0.1f * f;
        in.patch[kAttackCurveBase + e] = 0.2f + 0.6f * f;
        in.patch[kDecayCurveBase + e] = 0.8f - 0.5f * f;
        in.patch[kReleaseCurveBase + e] = 0.3f + 0.4f * f;
        in.patch[kKeyToSpeedBase + e] = 0.35f + 0.3f * f;
        in.patch[kVelocityToSpeedBase + e] = 0.7f - 0.4f * f;
        in.patch[kEnvelopeAmountBase + e] = 0.3f + 0.08f * static_cast<float>(e);
    }
}

// Before every fourth block one input of the oscillator levels changes (an engine-wide one or one
// voice's own), sometimes only in its sign bit (-0 and 0 form other levels); the blocks between
// keep every input as it is.
void changeLevelInput(Inputs& in, EnvelopeSettings& settings, int block)
{
    if (block % 4 != 0)
        return;
    const int k = block / 4;
    const int v = (k / 17) % kLanes;
    const int i = (k / 3) % 6;
    const bool odd = (k / 17) % 2 != 0;
    switch (k % 17)
    {
    case 1:
        in.destinations[v][kOscVolumeDestination[i]] *= 1.25f;
        break;
    case 2:
        in.destinations[v][kGlobalVolume] = odd ? -0.0f : 0.0f;
        break;
    case 3:
        in.destinations[v][kGlobalVolume] = 0.7f + 0.01f * static_cast<float>(k % 5);
        break;
    case 4:
        in.destinations[v][kOscVolumeDestination[i]] = odd ? 0.0f : -0.0f;
        break;
    case 5:
        in.tremoloOut[v] += 0.01f;
        break;
    case 6:
        in.velocity[v] = 0.1f + 0.05f * static_cast<float>(k % 9);
        break;
    case 7:
        in.smoothedOscVolume[i] += 0.01f;
        break;
    case 8:
        in.patch[kOscVolumeRangeParam] = odd ? 0.7f : 0.2f;
        break;
    case 9:
        in.patch[kVelToOscVolumeBase + i] = 0.1f * static_cast<float>(k % 7);
        break;
    case 10:
        settings.amount[kEnvelopeSlotOscA + i] = 0.2f + 0.1f * static_cast<float>(k % 6);
        break;
    case 11:
        in.oscEnabled[i] = in.oscEnabled[i] ? 0 : 1;
        break;
    case 12:
        in.oscInvert[i] = in.oscInvert[i] ? 0 : 1;
        break;
    case 13:
        in.oscOutputBus[i] = (in.oscOutputBus[i] + 3) % 10;
        break;
    case 14:
        in.context.fmAlgorithm = k % 23;
        break;
    case 15:
        in.context.oversampleGain = odd ? 0.5f : 0.25f;
        break;
    case 16:
        in.context.tremoloAmount = 0.05f * static_cast<float>(k % 13);
        break;
    default:
        break;
    }
}

std::vector<LaneCase> laneCases()
{
    return {
        {"neutral patch", [](Inputs&) {}},
        {"curved stages with key and velocity speeds", variedStages},
        {"fades up and down",
         [](Inputs& in)
         {
             variedStages(in);
             for (int e = 0; e < kSlots; ++e)
                 in.patch[kFadeLevelBase + e] = e % 2 ? 0.97f : 0.03f;
         }},
        {"retriggers and pre-delays",
         [](Inputs& in)
         {
             variedStages(in);
             for (int e = 0; e < kSlots; ++e)
             {
                 in.patch[kEnvRetriggerTimeBase + e] = syncPick(e % 3 == 0 ? 0 : 2 + e);
                 in.patch[kPreDelayTimeBase + e] = syncPick(e % 2 ? 1 + e : 0);
             }
         }},
        {"releases that never fall, full sustain, flat decay",
         [](Inputs& in)
         {
             variedStages(in);
             for (int e = 0; e < kSlots; e += 2)
             {
                 in.patch[kReleaseTimeBase + e] = 1.0f;
                 in.patch[kSustainLevelBase + e] = 1.0f;
             }
         }},
        {"oscillators off and inverted, buses beyond the sums, FM modulators, one filter",
         [](Inputs& in)
         {
             variedStages(in);
             in.oscEnabled[1] = in.oscEnabled[4] = 0;
             in.oscInvert[0] = in.oscInvert[5] = 1;
             const int32_t buses[6] = {2, 2, 7, 9, 0, 2};
             std::memcpy(in.oscOutputBus, buses, sizeof buses);
             in.context.fmAlgorithm = 19;
             in.context.filterBActive = 0;
             in.context.oversampleGain = 0.5f;
             in.patch[kEnvelopeAmountBase + 3] = 0.0f; // the slot is off
         }},
        {"hold pedal in Poly",
         [](Inputs& in)
         {
             variedStages(in);
             in.context.holdPedal = 1;
         }},
        {"hold pedal in Sequencer play mode",
         [](Inputs& in)
         {
             variedStages(in);
             in.context.holdPedal = 1;
             in.patch[kPlayModeParam] = pick(static_cast<int>(PlayMode::Sequencer), kPlayModeFactor);
         }},
        {"inputs of the levels that change between blocks", variedStages, changeLevelInput},
        {"inputs of the levels that change while the voices sustain or have fallen silent",
         [](Inputs& in)
         {
             variedStages(in);
             for (int e = 0; e < kSlots; ++e)
                 in.patch[kAttackTimeBase + e] = in.patch[kDecayTimeBase + e] =
                     in.patch[kReleaseTimeBase + e] = 0.0f;
             for (int i = 0; i < 6; ++i)
                 in.patch[kVelToOscVolumeBase + i] = 0.3f + 0.1f * static_cast<float>(i);
         },
         changeLevelInput},
    };
}

// Both worlds run the case block by block: want voice after voice in voice order, got across the
// voices of the block's mask on path isa; then, if tremoloAfter is set, the tremolo amount changes
// to it: got forms the masked voices' levels again, want updated with it from the start. The
// voices start at different times, are let go one after another, and some start again.
void runCase(const LaneCase& c, dsp::LaneIsa isa, const float* tremoloAfter, int samples = kBlock,
             const float* tremoloBefore = nullptr)
{
    Inputs want, got;
    c.setUp(want);
    c.setUp(got);
    World a, b;
    for (World* w : {&a, &b})
        computeEnvelopeSettings(w->settings, want.patch.params.data(), 44100.0f, 1.0f / 44100.0f,
                                44100.0f / 120.0f);
    const auto start = [&](int v)
    {
        const float pitch = 0.25f * static_cast<float>(v - 6);
        const float startTime = v % 3 == 0 ? kSequencerStartEnvelopeTime : kNoteStartEnvelopeTime;
        for (Inputs* in : {&want, &got})
            in->gate[v] = 1;
        for (World* w : {&a, &b})
        {
            startEnvelopes(w->state, want.patch.params.data(), v, pitch, want.velocity[v], startTime);
            for (int e = 0; e < kSlots; ++e)
                w->state.speedMod[e][v] = 0.5f + 0.25f * static_cast<float>((v + e) % 5);
        }
    };
    for (int v = 0; v < kLanes; ++v)
        start(v);
    uint32_t random = 0x12345678u;
    for (int k = 0; k < kBlocks; ++k)
    {
        random = random * 1664525u + 1013904223u;
        const uint32_t mask = k % 3 == 2 ? random >> 16 : kMasks[k % std::size(kMasks)];
        for (int v = 0; v < kLanes; ++v)
        {
            if (k == 30 + 13 * v)
                want.gate[v] = got.gate[v] = 0;
            if (k == 280 && v % 4 == 1)
                start(v);
        }
        if (c.eachBlock)
        {
            c.eachBlock(want, a.settings, k);
            c.eachBlock(got, b.settings, k);
        }
        if (tremoloAfter)
            want.context.tremoloAmount = *tremoloAfter;
        for (int v = 0; v < kLanes; ++v)
            if ((mask >> v) & 1u)
                updateEnvelopes(a.state, a.settings, want.context, want.voice(v), v, samples, a.outputs);
        // The levels formed voice by voice with another tremolo amount.
        const auto formLevelsWith = [&](float tremoloAmount)
        {
            EnvelopeContext changed = got.context;
            changed.tremoloAmount = tremoloAmount;
            for (int v = 0; v < kLanes; ++v)
                if ((mask >> v) & 1u)
                    updateOscillatorLevels(b.state, b.settings, changed, got.voice(v), v, b.outputs);
        };
        if (tremoloBefore)
            formLevelsWith(*tremoloBefore);
        updateEnvelopeLanes(b.state, b.settings, got.context, got.lanes(), mask, samples, b.outputs, isa);
        if (tremoloAfter)
            formLevelsWith(*tremoloAfter);
        ASSERT_EQ(std::memcmp(&a.state, &b.state, sizeof a.state), 0) << c.name << ", block " << k;
        ASSERT_EQ(std::memcmp(a.outputs.level, b.outputs.level, sizeof a.outputs.level), 0)
            << c.name << ", block " << k;
        ASSERT_EQ(
            std::memcmp(a.outputs.voiceBusLevel, b.outputs.voiceBusLevel, sizeof a.outputs.voiceBusLevel), 0)
            << c.name << ", block " << k;
        ASSERT_EQ(a.playMode, b.playMode) << c.name << ", block " << k;
    }
}

class EnvelopeLanes : public testing::TestWithParam<dsp::LaneIsa>
{
  protected:
    void SetUp() override
    {
        if (!dsp::laneIsaSupported(GetParam()))
            GTEST_SKIP() << "this processor does not run " << dsp::laneIsaName(GetParam());
    }
};

TEST_P(EnvelopeLanes, LeaveTheBitsOfTheVoiceByVoiceUpdate)
{
    for (const LaneCase& c : laneCases())
        runCase(c, GetParam(), nullptr);
}

TEST_P(EnvelopeLanes, LevelsFormedAgainFollowAChangedTremoloAmount)
{
    const float changed = 0.8f;
    for (const LaneCase& c : laneCases())
        runCase(c, GetParam(), &changed);
}

// Levels a voice-by-voice form left with another tremolo amount are formed again by the next update
// across the voices, even where nothing else has changed since that update last formed them.
TEST_P(EnvelopeLanes, LevelsFormedVoiceByVoiceInBetweenDoNotStay)
{
    const float other = 0.8f;
    for (const LaneCase& c : laneCases())
        runCase(c, GetParam(), nullptr, kBlock, &other);
}

TEST_P(EnvelopeLanes, LeaveTheBitsOfTheVoiceByVoiceUpdateForOtherBlockLengths)
{
    for (int samples : {1, 2, 3, 7, 8, 64})
        for (const LaneCase& c : laneCases())
        {
            SCOPED_TRACE(samples);
            runCase(c, GetParam(), nullptr, samples);
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, EnvelopeLanes,
                         testing::Values(dsp::LaneIsa::Scalar, dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512),
                         testing_support::lanePathName);
} // namespace
