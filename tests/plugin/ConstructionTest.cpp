/*
 * Checks a plug-in instance built directly in the test process: its state right after
 * construction, the exact sequence of its random generator, and the floating-point mode around a
 * processing block. Each test makes its own objects, so they can run in any order. The last one
 * changes the control register of the running thread, which outlives the test, and therefore has
 * to put it back at the end.
 */
#include "support/PluginSupport.h"

#include "platform/FloatEnvironment.h"

#include <gtest/gtest.h>

TEST(Construction, InitialState)
{
    auto plugin = testing_support::makePlugin();
    EXPECT_EQ(plugin->getProgram(), 0);
    EXPECT_EQ(plugin->notes.voiceCount, 7);
    EXPECT_EQ(plugin->notes.legato.heldNoteCount, -1);
    EXPECT_EQ(plugin->notes.lastPitch, -10);
    for (int note : plugin->notes.legato.heldNotes)
        ASSERT_EQ(note, -1);
    EXPECT_EQ(plugin->voices.historyCurrent, 0);
    EXPECT_EQ(plugin->voices.historyPrevious, 1);
    EXPECT_EQ(plugin->voices.historyOlder, 2);
    EXPECT_EQ(plugin->timing.tempo, 120);
    EXPECT_EQ(plugin->timing.sampleRateHz, 44100);
    for (int wave : plugin->engine.oscillators.waveCode)
        EXPECT_EQ(wave, -1);
    EXPECT_EQ(plugin->midi.eventCount, 0);
    for (const auto& entry : plugin->midi.eventPool)
    {
        ASSERT_EQ(entry.type, kVstMidiType);
        ASSERT_EQ(entry.deltaFrames, kEventFree);
        ASSERT_EQ(entry.noteLength, 0);
        ASSERT_EQ(entry.midiData[3], 0);
    }
    EXPECT_FALSE(plugin->files.programModified);
    EXPECT_FALSE(plugin->files.bankModified);
    EXPECT_EQ(plugin->files.pendingFilePath[0], 0);
    EXPECT_EQ(plugin->takeLevelValue(), 0.0f);
}

TEST(Construction, RandomGeneratorIsTheSpecifiedLcg)
{
    RandomGenerator random;
    random.seed(0);
    // x1 = 2531011, x2 = 2531011 * 214013 + 2531011 (mod 2^32), ...
    uint32_t x = 0;
    for (int i = 0; i < 5; ++i)
    {
        // Unsigned arithmetic supplies the mod 2^32. The second step gives x = 505908858, whose
        // bits 16 to 30 are 7719.
        x = x * 214013u + 2531011u;
        EXPECT_EQ(random.next(), static_cast<int>((x >> 16) & 0x7FFF));
    }
    random.seed(0);
    EXPECT_EQ(random.next(), 38); // 2531011 >> 16
    random.seed(12345);
    for (int i = 0; i < 1000; ++i)
    {
        const float r = random.next01();
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
}

TEST(Construction, DenormalsFlushedDuringProcessAndRestoredAfter)
{
    auto plugin = testing_support::makePlugin();
    const unsigned before = _mm_getcsr();
    // Both bits start cleared, so a block that sets them without restoring them shows up as a
    // difference below.
    _mm_setcsr(before & ~(platform::ScopedFlushDenormals::kFlushToZero |
                          platform::ScopedFlushDenormals::kDenormalsAreZero));
    const unsigned cleared = _mm_getcsr();
    float left[16], right[16];
    float* outs[2] = {left, right};
    plugin->processReplacing(nullptr, outs, 16);
    EXPECT_EQ(_mm_getcsr(), cleared);
    {
        platform::ScopedFlushDenormals scope;
        EXPECT_NE(_mm_getcsr() & platform::ScopedFlushDenormals::kFlushToZero, 0u);
        EXPECT_NE(_mm_getcsr() & platform::ScopedFlushDenormals::kDenormalsAreZero, 0u);
        // Volatile keeps the multiplication at run time, under the scope's mode. The product,
        // about 1e-41, is still representable as a denormal, so only flushing makes it exactly
        // zero.
        volatile float tiny = 1e-38f;
        volatile float smaller = tiny * 1e-3f;
        EXPECT_EQ(smaller, 0.0f);
    }
    _mm_setcsr(before);
}
