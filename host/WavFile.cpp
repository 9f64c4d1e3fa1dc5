/*
 * Wraps one libsndfile handle whose null state means no file is open. A write or close failure
 * drops the handle but keeps its message in lastError, so later calls still report it until the
 * next open clears it.
 */
#include "WavFile.h"

#include <sndfile.h>

namespace vsthost
{
namespace
{
constexpr int kMaxChannels = 8;
} // namespace

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels, WavSampleFormat format)
{
    // Reopening finishes any earlier file first; a failure in that close is discarded by the clear
    // below.
    close();
    lastError.clear();
    written = 0;
    if (sampleRate <= 0 || channels < 1 || channels > kMaxChannels)
    {
        lastError = "bad WAV format (" + std::to_string(sampleRate) + " Hz, " + std::to_string(channels) +
                    " channels)";
        return false;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (format == WavSampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        lastError = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    channelCount = channels;
    return true;
}

bool WavWriter::write(const float* interleaved, size_t frames)
{
    if (!file)
    {
        if (lastError.empty())
            lastError = "the WAV file is not open";
        return false;
    }
    const sf_count_t done = sf_writef_float(file, interleaved, static_cast<sf_count_t>(frames));
    if (done != static_cast<sf_count_t>(frames))
    {
        // The message must be fetched before sf_close, which invalidates the handle.
        lastError = std::string("writing the WAV file failed: ") + sf_strerror(file);
        sf_close(file);
        file = nullptr;
        return false;
    }
    written += frames;
    return true;
}

bool WavWriter::close()
{
    // With no handle, success depends on lastError: a never-opened writer returns true, one whose
    // open or write failed returns false.
    if (!file)
        return lastError.empty();
    sf_write_sync(file);
    const int result = sf_close(file);
    file = nullptr;
    if (result != 0)
    {
        // The handle is gone by now, so the text comes from the returned code.
        lastError = std::string("closing the WAV file failed: ") + sf_error_number(result);
        return false;
    }
    return true;
}
} // namespace vsthost
