// Random programs, including selector values past their lists, out-of-range and NaN writes, played
// with random MIDI: no fault (the suite also runs under AddressSanitizer and UBSan) and no
// non-finite value in the output or the engine state.

#include "support/PluginSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Values a host or a broken file may write: the clamp and the NaN rule must hold for all of them.
float wildValue(std::mt19937& rng)
{
    // NaN is listed beside the infinities because it compares false with every number, so a clamp
    // made of two comparisons can pass it through while still catching 1e30 and infinity.
    static const float kEdges[] = {0.0f,
                                   1.0f,
                                   0.5f,
                                   0.92f,
                                   0.999999f,
                                   1e-7f,
                                   -1.0f,
                                   2.0f,
                                   1e30f,
                                   -1e30f,
                                   std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity()};
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // One draw in four takes an edge, and NaN is one of the 13, so about one write in 52 is NaN.
    // The other draws stay within 0 to 1, which leaves most of each program ordinary.
    if (rng() % 4 == 0)
        return kEdges[rng() % std::size(kEdges)];
    return unit(rng);
}

bool allFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// The events and the list live in local vectors that are freed on return, so this works only if
// processEvents leaves no pointer to them in use afterwards.
void queueRandomMidi(SynthPlugin& plugin, std::mt19937& rng, int frames)
{
    std::vector<VstMidiEvent> events(1 + rng() % 24);
    // The list struct ends in a short pointer array that is indexed past its declared length, so
    // the buffer adds one pointer per event to the struct's own size.
    std::vector<unsigned char> memory(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(memory.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        VstMidiEvent& e = events[i];
        e = VstMidiEvent{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        // The cast comes before the subtraction so that the result can go negative. Offsets run
        // from -4 to frames + 3: a one-frame block gets -4 to 4, which covers events before and
        // after the block.
        e.deltaFrames = static_cast<VstInt32>(rng() % (frames + 8)) - 4;
        // Mostly notes, then every status with random data bytes, high bits and all.
        const unsigned char statuses[] = {0x90, 0x90, 0x80, 0xB0, 0xC0, 0xD0, 0xE0, 0xA0, 0xF0, 0xF8};
        e.midiData[0] = static_cast<char>(statuses[rng() % std::size(statuses)] | (rng() % 16));
        e.midiData[1] = static_cast<char>(rng() % 256);
        e.midiData[2] = static_cast<char>(rng() % 256);
        // The vector has its full size before the loop, so the addresses stored here stay valid;
        // growing it in the loop could move the events.
        list->events[i] = reinterpret_cast<VstEvent*>(&e);
    }
    plugin.processEvents(list);
}
} // namespace

TEST(ParameterFuzz, RandomProgramsAndMidiKeepEveryValueFinite)
{
    // Commands stay untouched: they would read and write files.
    const int commands[] = {kCompareCommand,  kBankSaveCommand, kProgramSaveCommand, kProgramLoadCommand,
                            kBankLoadCommand, kInitCommand,     kPasteCommand,       kCopyCommand};
    auto plugin = testing_support::makePlugin();
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 rng(20261226);
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    for (int round = 0; round < 24; ++round)
    {
        for (int i = 0; i < kNumParams; ++i)
        {
            if (std::find(std::begin(commands), std::end(commands), i) != std::end(commands))
                continue;
            plugin->setParameter(i, wildValue(rng));
        }
        // Rounds 5, 11, 17 and 23 change the program after the writes, with numbers from -4 to 35,
        // so negative ones are tried too.
        if (round % 6 == 5)
            plugin->setProgram(static_cast<VstInt32>(rng() % 40) - 4);
        for (int block = 0; block < 12; ++block)
        {
            const int frames = 1 + static_cast<int>(rng() % 512);
            queueRandomMidi(*plugin, rng, frames);
            plugin->processReplacing(nullptr, outputs, frames);
            // Only the first frames samples belong to this block; the rest of the buffers may hold
            // output of an earlier, longer one.
            ASSERT_TRUE(allFinite(left.data(), frames) && allFinite(right.data(), frames)) << round;
        }
        const float* params = plugin->parameters.params;
        // A NaN fails both comparisons, so this range check needs no separate isfinite.
        for (int i = 0; i < kNumParams; ++i)
            ASSERT_TRUE(params[i] >= 0.0f && params[i] <= 1.0f) << i << " " << params[i];
        // Taking the array by reference keeps its full type, so sizeof covers all dimensions: a
        // float[2][16] is 128 bytes and is checked as 32 values. It fits arrays of float only.
        const auto finiteArray = [](const auto& array)
        { return allFinite(reinterpret_cast<const float*>(&array), sizeof array / sizeof(float)); };
        // The state is checked as well as the output because a bad value in a silent voice may not
        // be heard in these blocks.
        ASSERT_TRUE(finiteArray(plugin->envelopes.envelopeOutput));
        ASSERT_TRUE(finiteArray(plugin->envelopes.envelopeIncrement));
        ASSERT_TRUE(finiteArray(plugin->envelopes.level));
        ASSERT_TRUE(finiteArray(plugin->envelopeOutputs.level));
        ASSERT_TRUE(finiteArray(plugin->envelopeOutputs.voiceBusLevel));
        ASSERT_TRUE(finiteArray(plugin->notes.glidePitch));
        ASSERT_TRUE(finiteArray(plugin->notes.velocityVolume));
        ASSERT_TRUE(finiteArray(plugin->envelopeSettings.attackRate));
        ASSERT_TRUE(finiteArray(plugin->envelopeSettings.releaseRate));
        ASSERT_TRUE(finiteArray(plugin->voiceControl.smoothedCutoff));
        ASSERT_TRUE(finiteArray(plugin->lfos.keySpeed));
        ASSERT_TRUE(std::isfinite(plugin->global.masterGain) &&
                    std::isfinite(plugin->global.tunedBaseIncrement));
        ASSERT_TRUE(allFinite(plugin->voices.voiceOut, std::size(plugin->voices.voiceOut)));
        ASSERT_TRUE(allFinite(plugin->fx.mixBus, std::size(plugin->fx.mixBus)));
        ASSERT_TRUE(std::isfinite(plugin->timing.tempo) && plugin->timing.tempo >= 1 &&
                    plugin->timing.tempo <= 400);
    }
}
