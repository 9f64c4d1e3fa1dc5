// Pitch of every oscillator and of several waves over the keyboard, at 44.1, 48 and 96 kHz and each
// oversampling setting, rendered through the loaded Mirn.so and measured from the phase advance of
// the fundamental (far below a hundredth of a cent of measuring error).

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr double kPhaseCycle = 8388608.0; // phase units per cycle

// The increment per sub-step the render loop gives a keytracked oscillator at ratio 1 with neutral
// tuning: the 110 Hz step of the rate (8388607 x 110 / rate) over the oversampling factor, times
// 2^((note - 57) / 12), truncated to a whole phase unit. Exact before the truncation.
double exactIncrement(int note, double rate, int factor)
{
    return 8388607.0 * 110.0 / rate / factor * std::pow(2.0, (note - 57) / 12.0);
}

struct PitchResult
{
    double centsFromNote;
    double measuredIncrement;
    double exact;
};

PitchResult measure(float rate, int oversampling, int note, int osc, int wave)
{
    SynthRig rig(rate, oversampling);
    rig.oscillator(osc, wave, 0.0, -20.0);
    rig.settle(0.05);
    const std::vector<float> out = rig.playSteady(note, 1.0);
    // Above 80 kHz the oscillators run without oversampling whatever the setting.
    const int factor = rate > 80000.0f ? 1 : oversampling;
    const double measured = measureFrequency(out, 0, notePitchHz(note), rate);
    return {cents(measured, notePitchHz(note)), measured * kPhaseCycle / (rate * factor),
            exactIncrement(note, rate, factor)};
}

const int kNotes[] = {40, 57, 69, 88, 108};
const int kWaves[] = {kSineWave, kSawWave, kSquareWave, kTriangleWave, kSaw1Wave, kOrgan1Wave, kGlassWave};
const char* const kWaveNames[] = {"Sine", "Saw", "Square", "Triangle", "Saw 1", "Organ 1", "Glass"};

void checkRate(float rate, std::initializer_list<int> oversamplings)
{
    int index = 0;
    double worstFine = 0, worstCoarse = 0;
    for (int oversampling : oversamplings)
        for (int note : kNotes)
        {
            // Every oscillator and wave takes its turn.
            const int osc = index % kOscCount, wave = index % 7;
            ++index;
            const PitchResult r = measure(rate, oversampling, note, osc, kWaves[wave]);
            const char oscName = static_cast<char>('A' + osc);
            std::printf("  %6.0f Hz x%d note %3d osc %c %-8s %+8.4f cents from the note (increment %.3f, "
                        "exact %.3f)\n",
                        rate, oversampling, note, oscName, kWaveNames[wave], r.centsFromNote,
                        r.measuredIncrement, r.exact);
            // The measured increment is a whole phase unit: the exact one truncated.
            EXPECT_NEAR(r.measuredIncrement, std::floor(r.exact), std::max(0.05, 2e-6 * r.exact))
                << rate << " Hz x" << oversampling << " note " << note << " osc " << oscName;
            // An increment of 17400 units or more keeps the truncation within 0.1 cent; below it the
            // whole-unit step itself can be further from the note (reported, checked above).
            if (r.exact >= 17400.0)
            {
                EXPECT_LT(std::fabs(r.centsFromNote), 0.1)
                    << rate << " Hz x" << oversampling << " note " << note << " osc " << oscName;
                worstFine = std::max(worstFine, std::fabs(r.centsFromNote));
            }
            else
                worstCoarse = std::max(worstCoarse, std::fabs(r.centsFromNote));
        }
    std::printf("  %6.0f Hz: worst %.4f cents where the increment is 17400 or more, %.4f below\n", rate,
                worstFine, worstCoarse);
}
} // namespace

TEST(PitchAccuracy, EveryOscillatorAndWaveIsInTuneAt44100)
{
    checkRate(44100.0f, {1, 2, 4});
}

TEST(PitchAccuracy, EveryOscillatorAndWaveIsInTuneAt48000)
{
    checkRate(48000.0f, {1, 2, 4});
}

TEST(PitchAccuracy, EveryOscillatorAndWaveIsInTuneAt96000WithoutOversampling)
{
    checkRate(96000.0f, {1, 4});
}
