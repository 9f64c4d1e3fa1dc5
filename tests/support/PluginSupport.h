#pragma once
// The in-process instance for the instrument's tests, with the shared helpers of TestSupport.h.

#include "plugin/SynthPlugin.h"
#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace testing_support
{
// A SynthPlugin made directly in this process (no dlopen, no editor), with no host callback.
std::unique_ptr<SynthPlugin> makePlugin();

// The instance inside a module loaded by the host (its AEffect's object), to read its state.
inline SynthPlugin& instanceOf(vsthost::PluginHost& host)
{
    return *static_cast<SynthPlugin*>(static_cast<AudioEffect*>(host.effect()->object));
}

// Queues one MIDI message of three bytes for the instance's next block, deltaFrames into it.
void queueMidi(SynthPlugin& plugin, unsigned char status, unsigned char data1, unsigned char data2,
               int deltaFrames = 0);
// Renders frames samples (at least 1) through processReplacing and returns the left channel.
std::vector<float> render(SynthPlugin& plugin, int frames);

// Expects a lane path's render (both channels, interleaved) to hold the scalar path's bits at every
// sample, reporting the first that differs, and the scalar render to be sound, not silence.
void expectSameBitsAsScalar(const std::vector<float>& scalar, const std::vector<float>& lanes,
                            dsp::LaneIsa path);
} // namespace testing_support
