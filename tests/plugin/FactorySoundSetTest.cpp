// The factory sound set as a whole, measured through the loaded Mirn.so as a host plays it, one row
// of a table per program:
// - pitch: note 69 held 2 s sounds at 440 Hz (or the octave below, or two, that the program's name
//   declares), within 1 cent, and the octave is the right one (a line there carrying a fair share
//   of the note, nothing within 20 dB of it an octave or two lower). The pitch is the centre of the
//   line near the expected frequency, and it is the voices': it is measured with both effect slots
//   at "None", since a chorus's moving delay or an echo's comb weights the lines of a detuned stack
//   unevenly and moves their centre by a few cents without setting the pitch;
// - the chord 60-64-67-72 at velocity 100, held 2 s then released for 4 s: its loudest 400 ms window
//   at -18 +- 3 dBFS RMS (both channels), peak at or below 0.89; side over mid RMS at least 0.15
//   for the stereo kinds (pads, strings, keys, bells) and at most 0.1 for the basses; the mono sum
//   (L + R) / 2 at most 3 dB below the stereo RMS; 10 s after the release nothing above -90 dBFS;
// - its effects heard: the chord with both effect slots set to "None" differs from the program's
//   own by 1 dB or more in level, in spectrum (an octave band of either channel) or in tail;
// - velocity: the chord at velocity 40 and at 127 differs by 3 dB or more in level or in brightness
//   (the spectral centroid, 20 log10 of the ratio).
// Across the set: all 16 effect types are used, and at least 16 programs are stereo.
//
// The arpeggiator and sequencer programs play steps at the host's tempo (120 BPM, transport
// playing), so their held note 69 is a train of step notes. Their pitch is the same centre over the
// whole held note; the steps' gating spreads the line into sidebands at the pattern's repeat rate,
// the nearest of which fall within the centre's span and weigh unevenly, so those rows are held to
// 3 cents instead of 1. The octave check is the same.
//
// MIRN_PRINT_SOUND_SET=1 prints one row per program ("sound-set |" lines): the oscillators and the
// algorithm, the filters, the effects and the figures.

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kBlock = SynthRig::kBlock;
constexpr double kHold = 2.0;          // seconds a note or the chord is held
constexpr double kRelease = 4.0;       // seconds of the chord's release that the level figures see
constexpr double kTailAfter = 10.0;    // seconds after the release at which the tail must be gone
constexpr double kTailWindow = 0.5;    // seconds of that tail window
constexpr double kTailLimitDb = -90.0; // peak limit of the tail window
constexpr double kTargetDb = -18.0;    // the chord's loudest 400 ms window, RMS of both channels
constexpr double kLevelToleranceDb = 3.0;
constexpr double kPeakLimit = 0.89;   // -1 dBFS
constexpr double kStereoRatio = 0.15; // side over mid RMS of a stereo program
constexpr double kCentredRatio = 0.1; // side over mid RMS a centred program stays below
constexpr double kMonoLossDb = 3.0;
constexpr double kEffectsHeardDb = 1.0;
constexpr double kVelocityDb = 3.0;
const std::vector<int> kChord = {60, 64, 67, 72};

enum class Image
{
    stereo,  // side / mid at least kStereoRatio
    centred, // side / mid below kCentredRatio
    free     // either
};

enum class Timing
{
    free,   // plays on its own
    stepped // arpeggiator or sequencer: the host's transport plays
};

struct Row
{
    const char* name;
    int octave; // of note 69: 0 (440 Hz), -1 or -2
    Image image;
    Timing timing = Timing::free;
};

// The factory set, slot by slot.
const Row kRows[32] = {
    {"Mirn Saw Lead", 0, Image::free},
    {"Deep Sub Bass", -1, Image::centred},
    {"Acid Bass", 0, Image::centred},
    {"Reso Bass", 0, Image::centred},
    {"FM Slap Bass", 0, Image::centred},
    {"Square Lead", 0, Image::free},
    {"Sync Lead", 0, Image::free},
    {"Glide Lead", 0, Image::free},
    {"Warm Pad", 0, Image::stereo},
    {"Glass Pad", 0, Image::stereo},
    {"Choir Pad", 0, Image::stereo},
    {"Sweep Pad", 0, Image::stereo},
    {"Spectral Pad", 0, Image::stereo},
    {"Electric Piano", 0, Image::stereo},
    {"Organ Keys", 0, Image::stereo},
    {"Church Organ", 0, Image::stereo},
    {"Clav Keys", 0, Image::stereo},
    {"FM Keys", 0, Image::stereo},
    {"Tubular Bell", 0, Image::stereo},
    {"Glass Bell", 0, Image::stereo},
    {"Digital Bell", 0, Image::stereo},
    {"Harp Pluck", 0, Image::stereo},
    {"Synth Pluck", 0, Image::stereo},
    {"Koto Pluck", 0, Image::stereo},
    {"Step Sequence", 0, Image::stereo, Timing::stepped},
    {"Saw Strings", 0, Image::stereo},
    {"Brass Stab", 0, Image::free},
    {"Vox Formant", 0, Image::free},
    {"Noise Sweep", 0, Image::free},
    {"Space Drone", -1, Image::stereo},
    {"Arp Sequence", 0, Image::stereo, Timing::stepped},
    {"Rising FX", 0, Image::free},
};

