// The envelope updates across voices on the lane paths give the scalar path's output bits where the
// voices' own modulation updates change what the envelopes read: the tremolo amount (shared by all
// voices, rewritten by each voice's update from its own modulation), the envelope speeds and the
// oscillator volume factors. Chords start voices on one sample, so several voices' envelopes, ticks
// and modulation updates fall due together, among voices whose work falls due on other samples.

#include "support/PluginSupport.h"

#include "params/ModMatrixCodes.h"
#include "support/LanePaths.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kFrames = 3072;
constexpr int kBlock = 256;
constexpr int kNotes = 14;
constexpr int kChordSize = 3;     // notes i and i + 1, i + 2 of a chord start on one sample
constexpr int kChordSpacing = 41; // samples between chords
constexpr int kLfoSlotFreeA = 6;

struct LaneCase
{
    std::string name;
    std::function<void(SynthPlugin&)> setUp;
    bool holdPedal = false; // pedal down from the start: the releases wait for it
};

// Matrix slot: source code to destination code at amount (bipolar, 0.5 = none).
void route(SynthPlugin& plugin, int slot, int source, int destination, float amount)
{
    plugin.setParameter(kMatrixSourceBase + slot, choice(source, kModMatrixCodeFactor));
    plugin.setParameter(kMatrixDestinationBase + slot, choice(destination, kModMatrixCodeFactor));
    plugin.setParameter(kMatrixAmountBase + slot, amount);
}

// All six oscillators on, their envelopes in use with curved stages, short times so that the
// voices pass through attack, decay, sustain and release within the render, and the tremolo on.
void envelopePatch(SynthPlugin& plugin)
{
    plugin.setParameter(kInitCommand, kCommandTrigger);
    for (int n = 0; n < kOscCount; ++n)
    {
        plugin.setParameter(kOscStatusBase + n, 1.0f);
        plugin.setParameter(kOscWaveBase + n, choice(n % 4, 199.99f));
    }
    plugin.setParameter(kPlayModeParam, choice(0, 4.01f));
    plugin.setParameter(kVoicesParam, 1.0f);
    for (int e = 0; e < 9; ++e)
    {
        const float f = static_cast<float>(e) / 8.0f;
        plugin.setParameter(kEnvelopeAmountBase + e, 0.4f + 0.07f * static_cast<float>(e));
        plugin.setParameter(kAttackTimeBase + e, 0.2f + 0.2f * f);
        plugin.setParameter(kAttackCurveBase + e, 0.2f + 0.6f * f);
        plugin.setParameter(kDecayTimeBase + e, 0.25f + 0.1f * f);
        plugin.setParameter(kDecayCurveBase + e, 0.7f - 0.4f * f);
        plugin.setParameter(kSustainLevelBase + e, 0.3f + 0.5f * f);
        plugin.setParameter(kReleaseTimeBase + e, 0.2f + 0.15f * f);
        plugin.setParameter(kReleaseCurveBase + e, 0.3f + 0.5f * f);
        plugin.setParameter(kKeyToSpeedBase + e, 0.4f + 0.2f * f);
        plugin.setParameter(kVelocityToSpeedBase + e, 0.6f - 0.2f * f);
    }
    plugin.setParameter(kFadeLevelBase + 2, 0.9f); // a rising and a falling sustain
    plugin.setParameter(kFadeLevelBase + 4, 0.1f);
    plugin.setParameter(kLfoAmountBase + kLfoSlotTremolo, 0.6f);
    plugin.setParameter(kLfoSpeedBase + kLfoSlotTremolo, 0.7f);
    plugin.setParameter(kLfoSpeedBase + kLfoSlotFreeA, 0.65f);
}

