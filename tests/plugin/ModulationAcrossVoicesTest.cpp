// The modulation updates of the voices of a chord fall due on one sample; the lane paths run them
// with the matrix decoded once for all of them. Rendered through processReplacing, every lane path
// must give the bits of the scalar path, which evaluates each voice's matrix by itself, over chords
// struck on one sample (with a second chord on another sample, notes let go inside the chords so
// the due voices have gaps, and a note started again into a released voice), on the factory
// programs and on matrices drawn at random with the M-Envs, Step Seqs, Free LFOs, pitch drift,
// pans, noise and shaping in play. A path this processor does not run is skipped.

#include "support/LanePaths.h"
#include "support/PluginSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kFrames = 3072;
constexpr int kBlock = 256;

struct NoteEvent
{
    int sample;
    unsigned char status;
    unsigned char note;
    unsigned char velocity;
};

// Chord A (six notes) on sample 10, chord B (four notes) on sample 300; two notes of chord A let go
// at 700, one of them struck again at 1000 into a voice still sounding its release; all let go at
// 2048 (on one sample, so the releases stay due together).
std::vector<NoteEvent> chordEvents()
{
    std::vector<NoteEvent> events;
    const unsigned char chordA[] = {48, 52, 55, 59, 62, 67};
    const unsigned char chordB[] = {50, 57, 64, 71};
    for (int i = 0; i < 6; ++i)
        events.push_back({10, 0x90, chordA[i], static_cast<unsigned char>(50 + 11 * i)});
    for (int i = 0; i < 4; ++i)
        events.push_back({300, 0x90, chordB[i], static_cast<unsigned char>(100 - 9 * i)});
    events.push_back({700, 0x80, 52, 0});
    events.push_back({700, 0x80, 59, 0});
    events.push_back({1000, 0x90, 52, 90});
    for (unsigned char n : chordA)
        events.push_back({2048, 0x80, n, 0});
    for (unsigned char n : chordB)
        events.push_back({2048, 0x80, n, 0});
    return events;
}

struct ChordCase
{
    std::string name;
    std::function<void(SynthPlugin&)> setUp;
};

std::vector<float> renderOn(dsp::LaneIsa path, const ChordCase& c)
{
    auto plugin = testing_support::makePlugin();
    plugin->voicePath = path;
    plugin->random.seed(0x13579BDFu);
    c.setUp(*plugin);
    const std::vector<NoteEvent> events = chordEvents();
    std::vector<float> out;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int done = 0; done < kFrames; done += kBlock)
    {
        for (const NoteEvent& e : events)
            if (e.sample >= done && e.sample < done + kBlock)
                testing_support::queueMidi(*plugin, e.status, e.note, e.velocity, e.sample - done);
        plugin->processReplacing(nullptr, outputs, kBlock);
        for (int k = 0; k < kBlock; ++k)
        {
            out.push_back(left[k]);
            out.push_back(right[k]);
        }
    }
    return out;
}

// The init program with all six oscillators on (one of them noise, which draws from the generator
// the pitch drift draws from), shaping on, sixteen voices.
void initAllOscillators(SynthPlugin& plugin)
{
    plugin.setParameter(kInitCommand, kCommandTrigger);
    constexpr int kWaves[kOscCount] = {1, 0, 7, 3, 20, 40}; // saw, sine, noise, triangle, spectra
    for (int n = 0; n < kOscCount; ++n)
    {
        plugin.setParameter(kOscStatusBase + n, 1.0f);
        plugin.setParameter(kOscWaveBase + n, choice(kWaves[n], 199.99f));
        plugin.setParameter(kOscTuningBase + n, 0.5f + 0.01f * static_cast<float>(n));
        plugin.setParameter(kOscShapingBase + n, 0.2f + 0.1f * static_cast<float>(n));
    }
    plugin.setParameter(kOversamplingParam, 0.5f);
    plugin.setParameter(kPlayModeParam, choice(0, 4.01f));
    plugin.setParameter(kVoicesParam, 1.0f);
}