double dbOf(double power)
{
    return 10.0 * std::log10(power + 1e-300);
}

// Both channels of a render.
struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// What one take does: the notes at a velocity from a fresh instance of the program (a quarter
// second of silence first, as a host runs a plug-in before its first note), held for hold seconds,
// then released and rendered for after more seconds. With fxOff both effect slots are set to "None"
// after the program is applied.
struct Take
{
    std::vector<int> notes;
    int velocity = 100;
    double hold = kHold;
    double after = 0;
    bool fxOff = false;
    int modWheel = 0; // controller 1 sent before the notes
};

Stereo play(int program, const Take& take)
{
    auto host = loadPlugin();
    if (!host)
        return {};
    host->playing = kRows[program].timing == Timing::stepped;
    host->tempo = 120;
    host->start(kRate, kBlock);
    host->dispatch(effSetProgram, 0, program);
    if (take.fxOff)
    {
        host->setParameter(kFxTypeParamA, 0.0f);
        host->setParameter(kFxTypeParamA + 1, 0.0f);
    }
    std::vector<float> left, right;
    for (int done = 0; done < static_cast<int>(0.25 * kRate); done += kBlock)
        host->process(left, right, kBlock);

    if (take.modWheel > 0)
    {
        host->sendMidi(
            {vsthost::PluginHost::midiEvent(0, 0xB0, 1, static_cast<unsigned char>(take.modWheel))});
        for (int done = 0; done < static_cast<int>(0.1 * kRate); done += kBlock)
            host->process(left, right, kBlock);
    }
    const int holdFrames = static_cast<int>(take.hold * kRate);
    const int totalFrames = holdFrames + static_cast<int>(take.after * kRate);
    Stereo out;
    out.left.reserve(totalFrames + kBlock);
    out.right.reserve(totalFrames + kBlock);
    playHeldNotes(*host, take.notes, take.velocity, holdFrames, totalFrames, kBlock,
                  [&](const std::vector<float>& blockLeft, const std::vector<float>& blockRight)
                  {
                      out.left.insert(out.left.end(), blockLeft.begin(), blockLeft.end());
                      out.right.insert(out.right.end(), blockRight.begin(), blockRight.end());
                  });
    out.left.resize(totalFrames);
    out.right.resize(totalFrames);
    return out;
}

size_t frames(double seconds)
{
    return static_cast<size_t>(seconds * kRate);
}

// RMS (dB) of the loudest window of both channels in [from, to).
double loudestWindowDb(const Stereo& s, size_t from, size_t to, double windowSeconds)
{
    const size_t window = frames(windowSeconds);
    double sum = 0, loudest = 0;
    for (size_t i = from; i < to; ++i)
    {
        sum +=
            0.5 * (static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i]);
        if (i >= from + window)
        {
            const size_t j = i - window;
            sum -= 0.5 * (static_cast<double>(s.left[j]) * s.left[j] +
                          static_cast<double>(s.right[j]) * s.right[j]);
        }
        loudest = std::max(loudest, sum);
    }
    return dbOf(loudest / static_cast<double>(window));
}

double peakOf(const Stereo& s, size_t from, size_t to)
{
    double peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(
            {peak, std::fabs(static_cast<double>(s.left[i])), std::fabs(static_cast<double>(s.right[i]))});
    return peak;
}

struct Spread
{
    double stereoDb = -300; // RMS of both channels
    double monoDb = -300;   // RMS of (L + R) / 2
    double sideOverMid = 0; // RMS of (L - R) / 2 over RMS of (L + R) / 2
};

