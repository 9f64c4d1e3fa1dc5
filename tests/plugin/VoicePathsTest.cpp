// The voices' render paths (one voice at a time, AVX2 lanes, AVX-512 lanes) give the same output
// bits: each path renders the same programs and MIDI through processReplacing, and every sample of
// both channels must match the scalar path's. A path this processor does not run is skipped.

#include "support/LanePaths.h"
#include "support/PluginSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::choice;

namespace
{
constexpr int kFrames = 3072;
constexpr int kBlock = 256;
constexpr int kReleaseAt = 2048; // the notes are let go here, so releases render too

struct PathCase
{
    std::string name;
    std::function<void(SynthPlugin&)> setUp;
    std::vector<int> notes{48, 52, 55, 59, 62, 67, 71, 74};
    int stagger = 37;   // samples between note starts; 0 plays a chord, its voices due on the same samples
    int block = kBlock; // the host's block size
    // Run before each block with the block's first frame: parameter changes the host makes
    // between blocks.
    std::function<void(SynthPlugin&, int)> beforeBlock = nullptr;
};

void setParameters(SynthPlugin& plugin, std::initializer_list<std::pair<int, float>> values)
{
    for (const auto& [index, value] : values)
        plugin.setParameter(index, value);
}

// The init program with all six oscillators on, each on its own wave, at oversampling factor f.
void initAllOscillators(SynthPlugin& plugin, float oversampling = 0.5f)
{
    plugin.setParameter(kInitCommand, kCommandTrigger);
    constexpr int kWaves[kOscCount] = {1, 0, 2, 3, 20, 40}; // saw, sine, square, triangle, spectra
    for (int n = 0; n < kOscCount; ++n)
    {
        plugin.setParameter(kOscStatusBase + n, 1.0f);
        plugin.setParameter(kOscWaveBase + n, choice(kWaves[n], 199.99f));
        plugin.setParameter(kOscTuningBase + n, 0.5f + 0.01f * static_cast<float>(n));
    }
    plugin.setParameter(kOversamplingParam, oversampling);
    plugin.setParameter(kPlayModeParam, choice(0, 4.01f));
    plugin.setParameter(kVoicesParam, 1.0f);
}

// Renders the case on path: both channels, interleaved, with the notes on c.stagger samples apart and
// off at kReleaseAt, in blocks of c.block. If levels is set, it receives the voices' envelope outputs
// as each block leaves them ([block][slot][voice]).
std::vector<float> renderOn(dsp::LaneIsa path, const PathCase& c, std::vector<float>* levels = nullptr)
{
    auto plugin = testing_support::makePlugin();
    plugin->voicePath = path;
    plugin->random.seed(0x2545F491u);
    c.setUp(*plugin);
    std::vector<float> out;
    std::vector<float> left(c.block), right(c.block);
    float* outputs[2] = {left.data(), right.data()};
    for (int done = 0; done < kFrames; done += c.block)
    {
        const int frames = std::min(c.block, kFrames - done);
        if (c.beforeBlock)
            c.beforeBlock(*plugin, done);
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            const int on = static_cast<int>(i) * c.stagger;
            if (on >= done && on < done + frames)
                testing_support::queueMidi(*plugin, 0x90, static_cast<unsigned char>(c.notes[i]),
                                           static_cast<unsigned char>(60 + 7 * i), on - done);
            const int off = kReleaseAt + static_cast<int>(i) * (c.stagger > 0 ? 1 : 0);
            if (off >= done && off < done + frames)
                testing_support::queueMidi(*plugin, 0x80, static_cast<unsigned char>(c.notes[i]), 0,
                                           off - done);
        }
        plugin->processReplacing(nullptr, outputs, frames);
        for (int k = 0; k < frames; ++k)
        {
            out.push_back(left[k]);
            out.push_back(right[k]);
        }
        if (levels)
        {
            const auto& rows = plugin->envelopes.envelopeOutput;
            levels->insert(levels->end(), &rows[0][0], &rows[0][0] + sizeof rows / sizeof(float));
        }
    }
    return out;
}

