// The effect slots through the VST interface: every type in each slot renders finite audio in
// parallel and serial routing, the type that runs is the one the host names show, and the
// coefficient tick follows the slot's knobs.

#include "support/PluginSupport.h"

#include "params/OptionLists.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::choice;
using testing_support::instanceOf;

namespace
{
constexpr int kFxA = 4;      // the oscillator destination that sends to FX A's bus alone
constexpr int kFxAPlusB = 6; // the oscillator destination that sends to both effect buses

// A plain sawtooth-rich note on oscillator A, sent to both effect buses and to nothing dry.
std::unique_ptr<vsthost::PluginHost> hostWithFxNote(float rate, int destination = kFxAPlusB)
{
    auto host = testing_support::loadPlugin();
    host->start(rate, 256);
    host->setParameter(kInitCommand, kCommandTrigger);
    for (int n = 0; n < kOscCount; ++n)
        host->setParameter(kOscStatusBase + n, n == 0 ? 1.0f : 0.0f);
    host->setParameter(kOscWaveBase, choice(1, 199.99f));
    host->setParameter(kOscDestinationBase, choice(destination, 9.99f));
    host->setParameter(kPlayModeParam, choice(0, 4.01f));
    host->setParameter(kOscVolumeBase, 1.0f);
    host->setParameter(kVolumeParam, 1.0f);
    return host;
}

int runningType(vsthost::PluginHost& host, int slot)
{
    return instanceOf(host).engine.routing.fxType[slot];
}

// The type whose seven parameter names the host shows for slot (-1 when no row matches).
int namedType(vsthost::PluginHost& host, int slot)
{
    const std::string prefix = slot ? "FXB:" : "FXA:";
    const int base = slot ? kFxParamBaseB : kFxParamBaseA;
    for (int t = 0; t < kFxTypeCount; ++t)
    {
        bool all = true;
        for (int j = 0; j < kFxParameterCount && all; ++j)
            all = host.parameterName(base + j) == prefix + kFxParameterNames[t][j];
        if (all)
            return t;
    }
    return -1;
}
} // namespace

TEST(EffectSlots, EveryTypeInEachSlotRendersFiniteAudio)
{
    auto host = hostWithFxNote(44100);
    std::vector<float> left, right;
    for (float routing : {0.0f, 1.0f})
        for (int slot = 0; slot < 2; ++slot)
            for (int type = 0; type < kFxTypeCount; ++type)
            {
                SCOPED_TRACE("slot " + std::to_string(slot) + " type " + std::to_string(type) + " routing " +
                             std::to_string(routing));
                host->setParameter(kFxRoutingParam, routing);
                host->setParameter(kFxTypeParamA + slot, choice(type, kFxTypeFactor));
                host->setParameter(kFxTypeParamA + 1 - slot, choice(0, kFxTypeFactor));
                for (int j = 0; j < kFxParameterCount; ++j)
                    host->setParameter(kFxSlotBase + kFxSlotStride * slot + kFxParamOffset + j,
                                       0.3f + 0.1f * j);
                host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 57, 100)});
                double energy = 0;
                for (int block = 0; block < 24; ++block)
                {
                    host->process(left, right, 256);
                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << block << " " << i;
                        energy +=
                            static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
                    }
                }
                EXPECT_EQ(runningType(*host, slot), type);
                // Something is heard in every case: each type passes its dry path at Mix 0.5.
                EXPECT_GT(energy, 1e-3);
                host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x80, 57, 0)});
                host->process(left, right, 256);
            }
}

