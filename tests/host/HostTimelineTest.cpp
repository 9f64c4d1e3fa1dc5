// The scripted transport: positions, tempo changes, start and stop, relocations and loops as a host
// reports them at a sample, and the host's answer to audioMasterGetTime with a timeline set. The
// expected positions are worked out from tempo and sample counts at 32768 Hz, where 120 BPM is
// exactly 2^-14 quarter notes per sample.

#include "host/HostTimeline.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double kRate = 32768.0;
constexpr double kQuartersPerSample = 1.0 / 16384.0; // at 120 BPM

struct Expected
{
    int64_t sample;
    double ppq;
    double tempo;
    bool playing;
};
} // namespace

TEST(HostTimeline, ThePositionFollowsTempoTransportAndRelocations)
{
    vsthost::HostTimeline song(kRate, 120.0, 1.0);
    song.play(4096);
    song.setTempo(8192, 240.0);
    song.stop(12288);
    song.locate(16384, 8.0);
    song.play(20480);
    const Expected expected[] = {
        {0, 1.0, 120.0, false},      {4095, 1.0, 120.0, false},
        {4096, 1.0, 120.0, true},    {6000, 1.0 + 1904 * kQuartersPerSample, 120.0, true},
        {8192, 1.25, 240.0, true},   {10240, 1.25 + 2048 * 2 * kQuartersPerSample, 240.0, true},
        {12288, 1.75, 240.0, false}, {16000, 1.75, 240.0, false},
        {16384, 8.0, 240.0, false},  {20480, 8.0, 240.0, true},
        {24576, 8.5, 240.0, true},
    };
    for (const Expected& e : expected)
    {
        const VstTimeInfo t = song.timeAt(e.sample);
        EXPECT_DOUBLE_EQ(t.ppqPos, e.ppq) << e.sample;
        EXPECT_EQ(t.tempo, e.tempo) << e.sample;
        EXPECT_EQ((t.flags & kVstTransportPlaying) != 0, e.playing) << e.sample;
        EXPECT_EQ(t.sampleRate, kRate);
        EXPECT_EQ(t.flags & (kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid),
                  kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid);
        EXPECT_EQ(t.flags & (kVstTransportCycleActive | kVstCyclePosValid | kVstTransportChanged), 0);
    }
}

TEST(HostTimeline, ALoopGoesOnFromItsStartWhenThePositionReachesItsEnd)
{
    vsthost::HostTimeline song(kRate, 120.0, 0.125, true);
    song.setCycle(0.125, 2.125); // two quarters: 32768 samples
    const Expected expected[] = {
        {0, 0.125, 120, true},
        {32767, 0.125 + 32767 * kQuartersPerSample, 120, true},
        {32768, 0.125, 120, true},
        {32768 + 100, 0.125 + 100 * kQuartersPerSample, 120, true},
        {3 * 32768 + 7, 0.125 + 7 * kQuartersPerSample, 120, true},
    };
    for (const Expected& e : expected)
    {
        const VstTimeInfo t = song.timeAt(e.sample);
        EXPECT_DOUBLE_EQ(t.ppqPos, e.ppq) << e.sample;
        EXPECT_EQ(t.flags & (kVstTransportCycleActive | kVstCyclePosValid),
                  kVstTransportCycleActive | kVstCyclePosValid);
        EXPECT_EQ(t.cycleStartPos, 0.125);
        EXPECT_EQ(t.cycleEndPos, 2.125);
    }
    // A song located behind the loop's end plays on; one before its start enters it.
    vsthost::HostTimeline behind(kRate, 120.0, 3.0, true);
    behind.setCycle(0.0, 2.0);
    EXPECT_DOUBLE_EQ(behind.timeAt(16384).ppqPos, 4.0);
    vsthost::HostTimeline before(kRate, 120.0, 0.0, true);
    before.setCycle(1.0, 2.0);
    EXPECT_DOUBLE_EQ(before.timeAt(2 * 16384).ppqPos, 1.0);
    // An empty loop is no loop.
    before.setCycle(2.0, 2.0);
    EXPECT_EQ(before.timeAt(0).flags & kVstTransportCycleActive, 0);
}

TEST(HostTimeline, BarsSamplePositionAndChangeOrder)
{
    vsthost::HostTimeline song(kRate, 120.0, 0.0, true);
    song.setTimeSignature(3, 4);
    // A stop and a start on one sample act in the order given.
    song.stop(16384);
    song.play(16384);
    const VstTimeInfo t = song.timeAt(7 * 16384 + 5);
    EXPECT_DOUBLE_EQ(t.barStartPos, 6.0);
    EXPECT_EQ(t.timeSigNumerator, 3);
    EXPECT_EQ(t.timeSigDenominator, 4);
    EXPECT_DOUBLE_EQ(t.samplePos, 7 * 16384 + 5);
    EXPECT_NE(t.flags & kVstTransportPlaying, 0);
    // Bad script values are ignored.
    song.setTempo(0, -5.0);
    song.setTimeSignature(0, 4);
    EXPECT_EQ(song.timeAt(0).tempo, 120.0);
    EXPECT_EQ(song.timeAt(0).timeSigNumerator, 3);
}

TEST(HostTimeline, TheHostAnswersEachBlockFromItsFirstSampleAndFlagsTransportChanges)
{
    vsthost::HostTimeline song(kRate, 120.0);
    song.play(64);
    vsthost::PluginHost host; // no plug-in loaded: the callback is answered all the same
    host.timeline = &song;
    auto ask = [&]()
    {
        return *reinterpret_cast<VstTimeInfo*>(
            host.handleCallback(nullptr, audioMasterGetTime, 0, 0x600, nullptr, 0));
    };
    host.processedFrames = 0;
    VstTimeInfo t = ask();
    EXPECT_EQ(t.flags & (kVstTransportPlaying | kVstTransportChanged), 0);
    host.processedFrames = 64;
    t = ask();
    EXPECT_EQ(t.flags & (kVstTransportPlaying | kVstTransportChanged),
              kVstTransportPlaying | kVstTransportChanged);
    host.processedFrames = 128;
    t = ask();
    EXPECT_EQ(t.flags & (kVstTransportPlaying | kVstTransportChanged), kVstTransportPlaying);
    EXPECT_DOUBLE_EQ(t.ppqPos, 64 * kQuartersPerSample);
    host.timeInfoAvailable = false;
    EXPECT_EQ(host.handleCallback(nullptr, audioMasterGetTime, 0, 0x600, nullptr, 0), 0);
}
