// Runs the built mirn-render program on small files and checks the WAV it writes with libsndfile,
// and that broken input gives an error text and a non-zero exit.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

struct RunResult
{
    // Stays at -1 until the command has run; no case expects that value.
    int exitCode = -1;
    std::string errorText;
};

// Runs mirn-render with the given arguments (already quoted where needed).
RunResult runRender(const std::string& arguments, const std::string& folder)
{
    // The file is overwritten by each run, so errorText holds the messages of the latest run
    // alone.
    const std::string errFile = folder + "/stderr.txt";
    const std::string command =
        std::string(MIRN_BINARY_DIR) + "/mirn-render " + arguments + " >/dev/null 2>'" + errFile + "'";
    // std::system goes through the shell, which is why callers quote their paths and the
    // redirections work.
    const int status = std::system(command.c_str());
    RunResult result;
    // The raw status packs the exit code together with other bits. A command that did not end by
    // exiting gives -1, so it cannot be taken for the tool's own codes 1 and 2.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    result.errorText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    // Binary mode keeps the bytes unchanged, and opening the stream empties a file that already
    // exists.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Format 1, 96 ticks per quarter: track 0 sets 120 BPM and then 60 BPM at tick 192 (1 s);
// track 1 plays a note from tick 96 (0.5 s) to tick 288 (1 s + 1 s = 2 s), then a controller.
Bytes twoTrackSong()
{
    // Delta times are variable-length: 0x81 0x40 is 1 * 128 + 64 = 192 ticks. The tempo bytes 07
    // A1 20 are 500000 microseconds per quarter, and 0F 42 40 are 1000000. The track lengths 19
    // and 17 count the bytes after the length field, so they must change with any event added or
    // removed.
    return {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    1,    0,    2,    0,    96,
            'M',  'T',  'r',  'k',  0,    0,    0,    19,   0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
            0x20, 0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00, 'M',
            'T',  'r',  'k',  0,    0,    0,    17,   0x60, 0x90, 60,   100,  0x81, 0x40, 0x80,
            60,   0,    0x00, 0xB0, 7,    100,  0x00, 0xFF, 0x2F, 0x00};
}

// The defaults describe a file that could not be opened, so callers check opened before the other
// fields.
struct WavInfo
{
    bool opened = false;
    int channels = 0;
    int rate = 0;
    sf_count_t frames = 0;
    int subtype = 0;
    bool finite = true;
};

WavInfo readWav(const std::string& path)
{
    WavInfo info;
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file)
        return info;
    info.opened = true;
    info.channels = sf.channels;
    info.rate = sf.samplerate;
    info.frames = sf.frames;
    // The format word also carries the container type; the mask leaves the sample encoding.
    info.subtype = sf.format & SF_FORMAT_SUBMASK;
    // A frame holds one sample per channel, so the buffer needs frames times channels, while
    // sf_readf_float below counts in frames.
    std::vector<float> samples(static_cast<size_t>(sf.frames * sf.channels));
    sf_readf_float(file, samples.data(), sf.frames);
    for (float s : samples)
        info.finite = info.finite && std::isfinite(s);
    sf_close(file);
    return info;
}
} // namespace

TEST(RenderTool, WritesAStereoFloatWavOfTheSongAndItsTail)
{
    const std::string folder = testing_support::scratchFolder("render-tool-good");
    writeBytes(folder + "/song.mid", twoTrackSong());
    // The song ends at 2 s; 2 s of tail follow.
    const struct
    {
        const char* options;
        int rate;
        double seconds;
    } cases[] = {
        {"", 44100, 4.0},
        {"--rate 48000 --block 100", 48000, 4.0},
        {"--rate 22050 --block 1 --program 5", 22050, 4.0},
        {"--tempo 240", 44100, 2.75}, // 288 ticks = 3 quarters at 240 BPM = 0.75 s
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        const std::string out = folder + "/out.wav";
        // Every case writes to the same name, so the old file is removed first; otherwise a run
        // that wrote nothing could pass on the previous result.
        std::remove(out.c_str());
        const RunResult run =
            runRender(std::string(c.options) + " '" + folder + "/song.mid' '" + out + "'", folder);
        // ASSERT leaves the whole test, so the cases after a failed run are not tried.
        ASSERT_EQ(run.exitCode, 0) << run.errorText;
        const WavInfo wav = readWav(out);
        ASSERT_TRUE(wav.opened);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.subtype, SF_FORMAT_FLOAT);
        // For example 2.75 s at 44100 Hz is 121275 frames. The block size must not affect the
        // length, so no rounding up to whole blocks is allowed.
        EXPECT_EQ(wav.frames, static_cast<sf_count_t>(std::llround(c.seconds * c.rate)));
        EXPECT_TRUE(wav.finite);
        // The ".part" file beside the output must be gone once the run has succeeded.
        EXPECT_FALSE(std::ifstream(out + ".part").good());
    }
}