std::vector<PathCase> pathCases()
{
    std::vector<PathCase> cases;
    // Chords: every voice's control work falls on the same samples, so the lane path renders the
    // samples between them in runs; the runs must not depend on the block size either.
    for (int p = 0; p < 32; ++p)
    {
        PathCase chord{"factory program " + std::to_string(p) + " as a chord",
                       [p](SynthPlugin& s) { s.setProgram(p); }};
        chord.stagger = 0;
        chord.block = p % 3 == 0 ? 61 : kBlock;
        cases.push_back(chord);
    }
    for (int block : {1, 7, 64, 1000})
    {
        PathCase chord{"init, all oscillators, a chord of 16 in blocks of " + std::to_string(block),
                       [](SynthPlugin& s) { initAllOscillators(s); }};
        chord.notes = {36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81};
        chord.stagger = 0;
        chord.block = block;
        cases.push_back(chord);
    }
    for (float oversampling : {0.0f, 1.0f})
    {
        PathCase chord{"init, all oscillators, the Over-Filter off, a chord, oversampling " +
                           std::to_string(oversampling > 0.5f ? 4 : 1),
                       [oversampling](SynthPlugin& s)
                       {
                           initAllOscillators(s, oversampling);
                           s.setParameter(kOverFilterParam, 0.0f);
                       }};
        chord.stagger = 0;
        cases.push_back(chord);
    }
    // Plain waves on buses of their own and shared ("Dry", "FX A", "FX B", "FX A+B"; the others
    // stay silent), the sends on, in runs of a chord, with the Over-Filter on and off.
    for (int overFilter = 0; overFilter < 2; ++overFilter)
    {
        PathCase chord{
            std::string("init, all oscillators on the dry and FX buses, a chord, the Over-Filter ") +
                (overFilter ? "on" : "off"),
            [overFilter](SynthPlugin& s)
            {
                initAllOscillators(s);
                constexpr int kBuses[kOscCount] = {0, 4, 5, 6, 5, 0};
                for (int n = 0; n < kOscCount; ++n)
                    s.setParameter(kOscDestinationBase + n, choice(kBuses[n], 9.99f));
                s.setParameter(kOverFilterParam, overFilter ? 1.0f : 0.0f);
            }};
        chord.stagger = 0;
        cases.push_back(chord);
    }
    // Both slots "None", the voices panned off centre (the dry pan, both filters' pans), so that
    // every output pair differs from left to right, in parallel and in serial routing.
    for (int serial = 0; serial < 2; ++serial)
    {
        PathCase chord{std::string("init, all oscillators panned off centre, a chord, ") +
                           (serial ? "serial" : "parallel") + " routing",
                       [serial](SynthPlugin& s)
                       {
                           initAllOscillators(s);
                           constexpr int kBuses[kOscCount] = {0, 1, 4, 5, 6, 2};
                           for (int n = 0; n < kOscCount; ++n)
                               s.setParameter(kOscDestinationBase + n, choice(kBuses[n], 9.99f));
                           setParameters(s, {{kDryPanParam, 0.2f},
                                             {kFilterPanBase, 0.1f},
                                             {kFilterPanBase + 1, 0.85f},
                                             {kFxRoutingParam, serial ? 1.0f : 0.0f}});
                       }};
        chord.stagger = 0;
        cases.push_back(chord);
    }
    // A short release: the voices fall below the sounding level one after the other, within runs.
    for (int stagger : {0, 3})
    {
        PathCase release{"a short release, notes " + std::to_string(stagger) + " samples apart",
                         [](SynthPlugin& s)
                         {
                             initAllOscillators(s, 0.0f);
                             s.setParameter(kReleaseTimeBase + kEnvelopeSlotVolume, 0.02f);
                         }};
        release.stagger = stagger;
        cases.push_back(release);
    }
    for (int p = 0; p < 32; ++p)
        cases.push_back({"factory program " + std::to_string(p), [p](SynthPlugin& s) { s.setProgram(p); }});
    static constexpr float kOversampling[] = {0.0f, 0.5f, 1.0f};
    for (int f = 0; f < 3; ++f)
        cases.push_back({"init, all oscillators, oversampling " + std::to_string(1 << f),
                         [f](SynthPlugin& s) { initAllOscillators(s, kOversampling[f]); }});
    for (int a = 0; a < 33; ++a)
    {
        const int code = a < 32 ? a : 40; // and one code that runs oscillator A alone
        cases.push_back({"FM algorithm " + std::to_string(code), [code](SynthPlugin& s)
                         {
                             initAllOscillators(s);
                             setParameters(s, {{kFmAlgorithmParam, choice(code, 99.99f)},
                                               {kOscFeedbackBase + 5, 0.7f},
                                               {kOscDestinationBase + 5, choice(0, 9.99f)}});
                         }});
    }
    for (int mode = 0; mode < 3; ++mode) // "FM", "Ring", "Sync<A" on B..F, with feedback
        for (int f = 0; f < 3; ++f)
            cases.push_back({"mode " + std::to_string(mode) + ", oversampling " + std::to_string(1 << f),
                             [mode, f](SynthPlugin& s)
                             {
                                 initAllOscillators(s, kOversampling[f]);
                                 s.setParameter(kFmAlgorithmParam, choice(19, 99.99f));
                                 for (int n = 1; n < kOscCount; ++n)
                                 {
                                     s.setParameter(kOscModeBase + n, choice(mode, 2.99f));
                                     s.setParameter(kOscFeedbackBase + n, 0.3f + 0.1f * n);
                                 }
                             }});
    cases.push_back({"white and pink noise", [](SynthPlugin& s)
                     {
                         initAllOscillators(s);
                         setParameters(s, {{kOscWaveBase + 0, choice(7, 199.99f)},
                                           {kOscWaveBase + 2, choice(99, 199.99f)},
                                           {kOscWaveBase + 3, choice(7, 199.99f)},
                                           {kOscWaveBase + 5, choice(99, 199.99f)}});
                     }});
    for (int ws = 0; ws < 2; ++ws) // PD and WS with the symmetry warp on A and B, the Over-Filter on
        for (int f = 0; f < 3; ++f)
            cases.push_back(
                {std::string(ws ? "WS" : "PD") + ", symmetry, oversampling " + std::to_string(1 << f),
                 [ws, f](SynthPlugin& s)
                 {
                     initAllOscillators(s, kOversampling[f]);
                     for (int n = 0; n < kOscCount; ++n)
                     {
                         s.setParameter(kOscShapingModeBase + n, ws ? 1.0f : 0.0f);
                         s.setParameter(kOscShapingBase + n, 0.35f + 0.1f * n);
                         s.setParameter(kOscModeBase + n, choice(n % 3, 2.99f));
                         for (int j = 0; j < kShaperPointCount; ++j)
                             s.setParameter(kOscShaperBase + kShaperPointCount * n + j,
                                            0.5f + 0.5f * std::sin(0.3f * j * (n + 1)));
                     }
                     setParameters(s, {{kOscSymmetryBase, 0.2f},
                                       {kOscSymmetryBase + 1, 0.8f},
                                       {kOscPwmAmountBase, 0.5f},
                                       {kFmAlgorithmParam, choice(24, 99.99f)},
                                       {kOverFilterParam, 1.0f},
                                       {kOverFilterFreqParam, 0.6f}});
                 }});
    for (int serial = 0; serial < 2; ++serial) // both filters on, parallel and in series
        cases.push_back({std::string("both filters, ") + (serial ? "serial" : "parallel"),
                         [serial](SynthPlugin& s)
                         {
                             initAllOscillators(s);
                             for (int n = 0; n < kOscCount; ++n)
                                 s.setParameter(kOscDestinationBase + n, choice(n % 4, 9.99f));
                             setParameters(s, {{kFilterTypeBase, choice(5, 19.99f)},
                                               {kFilterTypeBase + 1, choice(7, 19.99f)},
                                               {kFilterBase + kFilterResonanceOffset, 0.6f},
                                               {kFilterBase + kFilterStride + kFilterFrequencyOffset, 0.4f},
                                               {kFilterBase + kFilterDestOffset, choice(3, 9.99f)},
                                               {kFilterModeParam, serial ? 1.0f : 0.0f}});
                         }});
    // Each filter type (and a code that holds none) as filter A of a chord, so that the filters run
    // through runs of samples, with another type as filter B, in series and in parallel in turn.
    for (int type = 0; type <= kFilterTypes; ++type)
    {
        const int typeB = (type + 7) % (kFilterTypes + 1);
        const bool serial = type % 2 == 1;
        PathCase chord{"filter types " + std::to_string(type) + " and " + std::to_string(typeB) + ", " +
                           (serial ? "serial" : "parallel") + ", a chord",
                       [type, typeB, serial](SynthPlugin& s)
                       {
                           initAllOscillators(s);
                           for (int n = 0; n < kOscCount; ++n)
                               s.setParameter(kOscDestinationBase + n, choice(1 + n % 3, 9.99f));
                           setParameters(s, {{kFilterTypeBase, choice(type, 19.99f)},
                                             {kFilterTypeBase + 1, choice(typeB, 19.99f)},
                                             {kFilterBase + kFilterResonanceOffset, 0.6f},
                                             {kFilterBase + kFilterStride + kFilterFrequencyOffset, 0.4f},
                                             {kFilterModeParam, serial ? 1.0f : 0.0f}});
                       }};
        chord.notes = {36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81};
        chord.stagger = 0;
        cases.push_back(chord);
    }
    // The sample rate changed while a chord holds with both filters steady (no envelope depth, the
    // quickest smoothing): every filter's next coefficient update recomputes for the new rate, though
    // its arguments are those of the update before.
    PathCase rate{"both filters on a chord of 16, the sample rate changed between blocks",
                  [](SynthPlugin& s)
                  {
                      initAllOscillators(s);
                      for (int n = 0; n < kOscCount; ++n)
                          s.setParameter(kOscDestinationBase + n, choice(1 + n % 3, 9.99f));
                      setParameters(s, {{kFilterTypeBase, choice(5, 19.99f)},
                                        {kFilterTypeBase + 1, choice(7, 19.99f)},
                                        {kFilterBase + kFilterResonanceOffset, 0.5f},
                                        {kFilterBase + kFilterEnvelopeOffset, 0.5f},
                                        {kFilterBase + kFilterStride + kFilterEnvelopeOffset, 0.5f},
                                        {kFilterSmoothParam, 0.0f},
                                        {kFilterModeParam, 1.0f}});
                  },
                  {36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81}};
    rate.stagger = 0;
    rate.block = 100; // the change falls between two ticks without modulation updates
    rate.beforeBlock = [](SynthPlugin& s, int done)
    {
        if (done == 1100)
            s.setSampleRate(48000.0f);
    };
    cases.push_back(rate);
    // Host automation between blocks of a chord: the Global FM amount, the volume, the play mode
    // and a step modulator change at global ticks that runs of samples would otherwise cross.
    PathCase automated{"a chord of 16 under automation between blocks of 100",
                       [](SynthPlugin& s)
                       {
                           initAllOscillators(s);
                           s.setParameter(kFmAlgorithmParam, choice(19, 99.99f));
                       },
                       {36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81}};
    automated.stagger = 0;
    automated.block = 100;
    automated.beforeBlock = [](SynthPlugin& s, int done)
    {
        const int step = done / 100;
        s.setParameter(kGlobalFmParam, 0.1f * static_cast<float>(step % 5));
        s.setParameter(kVolumeParam, step % 2 ? 0.3f : 0.9f);
        s.setParameter(kPlayModeParam, choice(step % 7 == 3 ? 3 : 0, 4.01f));
    };
    cases.push_back(automated);
    // The output stage after runs of voices: both slots "None" at dry gains below 1, sends on both
    // slots, in either routing, loud enough that the clipper works in all its ranges; the same with
    // the equaliser on; and a delay in FX A.
    enum OutputStage
    {
        kNoneParallel,
        kNoneSerial,
        kNoneEqualizer,
        kDelayInA
    };
    constexpr const char* kStageNames[] = {"both slots None, parallel", "both slots None, serial",
                                           "both slots None, the equaliser on", "a delay in FX A"};
    for (int stage : {kNoneParallel, kNoneSerial, kNoneEqualizer, kDelayInA})
    {
        PathCase loud{std::string("a loud chord of 16, ") + kStageNames[stage], [stage](SynthPlugin& s)
                      {
                          initAllOscillators(s);
                          constexpr int kDestinations[kOscCount] = {0, 4, 5,
                                                                    6, 4, 0}; // Dry, FX A, FX B, FX A+B
                          for (int n = 0; n < kOscCount; ++n)
                              setParameters(s, {{kOscDestinationBase + n, choice(kDestinations[n], 9.99f)},
                                                {kOscVolumeBase + n, 1.0f},
                                                {kOscWaveBase + n, choice(1, 199.99f)},
                                                {kOscTuningBase + n, 0.5f}});
                          setParameters(s, {{kFxSlotBase + kFxMixOffset, 1.0f},
                                            {kFxSlotBase + kFxSlotStride + kFxMixOffset, 0.9f},
                                            {kGlobalFxMixBase, 0.3f},
                                            {kGlobalFxMixBase + 1, 0.2f},
                                            {kVolumeParam, 1.0f},
                                            {kFxRoutingParam, stage == kNoneSerial ? 1.0f : 0.0f},
                                            {kEqualizerParam, stage == kNoneEqualizer ? 1.0f : 0.0f},
                                            {kLowVolParam, 0.8f},
                                            {kFxTypeParamA, choice(stage == kDelayInA ? 1 : 0, 19.99f)}});
                      }};
        loud.notes = {36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81};
        loud.stagger = 0;
        loud.block = stage == kNoneSerial ? 100 : kBlock;
        cases.push_back(loud);
    }
    return cases;
}

