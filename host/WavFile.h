#pragma once
// A WAV file writer over libsndfile: stereo (or any channel count), 32-bit float or 24-bit integer
// samples, written block by block so a long render never has to fit in memory.
//
//     vsthost::WavWriter wav;
//     if (!wav.open("out.wav", 44100, 2, vsthost::WavSampleFormat::Float32)) puts(wav.error().c_str());
//     wav.write(interleaved, frames);   // frames x channels floats, -1..1 full scale
//     if (!wav.close()) ...             // the header is final only after close
//
// Every call reports failure (false, error() says why); a writer that failed stays failed.

#include <cstddef>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace vsthost
{
enum class WavSampleFormat
{
    Float32, // IEEE float, values kept as they are (also above full scale)
    Int24,   // PCM, values clipped to -1..1 by the library
};

class WavWriter
{
  public:
    WavWriter() = default;
    ~WavWriter(); // closes the file if still open
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or truncates) path. sampleRate in Hz (> 0), channels 1..8.
    bool open(const std::string& path, int sampleRate, int channels, WavSampleFormat format);
    // Appends frames frames of interleaved samples.
    bool write(const float* interleaved, size_t frames);
    // Finishes the header and closes the file.
    bool close();

    const std::string& error() const { return lastError; }
    size_t framesWritten() const { return written; }

  private:
    SNDFILE* file = nullptr;
    int channelCount = 0;
    size_t written = 0;
    std::string lastError;
};
} // namespace vsthost