TEST(RenderTool, RendersTheBundledDemo)
{
    const std::string folder = testing_support::scratchFolder("render-tool-demo");
    const RunResult run = runRender(
        std::string("'") + MIRN_SOURCE_DIR + "/resources/demo.mid' '" + folder + "/demo.wav'", folder);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    const WavInfo wav = readWav(folder + "/demo.wav");
    // Checked before the division below, because an unopened file leaves the rate at 0.
    ASSERT_TRUE(wav.opened);
    EXPECT_EQ(wav.channels, 2);
    // A song of at most 90 s, followed by 2 s of tail.
    const double seconds = static_cast<double>(wav.frames) / wav.rate;
    // The lower bound catches a render that stops early; with 2 s of tail the song itself must run
    // for more than 58 s.
    EXPECT_GT(seconds, 60.0);
    EXPECT_LE(seconds, 92.0);
}

TEST(RenderTool, BadInputGivesAnErrorAndKeepsAnEarlierOutput)
{
    const std::string folder = testing_support::scratchFolder("render-tool-bad");
    Bytes truncated = twoTrackSong();
    // Dropping five bytes removes the end-of-track event and the controller's value byte, so the
    // second track announces 17 bytes and has 12.
    truncated.resize(truncated.size() - 5);
    writeBytes(folder + "/truncated.mid", truncated);
    writeBytes(folder + "/text.mid", Bytes{'h', 'e', 'l', 'l', 'o'});
    writeBytes(folder + "/song.mid", twoTrackSong());
    writeBytes(folder + "/bank.fxb", Bytes(400, 0));
    const std::string keep = folder + "/keep.wav";
    // Four known bytes stand in for an earlier render, so any write to the output name shows.
    writeBytes(keep, Bytes{'k', 'e', 'e', 'p'});
    const std::string song = "'" + folder + "/song.mid' ";
    const struct
    {
        const char* name;
        std::string arguments;
        // 1 means the command line was understood but the job failed, which includes a program
        // number past the last one. 2 means the command line itself was refused.
        int exitCode;
        const char* errorPart;
    } cases[] = {
        {"truncated MIDI file", "'" + folder + "/truncated.mid' '" + keep + "'", 1, "truncated"},
        {"not a MIDI file", "'" + folder + "/text.mid' '" + keep + "'", 1, "not a MIDI file"},
        {"missing MIDI file", "'" + folder + "/none.mid' '" + keep + "'", 1, "cannot read"},
        {"program out of range", "--program 32 " + song + "'" + keep + "'", 1, "program 32"},
        {"malformed bank", "--bank '" + folder + "/bank.fxb' " + song + "'" + keep + "'", 1,
         "not a VST bank"},
        {"output folder missing", song + "'" + folder + "/no/such/out.wav'", 1, "cannot write"},
        {"unknown option", "--loud " + song + "'" + keep + "'", 2, "unknown option"},
        {"bad rate", "--rate 12 " + song + "'" + keep + "'", 2, "sample rate"},
        {"missing output name", song, 2, "expected"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RunResult run = runRender(c.arguments, folder);
        // EXPECT lets the remaining cases run after a mismatch, and the trace above names the case
        // that failed.
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.errorText.find("mirn-render: "), std::string::npos) << run.errorText;
        EXPECT_NE(run.errorText.find(c.errorPart), std::string::npos) << run.errorText;
        // Read again after each run, so the case that damaged the file is the one reported.
        std::ifstream kept(keep, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
                  "keep");
    }
}