std::vector<LaneCase> laneCases()
{
    std::vector<LaneCase> cases;
    cases.push_back({"tremolo amount by note", [](SynthPlugin& s)
                     {
                         envelopePatch(s);
                         route(s, 0, kModSourceNote, kModDestTremoloAmt, 0.9f);
                     }});
    cases.push_back({"tremolo amount by a free LFO and velocity", [](SynthPlugin& s)
                     {
                         envelopePatch(s);
                         route(s, 0, kModSourceFreeLfoFirst, kModDestTremoloAmt, 1.0f);
                         route(s, 1, kModSourceVelocity, kModDestTremoloAmt, 0.2f);
                     }});
    cases.push_back({"envelope speeds and oscillator volumes modulated", [](SynthPlugin& s)
                     {
                         envelopePatch(s);
                         route(s, 0, kModSourceFreeLfoFirst, 3, 0.9f);  // "Volume Env Speed"
                         route(s, 1, kModSourceNote, 17, 0.1f);         // "Env Speed A"
                         route(s, 2, kModSourceVelocity, 33, 0.8f);     // "Volume C"
                         route(s, 3, kModSourceFreeLfoFirst, 11, 0.3f); // "Volume A"
                         route(s, 4, kModSourceNote, kModDestTremoloAmt, 0.7f);
                     }});
    cases.push_back({"tremolo by note, retriggering envelopes, hold pedal",
                     [](SynthPlugin& s)
                     {
                         envelopePatch(s);
                         route(s, 0, kModSourceNote, kModDestTremoloAmt, 0.9f);
                         for (int e = 0; e < 9; e += 2)
                             s.setParameter(kEnvRetriggerTimeBase + e, choice(3 + e, 30.99f));
                     },
                     true});
    return cases;
}

// Both channels, interleaved: the chords start kChordSpacing samples apart and are let go (one
// after the other) from the middle of the render; the pedal, if down, lifts near the end.
std::vector<float> renderOn(dsp::LaneIsa path, const LaneCase& c)
{
    auto plugin = testing_support::makePlugin();
    plugin->voicePath = path;
    plugin->random.seed(0x9E3779B9u);
    c.setUp(*plugin);
    std::vector<float> out;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int done = 0; done < kFrames; done += kBlock)
    {
        const auto at = [&](int sample) { return sample >= done && sample < done + kBlock; };
        if (c.holdPedal && at(0))
            testing_support::queueMidi(*plugin, 0xB0, 64, 127, 0);
        if (c.holdPedal && at(2600))
            testing_support::queueMidi(*plugin, 0xB0, 64, 0, 2600 - done);
        for (int i = 0; i < kNotes; ++i)
        {
            const unsigned char note = static_cast<unsigned char>(40 + 5 * i);
            const int on = (i / kChordSize) * kChordSpacing;
            const int off = 1500 + 97 * (i / kChordSize) + (i % kChordSize);
            if (at(on))
                testing_support::queueMidi(*plugin, 0x90, note, static_cast<unsigned char>(40 + 6 * i),
                                           on - done);
            if (at(off))
                testing_support::queueMidi(*plugin, 0x80, note, 0, off - done);
        }
        plugin->processReplacing(nullptr, outputs, kBlock);
        for (int k = 0; k < kBlock; ++k)
        {
            out.push_back(left[k]);
            out.push_back(right[k]);
        }
    }
    return out;
}

class EnvelopeLanePaths : public testing::TestWithParam<dsp::LaneIsa>
{
};

TEST_P(EnvelopeLanePaths, RenderTheScalarBitsWhereModulationChangesWhatTheEnvelopesRead)
{
    const dsp::LaneIsa path = GetParam();
    if (!dsp::laneIsaSupported(path))
        GTEST_SKIP() << "this processor does not run " << dsp::laneIsaName(path);
    for (const LaneCase& c : laneCases())
    {
        SCOPED_TRACE(c.name);
        testing_support::expectSameBitsAsScalar(renderOn(dsp::LaneIsa::Scalar, c), renderOn(path, c), path);
    }
}

INSTANTIATE_TEST_SUITE_P(LanePaths, EnvelopeLanePaths,
                         testing::Values(dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512),
                         testing_support::lanePathName);
} // namespace
