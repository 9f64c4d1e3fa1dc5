/*
 * Makes an instrument inside the test process, feeds it MIDI, renders audio from it and compares
 * renders bit by bit. Events go in through processEvents before the render call that is to play
 * them.
 */
#include "support/PluginSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace testing_support
{
std::unique_ptr<SynthPlugin> makePlugin()
{
    return std::make_unique<SynthPlugin>(nullptr);
}

void queueMidi(SynthPlugin& plugin, unsigned char status, unsigned char data1, unsigned char data2,
               int deltaFrames)
{
    // The event and the list live on the stack, so the pointers passed on are valid only until
    // processEvents returns.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    plugin.processEvents(&list);
}

std::vector<float> render(SynthPlugin& plugin, int frames)
{
    // At least one sample is allocated, so the output pointers are usable even for a frame count
    // of zero or less.
    std::vector<float> left(frames > 0 ? frames : 1), right(left.size());
    float* outputs[2] = {left.data(), right.data()};
    plugin.processReplacing(nullptr, outputs, frames);
    return left;
}

void expectSameBitsAsScalar(const std::vector<float>& scalar, const std::vector<float>& lanes,
                            dsp::LaneIsa path)
{
    ASSERT_EQ(scalar.size(), lanes.size());
    // Comparing bits tells 0.0 from -0.0 and accepts identical NaNs. Index 7 is reported as sample
    // 3 right.
    for (size_t i = 0; i < scalar.size(); ++i)
        if (std::memcmp(&scalar[i], &lanes[i], sizeof(float)) != 0)
        {
            ADD_FAILURE() << "sample " << i / 2 << (i % 2 ? " right" : " left") << ": scalar " << scalar[i]
                          << ", " << dsp::laneIsaName(path) << " " << lanes[i];
            break;
        }
    // Two silent renders would match trivially, so the scalar one must carry energy.
    double energy = 0;
    for (float x : scalar)
        energy += static_cast<double>(x) * x;
    EXPECT_GT(energy, 0.0) << "the case renders sound";
}
} // namespace testing_support