Spread imageOf(const Stereo& s, size_t from, size_t to)
{
    double both = 0, mid = 0, side = 0;
    for (size_t i = from; i < to; ++i)
    {
        const double l = s.left[i], r = s.right[i];
        both += 0.5 * (l * l + r * r);
        mid += 0.25 * (l + r) * (l + r);
        side += 0.25 * (l - r) * (l - r);
    }
    const double n = static_cast<double>(std::max<size_t>(to - from, 1));
    Spread image;
    image.stereoDb = dbOf(both / n);
    image.monoDb = dbOf(mid / n);
    image.sideOverMid = mid > 0 ? std::sqrt(side / mid) : 0.0;
    return image;
}

// Octave bands from 62.5 Hz to 16 kHz of one channel over [from, from + 2^k), dB of mean power.
std::vector<double> octaveBandsDb(const std::vector<float>& x, size_t from)
{
    constexpr size_t n = 8192;
    const std::vector<double> power = averagedPower(x, from, n);
    std::vector<double> bands;
    for (double low = 62.5; low < 16000.0; low *= 2.0)
    {
        const size_t a = static_cast<size_t>(low * n / kRate), b = static_cast<size_t>(2.0 * low * n / kRate);
        bands.push_back(bandDb(power, a, b));
    }
    return bands;
}

// Spectral centroid (Hz) of the mid signal over [from, from + length).
double centroidOf(const Stereo& s, size_t from, size_t length)
{
    std::vector<float> mid(length);
    for (size_t i = 0; i < length; ++i)
        mid[i] = 0.5f * (s.left[from + i] + s.right[from + i]);
    constexpr size_t n = 4096;
    const std::vector<double> power = averagedPower(mid, 0, n);
    double weighted = 0, total = 0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        weighted += power[k] * static_cast<double>(k) * kRate / n;
        total += power[k];
    }
    return total > 0 ? weighted / total : 0.0;
}

// The line near hz in the mid signal over [from, from + length): its centre (the power-weighted
// mean frequency of the Hann-windowed transform within +-1 % of hz, stepped by 0.05 Hz, so that a
// line and the window's leakage around it average to the line's frequency) and its amplitude (the
// largest magnitude there: a sine of amplitude a gives a). The span holds a detuned stack of up to
// about 15 cents either way; the sidebands that a tremolo, a step modulator on a resonant filter or
// the steps of an arpeggio put 4 Hz or more (at 440 Hz) either side, and weight unevenly, lie
// outside it.
struct Line
{
    double hz = 0;
    double amplitude = 0;
};

Line lineNear(const std::vector<float>& mid, size_t from, size_t length, double hz)
{
    const double span = 0.01 * hz, step = 0.05;
    double weighted = 0, total = 0;
    Line line;
    for (double f = hz - span; f <= hz + span; f += step)
    {
        const double p = std::norm(toneAt(mid, from, length, f, kRate));
        weighted += p * f;
        total += p;
        line.amplitude = std::max(line.amplitude, std::sqrt(p));
    }
    line.hz = total > 0 ? weighted / total : 0.0;
    return line;
}

struct Pitch
{
    double cents = 1e9;          // of the line near the expected pitch, from the expected pitch
    double shareDb = -300;       // that line's power against the whole note's
    double octaveBelowDb = -300; // the larger line an octave or two below, against that line
};