// A matrix of twenty slots drawn from seed, over the sources that move per voice (M-Envs, Free
// LFOs, Step Seqs, velocity, note) and destinations that the update and the tick read (speeds,
// pans, volumes, shaping, feedback, symmetry, filter terms); the M-Envs, LFOs and Step Seqs get
// drawn settings too, and the pitch drift is deep and fast, so that it wraps and draws.
void randomModulation(SynthPlugin& plugin, unsigned seed)
{
    initAllOscillators(plugin);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int sources[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18};
    const int destinations[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14, 15, 16, 17, 18, 19, 20, 22,
                                26, 27, 33, 37, 61, 62, 63, 64, 65, 66, 69, 71, 72, 77, 78, 81, 85, 89, 90};
    for (int i = 0; i < kMatrixSlots; ++i)
    {
        plugin.setParameter(kMatrixDestinationBase + i,
                            choice(destinations[rng() % std::size(destinations)], 200.0f));
        plugin.setParameter(kMatrixSourceBase + i, choice(sources[rng() % std::size(sources)], 200.0f));
        plugin.setParameter(kMatrixAmountBase + i, unit(rng));
    }
    for (int p = kLfoSpeedBase; p < kLfoSpeedBase + 2 * kLfoCount; ++p) // speeds and amounts
        plugin.setParameter(p, unit(rng));
    for (int p = kMenvLoopFirst; p < kMultiEnvCurveBase + kMenvCount * kMultiEnvPointCount; ++p)
        plugin.setParameter(p, unit(rng));
    for (int p = kStepStartBase; p < kStepSmoothBase + kStepModCount; ++p)
        plugin.setParameter(p, unit(rng));
    for (int p = kStepValueBase; p < kStepValueBase + kStepModCount * kStepModStepCount; ++p)
        plugin.setParameter(p, unit(rng));
    for (int n = 0; n < kOscCount; ++n)
        plugin.setParameter(kOscPrecisionBase + n, 0.2f * unit(rng));
    plugin.setParameter(kPrecMinSpeedParam, 0.7f + 0.3f * unit(rng));
    plugin.setParameter(kPrecMaxSpeedParam, 0.8f + 0.2f * unit(rng));
    plugin.setParameter(kDryPanParam, unit(rng));
    plugin.setParameter(kFilterPanBase, unit(rng));
    plugin.setParameter(kFilterPanBase + 1, unit(rng));
    for (int n = 0; n < kOscCount; ++n)
        plugin.setParameter(kOscDestinationBase + n, choice(n % 4, 9.99f)); // dry and both filters
    plugin.setParameter(kFilterTypeBase, choice(5, 19.99f));
    plugin.setParameter(kFilterTypeBase + 1, choice(7, 19.99f));
}

std::vector<ChordCase> chordCases()
{
    std::vector<ChordCase> cases;
    for (int p = 0; p < 32; ++p)
        cases.push_back({"factory program " + std::to_string(p), [p](SynthPlugin& s) { s.setProgram(p); }});
    cases.push_back({"init, all oscillators", [](SynthPlugin& s) { initAllOscillators(s); }});
    for (unsigned seed = 1; seed <= 24; ++seed)
        cases.push_back({"random modulation " + std::to_string(seed),
                         [seed](SynthPlugin& s) { randomModulation(s, seed); }});
    return cases;
}

class ModulationAcrossVoices : public testing::TestWithParam<dsp::LaneIsa>
{
};

TEST_P(ModulationAcrossVoices, ChordsRenderTheBitsOfOneVoiceAtATime)
{
    const dsp::LaneIsa path = GetParam();
    if (!dsp::laneIsaSupported(path))
        GTEST_SKIP() << "this processor does not run " << dsp::laneIsaName(path);
    for (const ChordCase& c : chordCases())
    {
        SCOPED_TRACE(c.name);
        testing_support::expectSameBitsAsScalar(renderOn(dsp::LaneIsa::Scalar, c), renderOn(path, c), path);
    }
}

INSTANTIATE_TEST_SUITE_P(LanePaths, ModulationAcrossVoices,
                         testing::Values(dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512),
                         testing_support::lanePathName);
} // namespace
