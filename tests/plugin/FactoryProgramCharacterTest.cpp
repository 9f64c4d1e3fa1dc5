// The factory programs do what their names promise, heard through the loaded Mirn.so as a host plays
// them: the FM programs make sidebands that vanish with "Global FM" at 0 and are bright at the
// attack, the bell's partials are inharmonic and the keys' and the bass's harmonic; "Sync Lead"
// syncs oscillator B to A and sweeps the sync timbre; "Arp Sequence" plays a held chord as a
// sequence of single notes; "Glide Lead" glides; the filter programs move their brightness over the
// note.

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace testing_support;

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kNote = 60;

int programNamed(vsthost::PluginHost& host, const std::string& name)
{
    for (int program = 0; program < 32; ++program)
        if (host.getString(effGetProgramNameIndexed, program) == name)
            return program;
    return -1;
}

struct Take
{
    std::vector<int> notes = {kNote};
    double seconds = 1.0;
    std::vector<std::pair<int, float>> changes; // parameter values set over the program's
    bool transportPlaying = false;
};

struct Played
{
    std::unique_ptr<vsthost::PluginHost> host; // the instance, for reading its parameters
    std::vector<float> out;                    // the left channel from the note on
};

// The factory program called name, played from a fresh instance as a host does: a quarter second
// of silence, then the notes at velocity 100, held for the whole take.
Played play(const std::string& name, const Take& take)
{
    Played played{loadPlugin(), {}};
    vsthost::PluginHost& host = *played.host;
    host.playing = take.transportPlaying;
    host.start(kRate, SynthRig::kBlock);
    const int program = programNamed(host, name);
    EXPECT_GE(program, 0) << name;
    host.dispatch(effSetProgram, 0, program);
    for (const auto& [index, value] : take.changes)
        host.setParameter(index, value);
    std::vector<float> left, right;
    for (int done = 0; done < static_cast<int>(0.25 * kRate); done += SynthRig::kBlock)
        host.process(left, right, SynthRig::kBlock);
    std::vector<VstMidiEvent> on;
    for (int note : take.notes)
        on.push_back(vsthost::PluginHost::midiEvent(0, 0x90, static_cast<unsigned char>(note), 100));
    host.sendMidi(on);
    for (int done = 0; done < static_cast<int>(take.seconds * kRate); done += SynthRig::kBlock)
    {
        host.process(left, right, SynthRig::kBlock);
        played.out.insert(played.out.end(), left.begin(), left.end());
    }
    return played;
}

// More of the same take: a note off and a note on at the start of the next block, then seconds of
// output.
std::vector<float> playOn(vsthost::PluginHost& host, int offNote, int onNote, double seconds)
{
    host.sendMidi({vsthost::PluginHost::midiEvent(0, 0x80, static_cast<unsigned char>(offNote), 0),
                   vsthost::PluginHost::midiEvent(0, 0x90, static_cast<unsigned char>(onNote), 100)});
    std::vector<float> left, right, out;
    for (int done = 0; done < static_cast<int>(seconds * kRate); done += SynthRig::kBlock)
    {
        host.process(left, right, SynthRig::kBlock);
        out.insert(out.end(), left.begin(), left.end());
    }
    return out;
}

// The Hann-windowed power spectrum of x[from, from + n), n a power of two.
std::vector<double> powerAt(const std::vector<float>& x, size_t from, size_t n)
{
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i)
        a[i] = from + i < x.size() ? static_cast<double>(x[from + i]) * hann(i, n) : 0.0;
    fft(a);
    std::vector<double> power(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        power[k] = std::norm(a[k]);
    return power;
}

double binHz(size_t k, size_t n)
{
    return static_cast<double>(k) * kRate / static_cast<double>(n);
}

double centroidHz(const std::vector<double>& power, size_t n)
{
    double weighted = 0, sum = 0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        weighted += power[k] * binHz(k, n);
        sum += power[k];
    }
    return weighted / (sum + 1e-300);
}

// The share of the power (in dB) farther than tolerance x f0 from every multiple of f0.
double offHarmonicDb(const std::vector<double>& power, size_t n, double f0, double tolerance = 0.1)
{
    double off = 0, sum = 0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double h = binHz(k, n) / f0;
        sum += power[k];
        if (std::fabs(h - std::round(h)) > tolerance)
            off += power[k];
    }
    return 10.0 * std::log10(off / (sum + 1e-300) + 1e-300);
}