Pitch pitchOf(const Stereo& s, double expectedHz)
{
    const size_t from = frames(0.2), length = s.size() - from;
    std::vector<float> mid(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        mid[i] = 0.5f * (s.left[i] + s.right[i]);
    const Line line = lineNear(mid, from, length, expectedHz);
    Pitch pitch;
    pitch.cents = cents(line.hz, expectedHz);
    const double noteDb = rmsDb(mid, from, length);
    pitch.shareDb = amplitudeDb(line.amplitude / std::sqrt(2.0)) - noteDb;
    for (double below : {0.5, 0.25})
        pitch.octaveBelowDb =
            std::max(pitch.octaveBelowDb,
                     amplitudeDb(lineNear(mid, from, length, below * expectedHz).amplitude / line.amplitude));
    return pitch;
}

// The effect types of the program's two slots, and a short description of its voice and effects.
struct ProgramSetup
{
    int fxA = 0, fxB = 0;
    std::string voice, filters, effects;
};

ProgramSetup setupOf(int program)
{
    auto host = loadPlugin();
    ProgramSetup setup;
    if (!host)
        return setup;
    host->dispatch(effSetProgram, 0, program);
    auto get = [&](int index) { return host->getParameter(index); };
    setup.fxA = fxTypeFromValue(get(kFxTypeParamA));
    setup.fxB = fxTypeFromValue(get(kFxTypeParamA + 1));
    for (int o = 0; o < kOscCount; ++o)
        if (get(kOscStatusBase + o) >= 0.5f)
            setup.voice += static_cast<char>('A' + o);
    const int algorithm = selectorCode(get(kFmAlgorithmParam), kFmAlgorithmFactor);
    setup.voice += algorithm < kFmAlgorithmCount ? std::string(" ") + kFmAlgorithmTexts[algorithm] : "";
    for (int f = 0; f < kFilterCount; ++f)
    {
        const int type = optionIndex(get(kFilterTypeBase + f), kFilterTypeFactor, kFilterTypeCount);
        if (type != 0)
            setup.filters += (setup.filters.empty() ? "" : "+") + std::string(kFilterTypeTexts[type]);
    }
    if (!setup.filters.empty() && get(kFilterModeParam) >= 0.5f)
        setup.filters += " ser";
    if (setup.filters.empty())
        setup.filters = "-";
    setup.effects = std::string(kFxTypeTexts[setup.fxA]) + "/" + kFxTypeTexts[setup.fxB];
    if (get(kFxRoutingParam) >= 0.5f)
        setup.effects += " ser";
    if (get(kEqualizerParam) >= 0.5f)
        setup.effects += " EQ";
    return setup;
}

bool printing()
{
    const char* flag = std::getenv("MIRN_PRINT_SOUND_SET");
    return flag && *flag && std::string(flag) != "0";
}

class FactorySoundSet : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST(FactorySoundSetTable, NamesTheFactoryProgramsInOrderWithAtLeastHalfOfThemStereo)
{
    auto host = loadPlugin();
    ASSERT_TRUE(host);
    int stereo = 0;
    for (int program = 0; program < 32; ++program)
    {
        EXPECT_EQ(host->getString(effGetProgramNameIndexed, program), kRows[program].name) << program;
        stereo += kRows[program].image == Image::stereo ? 1 : 0;
    }
    // Each stereo row's own test holds it to its ratio, so the set has at least this many.
    EXPECT_GE(stereo, 16);
}

TEST(FactorySoundSetTable, UsesEverySixteenEffectTypes)
{
    std::set<int> used;
    for (int program = 0; program < 32; ++program)
    {
        const ProgramSetup setup = setupOf(program);
        used.insert(setup.fxA);
        used.insert(setup.fxB);
    }
    used.erase(0);
    std::string missing;
    for (int type = 1; type < kFxTypeCount; ++type)
        if (!used.count(type))
            missing += std::string(" \"") + kFxTypeTexts[type] + "\"";
    EXPECT_EQ(used.size(), 16u) << "unused:" << missing;
}

TEST_P(FactorySoundSet, PitchLevelStereoTailEffectsAndVelocity)
{
    const int program = GetParam();
    const Row& row = kRows[program];
    SCOPED_TRACE(row.name);
    const ProgramSetup setup = setupOf(program);

    // Pitch: note 69 held.
    const double expectedHz = 440.0 * std::pow(2.0, row.octave);
    const Stereo note = play(program, {{69}, 100, kHold, 0, true});
    ASSERT_EQ(note.size(), frames(kHold));
    const Pitch pitch = pitchOf(note, expectedHz);
    const double centsLimit = row.timing == Timing::stepped ? 3.0 : 1.0;
    EXPECT_LE(std::fabs(pitch.cents), centsLimit) << "note 69 near " << expectedHz << " Hz";
    EXPECT_GE(pitch.shareDb, -30.0) << "note 69 has no line at " << expectedHz << " Hz";
    EXPECT_LE(pitch.octaveBelowDb, -20.0) << "note 69 sounds lower than " << expectedHz << " Hz";

    // The chord, held and released, with the program's effects and with both slots at "None".
    const double after = kTailAfter + kTailWindow;
    const Stereo chord = play(program, {kChord, 100, kHold, after});
    const Stereo dry = play(program, {kChord, 100, kHold, after, true});
    ASSERT_EQ(chord.size(), frames(kHold + after));
    const size_t released = frames(kHold), shown = frames(kHold + kRelease);
    const double levelDb = loudestWindowDb(chord, 0, shown, 0.4);
    const double peak = peakOf(chord, 0, chord.size());
    const Spread image = imageOf(chord, 0, shown);
    const double monoLossDb = image.stereoDb - image.monoDb;
    const size_t tailFrom = frames(kHold + kTailAfter);
    const double tailDb = amplitudeDb(peakOf(chord, tailFrom, chord.size()));

    EXPECT_NEAR(levelDb, kTargetDb, kLevelToleranceDb) << "the chord's loudest 400 ms";
    EXPECT_LE(peak, kPeakLimit) << "the chord's peak";
    if (row.image == Image::stereo)
    {
        EXPECT_GE(image.sideOverMid, kStereoRatio) << "side over mid";
    }
    if (row.image == Image::centred)
    {
        EXPECT_LT(image.sideOverMid, kCentredRatio) << "side over mid";
    }
    EXPECT_LE(monoLossDb, kMonoLossDb) << "mono sum";
    EXPECT_LE(tailDb, kTailLimitDb) << kTailAfter << " s after the release";

    // The effects heard: level, octave bands of each channel while held, or the release's level.
    const double dryLevelDb = loudestWindowDb(dry, 0, shown, 0.4);
    double spectrumDb = 0;
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::vector<float>& own = channel ? chord.right : chord.left;
        const std::vector<float>& plain = channel ? dry.right : dry.left;
        const std::vector<double> a = octaveBandsDb(own, frames(0.1)), b = octaveBandsDb(plain, frames(0.1));
        const double top = *std::max_element(a.begin(), a.end());
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k] > top - 40.0 || b[k] > top - 40.0)
                spectrumDb = std::max(spectrumDb, std::fabs(a[k] - b[k]));
    }
    const Spread ownTail = imageOf(chord, released + frames(0.5), shown);
    const Spread dryTail = imageOf(dry, released + frames(0.5), shown);
    // Below -150 dB a release counts as silence, so two silent releases do not differ.
    const double tailChangeDb =
        std::fabs(std::max(ownTail.stereoDb, -150.0) - std::max(dryTail.stereoDb, -150.0));
    const double effectsDb = std::max({std::fabs(levelDb - dryLevelDb), spectrumDb, tailChangeDb});
    EXPECT_TRUE(setup.fxA != 0 || setup.fxB != 0) << "no effect in either slot";
    EXPECT_GE(effectsDb, kEffectsHeardDb)
        << "the effects against both slots at \"None\": level " << levelDb - dryLevelDb
        << " dB, octave bands " << spectrumDb << " dB, release " << tailChangeDb << " dB";

    // Velocity: the chord held at 40 and at 127.
    const Stereo soft = play(program, {kChord, 40, kHold, 0});
    const Stereo hard = play(program, {kChord, 127, kHold, 0});
    const size_t held = frames(kHold);
    const double velocityLevelDb = loudestWindowDb(hard, 0, held, 0.4) - loudestWindowDb(soft, 0, held, 0.4);
    const double softCentroid = centroidOf(soft, frames(0.05), held - frames(0.05));
    const double hardCentroid = centroidOf(hard, frames(0.05), held - frames(0.05));
    const double brightnessDb =
        softCentroid > 0 && hardCentroid > 0 ? 20.0 * std::log10(hardCentroid / softCentroid) : 0.0;
    EXPECT_GE(std::max(std::fabs(velocityLevelDb), std::fabs(brightnessDb)), kVelocityDb)
        << "velocity 127 against 40: level " << velocityLevelDb << " dB, centroid " << brightnessDb << " dB";

    if (!printing())
        return;
    // For the designers: what the mod wheel does to the chord (level and brightness, not checked).
    const Stereo wheel = play(program, {kChord, 100, kHold, 0, false, 127});
    const Stereo still = play(program, {kChord, 100, kHold, 0});
    const double wheelLevelDb = loudestWindowDb(wheel, 0, held, 0.4) - loudestWindowDb(still, 0, held, 0.4);
    const double wheelBrightnessDb =
        20.0 * std::log10(centroidOf(wheel, frames(0.05), held - frames(0.05)) /
                          std::max(centroidOf(still, frames(0.05), held - frames(0.05)), 1.0));
    std::printf(
        "sound-set | %2d | %-20s | %-24s | %-16s | %-28s | %6.1f dB | peak %.2f (%.2f at 127) | s/m %.2f | "
        "mono %4.1f dB | %+6.2f ct (line %5.1f, below %5.1f dB) | tail %6.1f dB | "
        "fx level %+5.1f, bands %4.1f, release %+5.1f dB | vel %+5.1f dB / %+5.1f dB | "
        "wheel %+5.1f dB / %+5.1f dB |\n",
        program, row.name, setup.voice.c_str(), setup.filters.c_str(), setup.effects.c_str(), levelDb, peak,
        peakOf(hard, 0, held), image.sideOverMid, monoLossDb, pitch.cents, pitch.shareDb, pitch.octaveBelowDb,
        tailDb, levelDb - dryLevelDb, spectrumDb,
        std::max(ownTail.stereoDb, -150.0) - std::max(dryTail.stereoDb, -150.0), velocityLevelDb,
        brightnessDb, wheelLevelDb, wheelBrightnessDb);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, FactorySoundSet, ::testing::Range(0, 32));
