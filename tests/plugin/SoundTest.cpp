// The instrument sounds: notes rendered through the plug-in's VST interface (the built Mirn.so in
// the host library), measured for pitch and level.

#include "support/PluginSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::choice;

namespace
{
// The frequency of a periodic signal from its rising zero crossings, each placed by linear
// interpolation between the samples around it; the first quarter is skipped (attack, glide).
double measuredFrequency(const std::vector<float>& x, double rate)
{
    std::vector<double> crossings;
    for (size_t i = x.size() / 4; i + 1 < x.size(); ++i)
        if (x[i] <= 0.0f && x[i + 1] > 0.0f)
            crossings.push_back(static_cast<double>(i) + x[i] / (x[i] - x[i + 1]));
    if (crossings.size() < 3)
        return 0;
    return (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

double rmsDb(const std::vector<float>& x)
{
    double sum = 0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return 10 * std::log10(sum / x.size() + 1e-300);
}

// One note of a plain sine (oscillator A alone, dry, no drift) through the loaded module.
std::vector<float> sineNote(float rate, int note, int frames)
{
    auto host = testing_support::loadPlugin();
    host->start(rate, 512);
    host->setParameter(kInitCommand, kCommandTrigger);
    for (int n = 0; n < kOscCount; ++n)
    {
        host->setParameter(kOscStatusBase + n, n == 0 ? 1.0f : 0.0f);
        host->setParameter(kOscPrecisionBase + n, 1.0f);
    }
    host->setParameter(kOscWaveBase, choice(0, 199.99f));      // the sine slot
    host->setParameter(kOscDestinationBase, choice(0, 9.99f)); // "Dry"
    host->setParameter(kPlayModeParam, choice(0, 4.01f));
    host->setParameter(kOscVolumeBase, 1.0f);
    host->setParameter(kDryVolumeParam, 1.0f);
    host->setParameter(kVolumeParam, 1.0f);
    host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, static_cast<unsigned char>(note), 100)});
    std::vector<float> out, left, right;
    for (int done = 0; done < frames; done += 512)
    {
        host->process(left, right, 512);
        out.insert(out.end(), left.begin(), left.end());
    }
    return out;
}
} // namespace

// The instrument's pitch: note 57 is its 110 Hz reference tone, and each note a semitone. The phase
// increment is the reference's 23-bit step truncated to an integer, at the default 2x oversampling
// half a step per sub-sample: the pitch a note can have is that of a whole increment.
double notePitchHz(int note)
{
    return 110.0 * std::pow(2.0, (note - 57) / 12.0);
}

double truncatedPitchHz(int note, double rate, int oversampling)
{
    const double increment =
        std::floor(8388607.0 * 110.0 / rate / oversampling * std::pow(2.0, (note - 57) / 12.0));
    return increment * oversampling * rate / 8388608.0;
}

double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

TEST(Sound, ASineNoteIsInTuneAtEveryRate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (int note : {45, 57, 69, 81, 93, 105})
        {
            const std::vector<float> out = sineNote(rate, note, static_cast<int>(rate));
            const double measured = measuredFrequency(out, rate);
            ASSERT_GT(measured, 0.0) << "silent at " << rate << " note " << note;
            // Within 0.1 cent of the whole-increment pitch, and of the note itself wherever the
            // increment is fine enough for that (about 17000 steps and more).
            // Above 80 kHz the oscillators run without oversampling.
            const int oversampling = rate > 80000.0f ? 1 : 2;
            EXPECT_LT(std::fabs(cents(measured, truncatedPitchHz(note, rate, oversampling))), 0.1)
                << rate << " Hz, note " << note << ": " << measured << " Hz";
            if (8388608.0 * notePitchHz(note) / rate / oversampling > 17400)
            {
                EXPECT_LT(std::fabs(cents(measured, notePitchHz(note))), 0.1)
                    << rate << " Hz, note " << note << ": " << measured << " Hz";
            }
            EXPECT_GT(rmsDb(out), -50.0) << rate << " note " << note << ": " << rmsDb(out) << " dB";
        }
}