// The share of with's power (in dB) in the bins where without has nothing: more than 50 dB below
// without's strongest bin.
double newEnergyDb(const std::vector<double>& with, const std::vector<double>& without)
{
    const double floor = *std::max_element(without.begin(), without.end()) * 1e-5;
    double added = 0, sum = 0;
    for (size_t k = 1; k < with.size(); ++k)
    {
        sum += with[k];
        if (without[k] < floor)
            added += with[k];
    }
    return 10.0 * std::log10(added / (sum + 1e-300) + 1e-300);
}

// The number of partials within 30 dB of the strongest bin (above the Hann window's side lobes, at
// -31.5 dB): runs of such bins, runs closer than 8 bins counting as one.
int partialCount(const std::vector<double>& power)
{
    const double floor = *std::max_element(power.begin(), power.end()) * 1e-3;
    int count = 0;
    size_t last = 0;
    for (size_t k = 1; k < power.size(); ++k)
        if (power[k] >= floor)
        {
            if (count == 0 || k > last + 8)
                ++count;
            last = k;
        }
    return count;
}

// The factory programs play at concert pitch (note 69 at 440 Hz), an octave above the instrument's
// reference tone.
double concertPitchHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

const double kF0 = concertPitchHz(kNote);

struct FmProgram
{
    const char* name;
    bool harmonic; // ratios that keep the partials on the note's harmonics
};
const FmProgram kFmPrograms[] = {
    {"FM Slap Bass", true}, {"Electric Piano", true}, {"FM Keys", true}, {"Tubular Bell", false}};
} // namespace

// Each FM program runs an algorithm with modulators, and its note has sidebands: partials beyond
// its carriers' sines, and a good part of its power where the same note with "Global FM" at 0
// (every FM input out of the phase) has none; without FM only the carriers' one or two sines remain.
// The modulators' envelopes fall, so the attack is brighter than the note half a second on. The
// bell's ratios put much of its power off the note's harmonics; the others' stay on them.
TEST(FactoryProgramCharacter, FmProgramsMakeSidebandsThatVanishWithoutGlobalFm)
{
    constexpr size_t n = 16384; // 2.7 Hz bins
    for (const FmProgram& program : kFmPrograms)
    {
        const Played played = play(program.name, {});
        const std::vector<float>& fm = played.out;
        const int algorithm =
            static_cast<int>(played.host->getParameter(kFmAlgorithmParam) * kFmAlgorithmFactor);
        EXPECT_GT(algorithm, 0) << program.name << ": \"#1 ABCDEF\" modulates nothing";
        EXPECT_LT(algorithm, 32) << program.name;
        Take withoutFmTake;
        withoutFmTake.changes = {{kGlobalFmParam, 0.0f}};
        const std::vector<float> plain = play(program.name, withoutFmTake).out;

        const std::vector<double> withFm = powerAt(fm, 0, n), withoutFm = powerAt(plain, 0, n);
        const double sidebandsDb = newEnergyDb(withFm, withoutFm);
        const int partialsWithFm = partialCount(withFm), partialsWithoutFm = partialCount(withoutFm);
        const double attackHz = centroidHz(powerAt(fm, 0, 2048), 2048);
        const double laterHz = centroidHz(powerAt(fm, static_cast<size_t>(0.5 * kRate), 4096), 4096);
        const double offDb = offHarmonicDb(withFm, n, kF0);
        std::printf("  %-14s algorithm #%d: %2d partials (%d without FM), sideband power %6.1f dB of the "
                    "note, centroid %5.0f Hz at the attack, %5.0f Hz at 0.5 s, off the harmonics %6.1f dB\n",
                    program.name, algorithm + 1, partialsWithFm, partialsWithoutFm, sidebandsDb, attackHz,
                    laterHz, offDb);
        EXPECT_GT(partialsWithFm, partialsWithoutFm) << program.name;
        EXPECT_LE(partialsWithoutFm, 2) << program.name << ": without FM only the carriers' sines";
        EXPECT_GT(sidebandsDb, -20.0) << program.name;
        EXPECT_GT(attackHz, 1.2 * laterHz) << program.name;
        if (program.harmonic)
            EXPECT_LT(offDb, -30.0) << program.name;
        else
            EXPECT_GT(offDb, -6.0) << program.name;
    }
}

