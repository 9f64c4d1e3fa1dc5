// mirn-render: plays a Standard MIDI File through the Mirn plug-in (the Mirn.so next to this program)
// and writes what it renders to a stereo 32-bit float WAV file.

#include "host/BlockSchedule.h"
#include "host/FxBank.h"
#include "host/MidiFile.h"
#include "host/PluginHost.h"
#include "host/WavFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kDefaultRate = 44100;
// The usage text and the error messages spell out the rate, block and tempo limits as plain text,
// so a change here has to be made there too.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
constexpr int kDefaultBlock = 512;
constexpr int kMaxBlock = 8192;
constexpr double kMinTempo = 1;
constexpr double kMaxTempo = 999;
constexpr double kTailSeconds = 2.0;     // rendered after the end of the song, for releases and echoes
constexpr double kMaxSongSeconds = 3600; // longer files are refused rather than rendered for hours
// 64u << 20 is 67108864 bytes. readFile checks this limit before it allocates anything.
constexpr size_t kMaxMidiFileBytes = 64u << 20;
constexpr size_t kMaxBankFileBytes = 64u << 20;
// The plug-in queues a limited number of events per block (250); blocks are shortened so that no
// block carries more than this many.
constexpr size_t kMaxEventsPerBlock = 200;
constexpr int kChannels = 2;
constexpr char kPluginFileName[] = "Mirn.so";

const char kUsage[] =
    "Usage: mirn-render [options] IN.mid OUT.wav\n"
    "Plays a Standard MIDI File (format 0 or 1) through the Mirn plug-in and writes a stereo\n"
    "32-bit float WAV file. The song is followed by 2 s of tail.\n"
    "\n"
    "Options:\n"
    "  --program N     select program N (0..31) before playing\n"
    "  --bank FILE     load a bank of programs (.fxb) before playing\n"
    "  --rate HZ       sample rate, 8000..384000 (default 44100)\n"
    "  --block N       largest block in frames, 1..8192 (default 512)\n"
    "  --tempo BPM     play the file at this one tempo instead of its own tempo map\n"
    "                  (the file's tempo, or 120 when it gives none, is the default)\n"
    "  --help          show this text\n";

struct Options
{
    // -1 means no --program was given, and the plug-in keeps whichever program it has after
    // loading and the optional bank.
    int program = -1;
    std::string bankPath;
    int rate = kDefaultRate;
    int block = kDefaultBlock;
    double tempo = 0; // 0: the file's own tempo map
    std::string inPath;
    std::string outPath;
};

// Thrown inside the tool for any failure; main prints it and exits with 1.
struct Failure : std::exception
{
    explicit Failure(std::string text) : text(std::move(text)) {}
    const char* what() const noexcept override { return text.c_str(); }
    std::string text;
};

// A bad command line: printed with a pointer to --help, exit status 2.
struct UsageError : Failure
{
    using Failure::Failure;
};

