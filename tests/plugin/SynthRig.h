#pragma once
// A loaded Mirn.so (through the host library, as a host drives it) set up for sound measurements:
// the init program with every oscillator off and then the ones a test switches on, at a chosen
// sample rate, with notes and blocks of 512 samples.

#include "params/OptionLists.h"
#include "params/ParameterIndices.h"
#include "support/PluginSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace testing_support
{
// Wave codes of the wave tables (the code is also the slot).
constexpr int kSineWave = 0, kSawWave = 1, kSquareWave = 2, kTriangleWave = 3, kRez1Wave = 4;
constexpr int kWhiteNoiseWave = 7, kPinkNoiseWave = 99;
constexpr int kSpectrumWaveBase = 14; // spectrum i plays code 14 + i
constexpr int kSaw1Wave = kSpectrumWaveBase + 4, kGlassWave = kSpectrumWaveBase + 14;
constexpr int kOrgan1Wave = kSpectrumWaveBase + 21;

// Oscillator modes ("Osc B Mode" .. "Osc F Mode").
constexpr int kModeFm = 0, kModeRing = 1, kModeSync = 2;

// The pitch of a note: note 57 is the instrument's 110 Hz reference, each note a semitone.
inline double notePitchHz(int note)
{
    return 110.0 * std::pow(2.0, (note - 57) / 12.0);
}

class SynthRig
{
  public:
    static constexpr int kBlock = 512;

    // The init program with all six oscillators off, no pitch drift, the dry outputs at full dry
    // volume, "Osc. Vol Knob" on its -60..+10 dB range, Poly play mode and the given oversampling
    // (1, 2 or 4). Then a quarter second of silence, so that the volume followers have settled as
    // they have in a host that runs the plug-in before its first note.
    explicit SynthRig(float rate, int oversampling = 2) : host(loadPlugin()), rate(rate)
    {
        host->start(rate, kBlock);
        set(kInitCommand, kCommandTrigger);
        for (int n = 0; n < kOscCount; ++n)
        {
            set(kOscStatusBase + n, 0.0f);
            set(kOscPrecisionBase + n, 1.0f);
            set(kOscDestinationBase + n, choice(0, kOscDestinationFactor)); // "Dry"
        }
        set(kOscVolumeRangeParam, 1.0f);
        set(kPlayModeParam, choice(0, kPlayModeFactor));
        set(kDryVolumeParam, 1.0f);
        set(kVolumeParam, 0.875f); // master gain 0.16 x 10^(0 / 20)
        set(kOversamplingParam, oversampling == 4 ? 1.0f : (oversampling == 2 ? 0.5f : 0.0f));
        settle(0.25);
    }

    void set(int index, float value) { host->setParameter(index, value); }
    // The instance's random generator from a fixed seed (it seeds itself from the clock), so that a
    // measurement of noise repeats.
    void seedRandom(uint32_t seed) { instanceOf(*host).random.seed(seed); }
    float get(int index) { return host->getParameter(index); }

    // Oscillator n on with wave code, tuned by a real number of semitones from the note (integer
    // part on the tuning knob, the fraction on the fine tuning), at a volume in dB (-60..+10; a
    // volume at or below -39.9 dB is silent).
    void oscillator(int n, int waveCode, double semitones = 0.0, double volumeDb = -20.0)
    {
        set(kOscStatusBase + n, 1.0f);
        set(kOscWaveBase + n, choice(waveCode, kWaveCodeFactor));
        const double whole = std::floor(semitones);
        set(kOscTuningBase + n, static_cast<float>((whole + 36.0 + 0.5) / 72.99));
        set(kOscFineTuningBase + n, static_cast<float>((semitones - whole + 1.0) / 2.0));
        set(kOscVolumeBase + n, static_cast<float>((volumeDb + 60.0) / 70.0));
    }
    void mode(int n, int oscMode) { set(kOscModeBase + n, choice(oscMode, kThreeChoiceFactor)); }
    void algorithm(int index) { set(kFmAlgorithmParam, choice(index, kFmAlgorithmFactor)); }

    // The oscillator volume followers move 1 % per 16 samples towards the knobs; a change needs
    // a quarter second to settle.
    void settle(double seconds = 0.25) { render(seconds); }

    void noteOn(int note, int velocity = 100, int delta = 0)
    {
        host->sendMidi({vsthost::PluginHost::midiEvent(delta, 0x90, static_cast<unsigned char>(note),
                                                       static_cast<unsigned char>(velocity))});
    }
    void notesOn(const std::vector<int>& notes, int velocity = 100)
    {
        std::vector<VstMidiEvent> events;
        for (int note : notes)
            events.push_back(vsthost::PluginHost::midiEvent(0, 0x90, static_cast<unsigned char>(note),
                                                            static_cast<unsigned char>(velocity)));
        host->sendMidi(events);
    }
    void noteOff(int note) { host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x80, note, 0)}); }
    void allNotesOff() { host->sendMidi({vsthost::PluginHost::midiEvent(0, 0xB0, 123, 0)}); }

    // Renders whole blocks for at least the given time; returns the left channel (and the right one
    // into *rightOut when given).
    std::vector<float> render(double seconds, std::vector<float>* rightOut = nullptr)
    {
        const int frames = static_cast<int>(std::ceil(seconds * rate / kBlock)) * kBlock;
        std::vector<float> out, right, l, r;
        out.reserve(frames);
        for (int done = 0; done < frames; done += kBlock)
        {
            host->process(l, r, kBlock);
            out.insert(out.end(), l.begin(), l.end());
            if (rightOut)
                right.insert(right.end(), r.begin(), r.end());
        }
        if (rightOut)
            *rightOut = std::move(right);
        return out;
    }

    // A note from its start, without the first tenth of a second (attack, volume ramp).
    std::vector<float> playSteady(int note, double seconds)
    {
        noteOn(note);
        render(0.1);
        return render(seconds);
    }

    std::unique_ptr<vsthost::PluginHost> host;
    float rate;
};

// Plays notes on a started host: their note-ons at once at velocity, totalFrames samples in blocks of
// block, the note-offs at sample holdFrames (inside the block that holds it); each block's output
// goes to take(left, right).
template <class Take>
void playHeldNotes(vsthost::PluginHost& host, const std::vector<int>& notes, int velocity, int holdFrames,
                   int totalFrames, int block, Take&& take)
{
    std::vector<VstMidiEvent> on, off;
    for (int note : notes)
    {
        on.push_back(vsthost::PluginHost::midiEvent(0, 0x90, static_cast<unsigned char>(note),
                                                    static_cast<unsigned char>(velocity)));
        off.push_back(vsthost::PluginHost::midiEvent(0, 0x80, static_cast<unsigned char>(note), 0));
    }
    host.sendMidi(on);
    std::vector<float> left, right;
    bool released = false;
    for (int done = 0; done < totalFrames; done += block)
    {
        if (!released && done + block > holdFrames)
        {
            for (VstMidiEvent& event : off)
                event.deltaFrames = std::max(0, holdFrames - done);
            host.sendMidi(off);
            released = true;
        }
        host.process(left, right, block);
        take(left, right);
    }
}
} // namespace testing_support