// The electric piano's tine: C at 14 times the note puts partials around the 13th and 15th
// harmonic that ring at the attack and are gone a quarter second later.
TEST(FactoryProgramCharacter, ElectricPianoHasATineAttackThatSoftens)
{
    const std::vector<float> out = play("Electric Piano", {}).out;
    const size_t window = 1024;
    const auto tineDb = [&](double seconds)
    {
        const size_t from = static_cast<size_t>(seconds * kRate);
        const double tine = std::hypot(toneAmplitude(out, from, window, 13 * kF0, kRate),
                                       toneAmplitude(out, from, window, 15 * kF0, kRate));
        return amplitudeDb(tine) - amplitudeDb(toneAmplitude(out, from, 4 * window, kF0, kRate));
    };
    const double early = tineDb(0.0), later = tineDb(0.25);
    std::printf("  tine partials against the fundamental: %6.1f dB at the attack, %6.1f dB at 0.25 s\n",
                early, later);
    EXPECT_GT(early, -20.0);
    EXPECT_LT(later, early - 30.0);
}

// "Sync Lead": oscillator B is in the "Sync<A" mode, so the note's power stays on the harmonics of
// A's pitch although B's own pitch is elsewhere and moving; its LFO-swept pitch moves the sync
// peak, so the spectrum's centroid travels over the note. With B switched to "FM" (free running)
// the same sweep puts B's power off A's harmonics.
TEST(FactoryProgramCharacter, SyncLeadSyncsOscillatorBAndSweepsItsTimbre)
{
    Take take;
    take.seconds = 2.5;
    const Played played = play("Sync Lead", take);
    const std::vector<float>& synced = played.out;
    EXPECT_EQ(static_cast<int>(played.host->getParameter(kOscModeBase + 1) * kThreeChoiceFactor), kModeSync);
    Take freeRunning = take;
    freeRunning.changes = {{kOscModeBase + 1, choice(kModeFm, kThreeChoiceFactor)}};
    const std::vector<float> unsynced = play("Sync Lead", freeRunning).out;

    constexpr size_t n = 8192; // 5.4 Hz bins: the window's main lobe stays within 0.12 x f0
    double lowest = 1e9, highest = 0, syncedOff = 0, unsyncedOff = 0;
    int windows = 0;
    for (size_t from = static_cast<size_t>(0.1 * kRate); from + n <= synced.size(); from += n)
    {
        const std::vector<double> power = powerAt(synced, from, n);
        const double centroid = centroidHz(power, n);
        lowest = std::min(lowest, centroid);
        highest = std::max(highest, centroid);
        syncedOff += std::pow(10.0, offHarmonicDb(power, n, kF0, 0.12) / 10.0);
        unsyncedOff += std::pow(10.0, offHarmonicDb(powerAt(unsynced, from, n), n, kF0, 0.12) / 10.0);
        ++windows;
    }
    const double syncedOffDb = 10.0 * std::log10(syncedOff / windows);
    const double unsyncedOffDb = 10.0 * std::log10(unsyncedOff / windows);
    std::printf("  centroid %5.0f .. %5.0f Hz over 2.5 s; power off A's harmonics %6.1f dB synced, %6.1f dB "
                "free\n",
                lowest, highest, syncedOffDb, unsyncedOffDb);
    EXPECT_GT(highest, 1.6 * lowest);
    EXPECT_LT(syncedOffDb, -20.0);
    EXPECT_GT(unsyncedOffDb, syncedOffDb + 10.0);
}