class VoicePaths : public testing::TestWithParam<dsp::LaneIsa>
{
};

TEST_P(VoicePaths, RenderTheSameBitsAsOneVoiceAtATime)
{
    const dsp::LaneIsa path = GetParam();
    if (!dsp::laneIsaSupported(path))
        GTEST_SKIP() << "this processor does not run " << dsp::laneIsaName(path);
    for (const PathCase& c : pathCases())
    {
        SCOPED_TRACE(c.name);
        testing_support::expectSameBitsAsScalar(renderOn(dsp::LaneIsa::Scalar, c), renderOn(path, c), path);
    }
}

// Voices that fall below the sounding level during a release are no longer worked: on every path
// their envelope outputs stay as they fell, whatever the voices still sounding beside them do
// (chords of 8 and of 16, some voices let go long before the others).
TEST_P(VoicePaths, LeaveTheEnvelopeOutputsOfOneVoiceAtATime)
{
    const dsp::LaneIsa path = GetParam();
    if (!dsp::laneIsaSupported(path))
        GTEST_SKIP() << "this processor does not run " << dsp::laneIsaName(path);
    for (int voices : {8, 16})
        for (int stagger : {0, 3})
        {
            PathCase release{std::to_string(voices) + " notes " + std::to_string(stagger) + " samples apart",
                             [](SynthPlugin& s)
                             {
                                 initAllOscillators(s, 0.0f);
                                 s.setParameter(kReleaseTimeBase + kEnvelopeSlotVolume, 0.25f);
                             }};
            release.notes.clear();
            for (int i = 0; i < voices; ++i)
                release.notes.push_back(36 + 3 * i);
            release.stagger = stagger;
            // The first half let go early (one block in), the rest at kReleaseAt.
            release.beforeBlock = [voices](SynthPlugin& s, int done)
            {
                if (done == kBlock)
                    for (int i = 0; i < voices / 2; ++i)
                        testing_support::queueMidi(s, 0x80, static_cast<unsigned char>(36 + 3 * i), 0, 0);
            };
            SCOPED_TRACE(release.name);
            std::vector<float> want, got;
            testing_support::expectSameBitsAsScalar(renderOn(dsp::LaneIsa::Scalar, release, &want),
                                                    renderOn(path, release, &got), path);
            ASSERT_EQ(want.size(), got.size());
            EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(LanePaths, VoicePaths, testing::Values(dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512),
                         testing_support::lanePathName);

TEST(VoicePaths, TheDefaultPathIsOneTheProcessorRuns)
{
    EXPECT_TRUE(dsp::laneIsaSupported(dsp::defaultLaneIsa()));
    EXPECT_TRUE(dsp::laneIsaSupported(dsp::widestLaneIsa()));
    EXPECT_EQ(dsp::supportedLaneIsaAtMost(dsp::LaneIsa::Scalar), dsp::LaneIsa::Scalar);
    EXPECT_TRUE(dsp::laneIsaSupported(dsp::supportedLaneIsaAtMost(dsp::LaneIsa::Avx512)));
}
} // namespace