TEST(EffectSlots, TheTypeThatRunsIsTheTypeTheHostNames)
{
    auto host = hostWithFxNote(44100);
    std::vector<float> left, right;
    // Each type's middle value, and the values on both sides of each boundary between two types.
    std::vector<float> values;
    for (int t = 0; t < 20; ++t)
    {
        const float edge = static_cast<float>(t) / kFxTypeFactor;
        values.push_back(choice(t, kFxTypeFactor));
        values.push_back(edge);
        values.push_back(std::nextafter(edge, 0.0f));
        values.push_back(std::nextafter(edge, 1.0f));
    }
    values.push_back(1.0f);
    for (int slot = 0; slot < 2; ++slot)
        for (float v : values)
        {
            if (v < 0.0f || v > 1.0f)
                continue;
            host->setParameter(kFxTypeParamA + slot, v);
            host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 60, 100)});
            host->process(left, right, 64);
            host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x80, 60, 0)});
            host->process(left, right, 64);
            EXPECT_EQ(namedType(*host, slot), runningType(*host, slot)) << slot << " " << v;
            EXPECT_EQ(runningType(*host, slot), fxTypeFromValue(v)) << v;
        }
}

TEST(EffectSlots, TypeChangesWaitForTheNextNoteAndMixFollowsTheTick)
{
    auto host = hostWithFxNote(44100);
    std::vector<float> left, right;
    host->setParameter(kFxTypeParamA, choice(1, kFxTypeFactor));
    host->process(left, right, 256);
    EXPECT_EQ(runningType(*host, 0), 0); // no note yet: still None
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 60, 100)});
    host->process(left, right, 256);
    EXPECT_EQ(runningType(*host, 0), 1);

    // Mix 1 on FX A: from the next coefficient tick the slot passes only its wet signal.
    host->setParameter(kFxSlotBase + kFxMixOffset, 1.0f);
    host->process(left, right, 2048); // two coefficient ticks
    const EffectSlot& slot = instanceOf(*host).fx.slots[0];
    EXPECT_EQ(slot.dryGain, 0.0f);
    EXPECT_EQ(slot.wetGain, 1.0f);
}

TEST(EffectSlots, SerialRoutingHearsFxAOnlyThroughFxB)
{
    // The note goes to FX A's bus alone; both slots run None. FX B at Mix 1 has dry gain 0: in
    // parallel FX A's bus is still heard, in series it reaches the output only through FX B.
    struct Case
    {
        float routing, mixB;
        bool heard;
    };
    const Case cases[] = {{0.0f, 1.0f, true}, {1.0f, 1.0f, false}, {1.0f, 0.5f, true}, {0.0f, 0.5f, true}};
    for (const Case& c : cases)
    {
        auto host = hostWithFxNote(44100, kFxA);
        host->setParameter(kFxRoutingParam, c.routing);
        host->setParameter(kFxSlotBase + kFxSlotStride + kFxMixOffset, c.mixB);
        host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 57, 100)});
        std::vector<float> left, right;
        double energy = 0;
        for (int block = 0; block < 16; ++block)
        {
            host->process(left, right, 256);
            if (block >= 8)
                for (float v : left)
                    energy += static_cast<double>(v) * v;
        }
        if (c.heard)
        {
            EXPECT_GT(energy, 1e-2) << c.routing << " " << c.mixB;
        }
        else
        {
            EXPECT_LT(energy, 1e-12) << c.routing << " " << c.mixB;
        }
    }
}

TEST(EffectSlots, ANoteWithNoVoiceGatedRestartsTheGatorsOfBothSlots)
{
    auto host = hostWithFxNote(44100);
    std::vector<float> left, right;
    SynthPlugin& plugin = instanceOf(*host);
    plugin.fx.slots[0].fxLfoPhase = 7.5f;
    plugin.fx.slots[1].fxLfoPhase = 3.25f;
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 60, 100)});
    host->process(left, right, 1);
    EXPECT_EQ(plugin.fx.slots[0].fxLfoPhase, 0.0f);
    EXPECT_EQ(plugin.fx.slots[1].fxLfoPhase, 0.0f);

    // A second note while the first is held leaves the position where it is.
    plugin.fx.slots[0].fxLfoPhase = 7.5f;
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 64, 100)});
    host->process(left, right, 1);
    EXPECT_EQ(plugin.fx.slots[0].fxLfoPhase, 7.5f);
}