// "Arp Sequence" is an Arpeggiator program: a held three-note chord comes out as single notes one
// after another, up through two octaves, with the host's transport running (the arpeggiator then
// starts on the host's sixteenth grid) and with it stopped. Each sixteenth (0.125 s at the host's
// 120 BPM) is read as the chord note whose odd harmonics (the square wave's) are strongest.
TEST(FactoryProgramCharacter, ArpSequencePlaysAHeldChordAsASequence)
{
    const std::vector<int> chord = {48, 52, 55};
    std::set<int> expected;
    for (int note : chord)
        for (int octave : {0, 12})
            expected.insert(note + octave);
    for (bool playing : {true, false})
    {
        Take take;
        take.notes = chord;
        take.seconds = 2.0;
        take.transportPlaying = playing;
        const Played played = play("Arp Sequence", take);
        const std::vector<float>& out = played.out;
        EXPECT_EQ(played.host->parameterDisplay(kPlayModeParam), "Arpeggiator");
        std::map<int, int> heard;
        std::string sequence;
        const size_t window = 2048, step = static_cast<size_t>(0.125 * kRate);
        for (size_t from = static_cast<size_t>(0.02 * kRate); from + window <= out.size(); from += step)
        {
            if (rmsDb(out, from, window) < -70.0)
                continue;
            int best = -1;
            double bestScore = 0;
            for (int note = 36; note <= 84; ++note)
            {
                double score = 0;
                for (int h = 1; h <= 7; h += 2)
                    score += toneAmplitude(out, from, window, h * concertPitchHz(note), kRate) / h;
                if (score > bestScore)
                {
                    bestScore = score;
                    best = note;
                }
            }
            ++heard[best];
            sequence += ' ';
            sequence += std::to_string(best);
        }
        std::printf("  transport %s: sixteenths heard as notes%s\n", playing ? "playing" : "stopped",
                    sequence.c_str());
        EXPECT_GE(heard.size(), 5u) << "transport " << (playing ? "playing" : "stopped");
        for (const auto& [note, count] : heard)
            EXPECT_TRUE(expected.count(note)) << "note " << note << " is not in the arpeggio";
    }
}

// "Glide Lead" glides: 60 ms after the next note starts an octave higher, the spectrum's strongest
// partial stands between where it stood on the first note and where it ends on the second.
TEST(FactoryProgramCharacter, GlideLeadGlidesFromNoteToNote)
{
    Take take;
    take.notes = {48};
    take.seconds = 0.4;
    const Played played = play("Glide Lead", take);
    const std::vector<float> next = playOn(*played.host, 48, 60, 0.5);
    constexpr size_t n = 1024; // 43 Hz bins
    const auto strongestHz = [&](const std::vector<float>& x, double seconds)
    {
        const std::vector<double> power = powerAt(x, static_cast<size_t>(seconds * kRate), n);
        size_t strongest = 1;
        for (size_t k = 2; k < power.size(); ++k)
            if (power[k] > power[strongest])
                strongest = k;
        return binHz(strongest, n);
    };
    const double first = strongestHz(played.out, 0.3), during = strongestHz(next, 0.06),
                 last = strongestHz(next, 0.4);
    std::printf("  strongest partial %5.0f Hz on note 48, %5.0f Hz 60 ms into note 60, %5.0f Hz at its end\n",
                first, during, last);
    EXPECT_NEAR(last, 2.0 * first, 0.05 * first);
    EXPECT_GT(during, 1.15 * first);
    EXPECT_LT(during, 0.9 * last);
}

// The filter programs send their oscillators through filter A, whose envelope moves the cutoff:
// the share of the power above the fourth harmonic changes by at least 10 dB over the note (and
// by nothing with the oscillator routed past the filter, as a check of the measurement).
TEST(FactoryProgramCharacter, FilterProgramsMoveTheirBrightness)
{
    const char* const names[] = {"Acid Bass", "Reso Bass", "Sweep Pad", "Noise Sweep"};
    constexpr size_t n = 2048;
    for (const char* name : names)
    {
        const auto travel = [&](const std::vector<float>& out)
        {
            double lowest = 1e9, highest = -1e9;
            for (size_t from = 0; from + n <= out.size(); from += n)
            {
                if (rmsDb(out, from, n) < -80.0)
                    continue;
                const std::vector<double> power = powerAt(out, from, n);
                double high = 0, sum = 0;
                for (size_t k = 1; k < power.size(); ++k)
                {
                    sum += power[k];
                    if (binHz(k, n) > 4.5 * kF0)
                        high += power[k];
                }
                const double db = 10.0 * std::log10(high / (sum + 1e-300) + 1e-300);
                lowest = std::min(lowest, db);
                highest = std::max(highest, db);
            }
            return highest - lowest;
        };
        Take take;
        take.seconds = 3.0;
        Take bypassed = take;
        for (int osc = 0; osc < 2; ++osc)
            bypassed.changes.push_back(
                {kOscDestinationBase + osc, choice(4, kOscDestinationFactor)}); // "FX A"
        const double filtered = travel(play(name, take).out);
        const double unfiltered = travel(play(name, bypassed).out);
        std::printf("  %-12s power above the 4th harmonic moves by %5.1f dB (%5.1f dB past the filter)\n",
                    name, filtered, unfiltered);
        EXPECT_GT(filtered, 10.0) << name;
        EXPECT_GT(filtered, unfiltered + 6.0) << name;
    }
}
