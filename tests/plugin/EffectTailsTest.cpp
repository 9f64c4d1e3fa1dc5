// The reverb through the VST interface: a short note sent to FX A rings on after the voice has
// ended, at the rate the host set and after the host changes the rate between blocks, where the
// same note through None has died away.

#include "support/PluginSupport.h"

#include "params/OptionLists.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kFxA = 4; // the oscillator destination that sends to FX A's bus alone
constexpr int kReverb = 9;
constexpr int kBlock = 256;

// Energy of the output from the end of a short note's release on, over about half a second, with
// FX A running type; the rate changes to changedRate (when not 0) before the note.
double energyAfterTheNote(int type, float rate, float changedRate)
{
    auto host = testing_support::loadPlugin();
    host->start(rate, kBlock);
    host->setParameter(kInitCommand, kCommandTrigger);
    for (int n = 0; n < kOscCount; ++n)
        host->setParameter(kOscStatusBase + n, n == 0 ? 1.0f : 0.0f);
    host->setParameter(kOscWaveBase, choice(1, 199.99f));
    host->setParameter(kOscDestinationBase, choice(kFxA, 9.99f));
    host->setParameter(kOscVolumeBase, 1.0f);
    host->setParameter(kVolumeParam, 1.0f);
    host->setParameter(kFxTypeParamA, choice(type, kFxTypeFactor));
    host->setParameter(kFxSlotBase + kFxMixOffset, 0.5f); // the bus and the wet signal in full
    const float reverb[7] = {0.0f, 0.9f, 0.2f, 1.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < kFxParameterCount; ++j)
        host->setParameter(kFxSlotBase + kFxParamOffset + j, reverb[j]);
    std::vector<float> left, right;
    host->process(left, right, kBlock);
    if (changedRate > 0)
    {
        host->dispatch(effSetSampleRate, 0, 0, nullptr, changedRate);
        host->sampleRate = changedRate;
        rate = changedRate;
    }
    const int blocksPerSecond = static_cast<int>(rate / kBlock);
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 57, 100)});
    for (int b = 0; b < blocksPerSecond / 10; ++b)
        host->process(left, right, kBlock);
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x80, 57, 0)});
    // The voice's release, then the measured stretch.
    for (int b = 0; b < blocksPerSecond / 2; ++b)
        host->process(left, right, kBlock);
    double energy = 0;
    for (int b = 0; b < blocksPerSecond / 2; ++b)
    {
        host->process(left, right, kBlock);
        for (int n = 0; n < kBlock; ++n)
        {
            EXPECT_TRUE(std::isfinite(left[n]) && std::isfinite(right[n]));
            energy += static_cast<double>(left[n]) * left[n] + static_cast<double>(right[n]) * right[n];
        }
    }
    return energy / (blocksPerSecond / 2 * kBlock);
}
} // namespace

TEST(EffectTails, AReverbRingsOnAfterTheNoteAtTheHostsRateAndAfterARateChange)
{
    const struct
    {
        float rate, changedRate;
    } cases[] = {{44100, 0}, {96000, 0}, {44100, 192000}, {48000, 22050}};
    for (const auto& c : cases)
    {
        const double dry = energyAfterTheNote(0, c.rate, c.changedRate);
        const double wet = energyAfterTheNote(kReverb, c.rate, c.changedRate);
        EXPECT_GT(wet, 1e-6) << c.rate << " " << c.changedRate;
        EXPECT_LT(dry, 1e-9) << c.rate << " " << c.changedRate;
        EXPECT_GT(wet, 1000 * dry) << c.rate << " " << c.changedRate;
    }
}
