// The default programs and the init template: one neutral sound for all 32 records, named
// "Default 1" to "Default 32". The init command installs the template, and every editor control takes
// its default value from it.

#include "plugin/SynthPlugin.h"

#include <cstdio>
#include <cstring>

namespace
{
// A run of indices first..last (inclusive) that all hold one value. Quotients are worked out in
// double precision and rounded once to single precision.
struct DefaultRun
{
    int first;
    int last;
    float value;
};

constexpr float q(double numerator, double denominator)
{
    return static_cast<float>(numerator / denominator);
}

// Every value not listed is 0: the loop upgrade flag, M-Env loops, FX, filter and algorithm types,
// matrix routings, commands, MIDI learn, controller map, step values and the other arp settings.
constexpr DefaultRun kDefaultRuns[] = {
    {1, 1, 0.75f},                // Volume
    {3, 3, 0.5f},                 // Global Transpose: none
    {4, 4, q(2.5, 14.99)},        // Bend Up: entry 2
    {5, 10, 0.5f},                // Osc A-F volume
    {11, 22, 0.5f},               // Osc A-F tuning and fine tuning: centre
    {29, 29, 0.8f},               // Velocity
    {38, 39, 0.5f},               // Osc A/B Symmetry
    {43, 46, 0.5f},               // Filter A amounts: centre
    {47, 47, 0.2f},               // Filter A Dest
    {51, 54, 0.5f},               // Filter B amounts: centre
    {55, 55, 0.2f},               // Filter B Dest
    {58, 59, 0.5f},               // FX A/B Volume
    {68, 68, 0.5f},               // FX A Pan
    {77, 77, 0.5f},               // FX B Pan
    {78, 78, 0.5f},               // Tempo: 120 BPM
    {79, 79, 0.5f},               // Global Feedback
    {80, 80, 1.0f},               // Global FM
    {81, 95, 0.5f},               // the other global offsets
    {97, 102, 0.5f},              // pans, filter smooth, velocity curve, global tuning
    {109, 114, 1.0f},             // Osc A-F precision
    {140, 148, 0.425f},           // Attack Curve of the 9 envelopes
    {160, 168, 0.6f},             // Decay Time
    {170, 178, 0.425f},           // Decay Curve
    {180, 180, 1.0f},             // Sustain Level: volume envelope
    {181, 188, 0.25f},            // Sustain Level: the others
    {190, 198, 0.5f},             // Fade Level
    {200, 206, 0.4f},             // Release Time: volume and oscillator envelopes
    {207, 208, 0.7f},             // Release Time: filter envelopes
    {210, 218, 0.425f},           // Release Curve
    {227, 228, 1.0f},             // Envelope Amount of the filter envelopes
    {230, 238, 0.5f},             // Key > Speed
    {240, 248, 0.5f},             // Velocity > Speed
    {270, 279, 1.0f},             // LFO Amount
    {290, 309, 0.5f},             // LFO Symmetry, Key > LFO Speed
    {320, 329, 1.0f},             // LFO Decay
    {357, 362, q(4, 63.99)},      // oscillator ratios
    {376, 379, q(1.5, 15.99)},    // M-Env point count: 2 points
    {380, 383, 0.55f},            // M-Env Length
    {396, 399, 0.5f},             // M-Env Key>Env
    {633, 635, 1.0f},             // end step of Step Seq A-C
    {636, 638, 0.5f},             // Step A-C Speed
    {690, 709, 0.5f},             // matrix amounts: centre
    {1101, 1101, 0.5f},           // Seq Length: 16 steps
    {1134, 1165, 0.75f},          // sequencer lane at 1134
    {1166, 1197, 0.5f},           // sequencer Tune lane
    {1198, 1229, 1.0f},           // sequencer Vol lane
    {1230, 1293, 0.5f},           // sequencer Filt A and Filt B lanes
    {1326, 1357, 0.5f},           // sequencer Free lane
    {1360, 1360, 0.75f},          // Osc A Status: on
    {1366, 1371, 1.0f},           // Osc A-F keytrack on
    {1378, 1383, 0.5f},           // Osc A-F destination
    {1396, 1396, 0.5f},           // Oversampling: 2x
    {1416, 1416, 0.5f},           // Seq Speed
    {1419, 1419, 0.2f},           // Low Freq
    {1420, 1420, 0.5f},           // Low Vol
    {1421, 1421, 0.915f},         // High Freq
    {1422, 1422, 0.5f},           // High Vol
    {1423, 1423, 1.0f},           // Over-Filter Frq
    {1431, 1431, 0.75f},          // Over-Filter
    {1432, 1432, 1.0f},           // Voices
    {1802, 1802, 0.5f},           // Arp Speed
    {1804, 1804, 1.0f},           // Arp Length
    {1806, 1806, q(15.5, 31.99)}, // Arp No Steps: 16 steps
    {1810, 1841, 1.0f},           // arp lane at 1810
    {1890, 1921, q(100, 127)},    // arp Vel lane: velocity 100
    {1922, 1985, 0.5f},           // arp Tune and Free lanes
    {2018, 2049, 1.0f},           // arp Len lane
};

constexpr int kMenvPointLanes = 400; // three lanes of 16 points per M-Env: 400, 464, 528 + 16 m
constexpr int kShaperFirst = 710;    // 65 points per oscillator
constexpr int kShaperPoints = 65;
constexpr int kPresetLabelFirst = 1600;

void fillDefaultRecord(float* values)
{
    std::memset(values, 0, sizeof(float) * kNumParams);
    for (const DefaultRun& run : kDefaultRuns)
        for (int i = run.first; i <= run.last; ++i)
            values[i] = run.value;
    for (int m = 0; m < 4; ++m)
    {
        for (int j = 1; j < 16; ++j)
            values[kMenvPointLanes + 16 * m + j] = 1.0f; // first lane, points 1-15
        values[kMenvPointLanes + 64 + 16 * m] = 1.0f;    // second lane, point 0
        values[kMenvPointLanes + 128 + 16 * m] = 0.5f;   // third lane, point 0
    }
    // Each oscillator's shaper curve: the straight line from 0 to 1.
    for (int o = 0; o < kOscillators; ++o)
        for (int j = 0; j < kShaperPoints; ++j)
            values[kShaperFirst + kShaperPoints * o + j] = static_cast<float>(j) / 64.0f;
    // Preset label "Info": one character code c per parameter as (c + 0.5) / 255.99, then 0.
    const char label[] = "Info";
    for (int k = 0; label[k]; ++k)
        values[kPresetLabelFirst + k] = q(static_cast<unsigned char>(label[k]) + 0.5, 255.99);
}
} // namespace

void SynthPlugin::initDefaultPrograms()
{
    for (int p = 0; p < kNumPrograms; ++p)
    {
        fillDefaultRecord(parameters.programs[p].values);
        setProgram(p);
        char name[kProgramNameSize];
        std::snprintf(name, sizeof name, "Default %d", p + 1);
        setProgramName(name);
        updateDisplay();
    }
    std::memcpy(parameters.initTemplate, parameters.programs[0].values, sizeof parameters.initTemplate);
    loadEffectResponses();
}
