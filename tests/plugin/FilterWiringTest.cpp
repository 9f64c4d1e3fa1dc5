// The voices' filters as the engine drives them: the pitch and filter tick sets the coefficients of
// filter A (instance v) and B (16 + v) of a sounding voice, the modulation tick's drive reaches both
// instances, and a sample-rate change has them recompute for the new rate at the next block while
// their state is kept.

#include "support/PluginSupport.h"

#include <gtest/gtest.h>
#include <vector>

using testing_support::choice;

namespace
{
void noteOn(SynthPlugin& plugin, int note)
{
    testing_support::queueMidi(plugin, 0x90, static_cast<unsigned char>(note), 100, 1);
}

using testing_support::render;
} // namespace

TEST(FilterWiring, ASoundingVoiceDrivesItsTwoFilters)
{
    auto plugin = testing_support::makePlugin();
    plugin->setParameter(kPlayModeParam, choice(0, 4.01f));
    plugin->setParameter(kFilterModeParam, 1.0f);                 // serial: both filters run
    plugin->setParameter(kFilterTypeBase, choice(1, 19.99f));     // A: 12 dB low-pass
    plugin->setParameter(kFilterTypeBase + 1, choice(6, 19.99f)); // B: 24 dB high-pass
    plugin->setParameter(kFilterBase + kFilterDistortionOffset, 1.0f);
    noteOn(*plugin, 60);
    render(*plugin, 64);
    int voice = -1;
    for (int v = 0; v < kMaxVoices; ++v)
        if (plugin->notes.gate[v])
            voice = v;
    ASSERT_GE(voice, 0);
    EXPECT_EQ(plugin->filters.filterType[kFilterAFirst + voice], 1);
    EXPECT_EQ(plugin->filters.filterType[kFilterBFirst + voice], 6);
    EXPECT_GT(plugin->filters.lastCutoff[kFilterAFirst + voice], 0.0f);
    EXPECT_EQ(plugin->filters.drive[kFilterAFirst + voice], plugin->voiceModulationState.filterDrive[voice]);
    EXPECT_EQ(plugin->filters.drive[kFilterBFirst + voice],
              plugin->voiceModulationState.filterDrive[kMaxVoices + voice]);
    EXPECT_GT(plugin->filters.drive[kFilterAFirst + voice], 0.0f);
}

TEST(FilterWiring, ARateChangeRecomputesAtTheNextBlock)
{
    auto plugin = testing_support::makePlugin();
    plugin->setParameter(kFilterModeParam, 1.0f);
    plugin->setParameter(kFilterTypeBase, choice(1, 19.99f));
    plugin->setParameter(kFilterBase + kFilterResonanceOffset, 0.5f);
    // Nothing moves the cutoff: no envelope, key, velocity, wheel or LFO amount on filter A, so the
    // coefficients change only when the rate does.
    for (int offset :
         {kFilterEnvelopeOffset, kFilterKeytrackingOffset, kFilterVelocityOffset, kFilterModulationOffset})
        plugin->setParameter(kFilterBase + offset, 0.5f);
    plugin->setParameter(kLfoAmountBase + kLfoSlotFilterA, 0.0f);
    plugin->setParameter(kGlobalLfoAmountParam, 0.0f);
    noteOn(*plugin, 57);
    render(*plugin, 4096);
    int voice = -1;
    for (int v = 0; v < kMaxVoices; ++v)
        if (plugin->notes.gate[v])
            voice = v;
    ASSERT_GE(voice, 0);
    const int instance = kFilterAFirst + voice;
    const float coefficientAt44k = plugin->filters.svfF[instance];
    ASSERT_GT(coefficientAt44k, 0.0f);
    render(*plugin, 256);
    ASSERT_EQ(plugin->filters.svfF[instance], coefficientAt44k); // settled

    plugin->setSampleRate(96000);
    // Until the audio thread's next block nothing changes.
    EXPECT_EQ(plugin->filters.svfF[instance], coefficientAt44k);
    render(*plugin, 64);
    EXPECT_NE(plugin->filters.svfF[instance], coefficientAt44k);
    EXPECT_LT(plugin->filters.svfF[instance], coefficientAt44k); // the same cutoff is a smaller step
    EXPECT_EQ(plugin->filters.filterType[instance], 1);
}