// Removes the temporary output file unless the render got as far as renaming it.
struct PartFile
{
    std::string path;
    // Runs on every way out of run, including exceptions. An empty path is the sign that there is
    // nothing to remove.
    ~PartFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// Accepts the text only if all of it is a number within low..high; out is left alone on failure.
// For example "512" passes for a block size, while "512x", "" and "9000" do not.
bool parseInt(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never resets it, so an old value would make a good number
    // look bad.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool parseNumber(const char* text, double low, double high, double& out)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    // strtod also reads "nan" and "inf". The finite check is needed for NaN, which would slip
    // through both range comparisons.
    if (errno || end == text || *end || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Throws UsageError for a bad command line; prints the usage and exits for --help.
Options parseArguments(int argc, char** argv)
{
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        // Options with a value are handled together so that the value is consumed here: in
        // "--tempo -5" the -5 is reported as a bad tempo, not as an unknown option.
        const bool takesValue =
            arg == "--program" || arg == "--bank" || arg == "--rate" || arg == "--block" || arg == "--tempo";
        if (takesValue)
        {
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            const char* value = argv[++i];
            long number = 0;
            if (arg == "--program")
            {
                // The upper bound only keeps the cast to int exact. Whether the program exists is
                // checked in run, once the plug-in can say how many it has.
                if (!parseInt(value, 0, 1 << 30, number))
                    throw UsageError(std::string("bad program number '") + value + "'");
                options.program = static_cast<int>(number);
            }
            else if (arg == "--bank")
                options.bankPath = value;
            else if (arg == "--rate")
            {
                if (!parseInt(value, kMinRate, kMaxRate, number))
                    throw UsageError(std::string("bad sample rate '") + value + "' (8000..384000 Hz)");
                options.rate = static_cast<int>(number);
            }
            else if (arg == "--block")
            {
                if (!parseInt(value, 1, kMaxBlock, number))
                    throw UsageError(std::string("bad block size '") + value + "' (1..8192)");
                options.block = static_cast<int>(number);
            }
            else if (!parseNumber(value, kMinTempo, kMaxTempo, options.tempo))
                throw UsageError(std::string("bad tempo '") + value + "' (1..999 BPM)");
        }
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else
            files.push_back(arg);
    }
    if (files.size() != 2)
        throw UsageError("expected an input .mid and an output .wav file");
    options.inPath = files[0];
    options.outPath = files[1];
    return options;
}

std::vector<uint8_t> readFile(const std::string& path, size_t limit, const char* what)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        throw Failure(std::string("cannot read ") + what + " " + path + ": " + ec.message());
    // Checked before the vector is made, so a huge file costs no memory.
    if (size > limit)
        throw Failure(std::string("the ") + what + " " + path + " is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // read fails if it gets fewer bytes than asked for, so a file that shrank after the size was
    // taken is an error and not a buffer with a zero tail. An empty file passes and is left to the
    // parser.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw Failure(std::string("cannot read ") + what + " " + path);
    return bytes;
}

// The plug-in module sits next to this program in the build folder.
std::string pluginPath()
{
    std::error_code ec;
    // The link names the running executable, so the plug-in is found whatever the current
    // directory is.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A bare name without a slash makes dlopen look through the system's library search path.
    if (ec)
        return kPluginFileName;
    return (self.parent_path() / kPluginFileName).string();
}

// Writes every program of the bank into the plug-in through its parameters and program names.
void applyBank(vsthost::PluginHost& host, const std::string& path)
{
    const std::vector<uint8_t> bytes = readFile(path, kMaxBankFileBytes, "bank");
    vsthost::FxBank bank;
    std::string error;
    // The || stops at the first failure, so a bank that does not parse never reaches the plug-in,
    // and error holds the reason of the step that failed.
    if (!vsthost::parseFxBank(bytes.data(), bytes.size(), bank, error) ||
        !vsthost::applyFxBank(host, bank, error))
        throw Failure(path + ": " + error);
}

// Shows a percentage on one line of stderr, rewritten in place. The destructor blanks that line,
// so when a render throws, the line is gone before main prints the error.
class Progress
{
  public:
    // Nothing is drawn unless stderr is a terminal, which keeps carriage returns out of log files.
    explicit Progress(int64_t total) : total(total), shown(isatty(STDERR_FILENO) == 1) {}
    void update(int64_t done)
    {
        // The product needs 64 bits: an hour plus the tail at 384000 Hz is 1383168000 frames, and
        // a hundred times that does not fit in 32. The division rounds down, so 100 appears only
        // at the end.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        // Printing only on a change limits the output to about a hundred writes, however many
        // blocks there are.
        if (shown && percent != lastPercent)
        {
            std::fprintf(stderr, "\rmirn-render: %3d%%", percent);
            std::fflush(stderr);
        }
        lastPercent = percent;
    }
    ~Progress()
    {
        if (shown && lastPercent >= 0)
            std::fputs("\r                 \r", stderr);
    }

  private:
    int64_t total;
    bool shown;
    int lastPercent = -1;
};

int run(const Options& options)
{
    const std::vector<uint8_t> midiBytes = readFile(options.inPath, kMaxMidiFileBytes, "MIDI file");
    vsthost::MidiFileData song;
    std::string error;
    if (!vsthost::parseMidiFile(midiBytes.data(), midiBytes.size(), song, error, options.tempo))
        throw Failure(options.inPath + ": " + error);
    // The length already includes a --tempo override: a 3000 s song written at 120 BPM lasts 6000
    // s at 60 and is refused.
    if (song.lengthSeconds > kMaxSongSeconds)
        throw Failure(options.inPath + ": the song lasts " +
                      std::to_string(static_cast<long>(song.lengthSeconds)) +
                      " s; at most 3600 s are rendered");

    const double rate = options.rate;
    // Event times and the total length go through the same rounding to the nearest frame, so they
    // share one grid: 0.5 s at 44100 Hz is frame 22050.
    const auto sampleOf = [rate](double seconds)
    { return static_cast<int64_t>(std::llround(seconds * rate)); };
    const int64_t totalFrames = sampleOf(song.lengthSeconds) + sampleOf(kTailSeconds);

    vsthost::PluginHost host;
    if (!host.load(pluginPath()))
        throw Failure(host.error());
    // Tempo and play state are set before start, so a plug-in that asks for the time while
    // starting sees the song's values and not the defaults.
    host.tempo = vsthost::tempoAt(song.tempoMap, 0);
    host.playing = true;
    host.start(static_cast<float>(rate), options.block);
    // The bank goes in before the program is selected, so --program picks from the loaded bank.
    if (!options.bankPath.empty())
    {
        applyBank(host, options.bankPath);
    }
    if (options.program >= 0)
    {
        // Programs count from 0, so with 32 of them 31 is the last one accepted.
        if (options.program >= host.effect()->numPrograms)
            throw Failure("program " + std::to_string(options.program) + " does not exist (0.." +
                          std::to_string(host.effect()->numPrograms - 1) + ")");
        vsthost::selectProgram(host, options.program);
    }

    // Written under a temporary name and renamed at the end, so a failed render leaves any
    // earlier file of that name as it was.
    const std::string partPath = options.outPath + ".part";
    // Declared before the writer, so it is destroyed after it: on failure the writer is gone
    // before the file is removed.
    PartFile part{partPath};
    vsthost::WavWriter wav;
    if (!wav.open(partPath, options.rate, kChannels, vsthost::WavSampleFormat::Float32))
        throw Failure(wav.error());

    // Timing starts after the plug-in is loaded and set up, so the reported speed covers rendering
    // and writing only.
    const auto started = std::chrono::steady_clock::now();
    Progress progress(totalFrames);
    std::vector<float> left, right, interleaved;
    std::vector<VstMidiEvent> batch;
    std::vector<int64_t> eventSamples;
    // One entry per song event, in the same order, so an index in the schedule fits both
    // eventSamples and song.events.
    for (const vsthost::MidiFileEvent& e : song.events)
        eventSamples.push_back(sampleOf(e.seconds));
    std::vector<vsthost::ScheduledEvent> scheduled;
    size_t next = 0;
    int64_t pos = 0;
    while (pos < totalFrames)
    {
        // The block may be shorter than options.block, because of the event limit or the end of
        // the song. The loop relies on frames being positive to move forward.
        const int frames = vsthost::scheduleBlock(eventSamples, next, pos, totalFrames, options.block,
                                                  kMaxEventsPerBlock, scheduled);
        batch.clear();
        for (const vsthost::ScheduledEvent& s : scheduled)
        {
            const vsthost::MidiFileEvent& e = song.events[s.index];
            batch.push_back(vsthost::PluginHost::midiEvent(s.deltaFrames, e.status, e.data1, e.data2));
        }
        // The position is worked out anew from pos for each block, so rounding errors do not add
        // up over a long song. It also overwrites what process added to the transport after the
        // previous block.
        const double seconds = static_cast<double>(pos) / rate;
        host.samplePos = static_cast<double>(pos);
        host.ppqPos = vsthost::quartersAt(song.tempoMap, seconds);
        // The plug-in is told one tempo per block, the one at its first frame; a change inside the
        // block is reported from the next block on.
        host.tempo = vsthost::tempoAt(song.tempoMap, seconds);
        // The events must be handed over before process, as their deltaFrames count from the start
        // of the block it renders.
        host.sendMidi(batch);
        host.process(left, right, frames);

        // Block lengths vary, so the buffer is sized each time. The samples alternate left and
        // right: frame 3 lands at indexes 6 and 7.
        interleaved.resize(static_cast<size_t>(frames) * kChannels);
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
        {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        if (!wav.write(interleaved.data(), static_cast<size_t>(frames)))
            throw Failure(wav.error());
        pos += frames;
        progress.update(pos);
    }
    // Closing comes before the rename and can fail too, so the final name is only given to a file
    // that was written completely.
    if (!wav.close())
        throw Failure(wav.error());
    // Both names are in the same directory, so this replaces an earlier file in one step without
    // copying.
    if (std::rename(partPath.c_str(), options.outPath.c_str()) != 0)
        throw Failure("cannot write " + options.outPath + ": " + std::strerror(errno));
    // The temporary name no longer exists, so the guard is told to remove nothing. If the rename
    // failed, the path is still set and the part file is deleted.
    part.path.clear();

    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The tail counts as audio here: 8 s of song plus 2 s of tail rendered in 2 s is reported as
    // 5.0x.
    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    std::printf("mirn-render: wrote %s: %.2f s of audio (%zu events) in %.2f s, %.1fx real time\n",
                options.outPath.c_str(), audioSeconds, song.events.size(), wallSeconds,
                wallSeconds > 0 ? audioSeconds / wallSeconds : 0.0);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        // Parsing happens inside the try block too, so a bad command line ends in the first
        // handler.
        return run(parseArguments(argc, argv));
    }
    catch (const UsageError& failure)
    {
        std::fprintf(stderr, "mirn-render: %s\nTry 'mirn-render --help'.\n", failure.what());
        return 2;
    }
    catch (const std::exception& failure)
    {
        std::fprintf(stderr, "mirn-render: %s\n", failure.what());
        return 1;
    }
}
