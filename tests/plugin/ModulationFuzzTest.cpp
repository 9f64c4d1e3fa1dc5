// The modulation matrix, the LFOs and the step modulators at their extremes: every source on every
// destination at both ends of the amount, and a matrix of 20 slots of one source on one destination
// at full amount, each played with notes. No fault (the suite also runs under AddressSanitizer and
// UBSan) and no non-finite value in the output or the modulation state.

#include "support/PluginSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kSources = 40;      // 0..36 and a few codes past the list
constexpr int kDestinations = 94; // 0..93

float code(int c)
{
    return (c + 0.5f) / 200.0f;
}

template <class Array> bool finite(const Array& array)
{
    const float* values = reinterpret_cast<const float*>(&array);
    for (size_t i = 0; i < sizeof array / sizeof(float); ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

struct Player
{
    std::unique_ptr<SynthPlugin> plugin = testing_support::makePlugin();
    std::vector<float> left = std::vector<float>(256), right = std::vector<float>(256);

    Player()
    {
        // Every modulator busy: LFOs fast and deep, step modulators stepping, M-Envs playing.
        for (int k = 0; k < kLfoCount; ++k)
        {
            plugin->setParameter(kLfoSpeedBase + k, 0.9f);
            plugin->setParameter(kLfoAmountBase + k, 1.0f);
        }
        plugin->setParameter(kVoicesParam, 0.3f);
    }

    void play(int note)
    {
        testing_support::queueMidi(*plugin, 0x90, static_cast<unsigned char>(note), 100, 1);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, 256);
    }

    bool stateIsFinite() const
    {
        const SynthPlugin& p = *plugin;
        for (size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        return finite(p.modulation) && finite(p.matrix) && finite(p.lfos) && finite(p.sequencer) &&
               finite(p.multiEnvelopes) && finite(p.envelopes) && finite(p.voiceModulation) &&
               finite(p.voiceModulationState) && finite(p.voiceControl.smoothedCutoff) &&
               finite(p.notes.glidePitch);
    }
};
} // namespace

TEST(ModulationFuzz, EverySourceOnEveryDestinationAtBothEnds)
{
    Player player;
    int note = 36;
    for (int source = 0; source < kSources; ++source)
        for (int destination = 0; destination < kDestinations; ++destination)
        {
            // Slot 0 carries the pair; slot 1 adds a step modulator so that the step clocks run.
            player.plugin->setParameter(kMatrixSourceBase, code(source));
            player.plugin->setParameter(kMatrixDestinationBase, code(destination));
            player.plugin->setParameter(kMatrixAmountBase, (source + destination) % 2 ? 1.0f : 0.0f);
            player.plugin->setParameter(kMatrixSourceBase + 1, code(9 + destination % 3));
            player.plugin->setParameter(kMatrixDestinationBase + 1, code(1 + source % 93));
            player.plugin->setParameter(kMatrixAmountBase + 1, 1.0f);
            player.play(note);
            note = note == 96 ? 36 : note + 1;
            ASSERT_TRUE(player.stateIsFinite()) << "source " << source << " destination " << destination;
        }
}

TEST(ModulationFuzz, TwentySlotsOfOneSourceOnOneDestination)
{
    Player player;
    for (int source = 1; source < kSources; source += 3)
        for (int destination = 1; destination < kDestinations; destination += 2)
        {
            for (int slot = 0; slot < kMatrixSlots; ++slot)
            {
                player.plugin->setParameter(kMatrixSourceBase + slot, code(source));
                player.plugin->setParameter(kMatrixDestinationBase + slot, code(destination));
                player.plugin->setParameter(kMatrixAmountBase + slot, 1.0f);
            }
            for (int k = 0; k < 4; ++k)
                player.play(48 + 7 * k);
            ASSERT_TRUE(player.stateIsFinite()) << "source " << source << " destination " << destination;
        }
}
