// Every factory program through the loaded Mirn.so, as a host plays it: single notes over the
// keyboard and a chord, at 44.1 and 96 kHz. The output is finite and at least -50 dBFS RMS in its
// loudest 50 ms while the note sounds. Each instance runs a quarter second before its note, as a
// host runs a plug-in before the first note (the volume followers start at 0 when the instance is
// made). A note is held for a second, or for the program's volume attack and half a second more
// when the attack is longer (slow pads and risers, up to four seconds), then released.

#include "plugin/SynthRig.h"
#include "support/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
struct NoteLevel
{
    bool finite = true;
    double loudestWindowDb = -300; // RMS of the loudest 50 ms, both channels
    double firstSecondDb = -300;   // RMS of the first second from the note on
};

// The volume envelope's attack in seconds: 2^(14 xa) ms, xa = max(attack, 0.1) - 1 + 2 x
// "Global Env Attack", within 0..1.
double attackSeconds(vsthost::PluginHost& host)
{
    const double attack = host.getParameter(kAttackTimeBase + kEnvelopeSlotVolume);
    const double xa =
        std::clamp(std::max(attack, 0.1) - 1.0 + 2.0 * host.getParameter(kGlobalEnvAttackParam), 0.0, 1.0);
    return std::pow(2.0, 14.0 * xa) / 1000.0;
}

NoteLevel playProgram(int program, float rate, const std::vector<int>& notes, std::string* name = nullptr)
{
    auto host = loadPlugin();
    host->start(rate, SynthRig::kBlock);
    host->dispatch(effSetProgram, 0, program);
    if (name)
        *name = host->getString(effGetProgramName);
    const double hold = std::clamp(attackSeconds(*host) + 0.5, 1.0, 4.0);
    const int block = SynthRig::kBlock;
    std::vector<float> left, right;
    for (int done = 0; done < static_cast<int>(0.25 * rate); done += block)
        host->process(left, right, block);

    const int holdFrames = static_cast<int>(hold * rate);
    const int totalFrames = holdFrames + static_cast<int>(0.5 * rate);
    std::vector<double> power;
    power.reserve(totalFrames + block);
    NoteLevel level;
    playHeldNotes(*host, notes, 100, holdFrames, totalFrames, block,
                  [&](const std::vector<float>& left, const std::vector<float>& right)
                  {
                      for (int i = 0; i < block; ++i)
                      {
                          if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                              level.finite = false;
                          power.push_back(0.5 * (static_cast<double>(left[i]) * left[i] +
                                                 static_cast<double>(right[i]) * right[i]));
                      }
                  });
    const size_t window = static_cast<size_t>(0.05 * rate);
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < power.size(); ++i)
    {
        sum += power[i];
        if (i >= window)
            sum -= power[i - window];
        loudest = std::max(loudest, sum);
    }
    level.loudestWindowDb = 10.0 * std::log10(loudest / static_cast<double>(window) + 1e-300);
    const size_t second = static_cast<size_t>(rate);
    double first = 0;
    for (size_t i = 0; i < std::min(second, power.size()); ++i)
        first += power[i];
    level.firstSecondDb = 10.0 * std::log10(first / static_cast<double>(second) + 1e-300);
    return level;
}

const std::vector<std::vector<int>> kPlayed = {
    {24}, {36}, {48}, {60}, {72}, {84}, {96}, {108}, {48, 52, 55, 60, 64, 67}};

class FactoryProgramLevel : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(FactoryProgramLevel, NotesOverTheKeyboardAndAChordAreFiniteAndAtLeastMinus50Dbfs)
{
    const int program = GetParam();
    for (float rate : {44100.0f, 96000.0f})
    {
        std::string name;
        std::string line, firstSeconds;
        for (const std::vector<int>& notes : kPlayed)
        {
            const NoteLevel level = playProgram(program, rate, notes, &name);
            const std::string what = notes.size() > 1 ? "chord" : "note " + std::to_string(notes[0]);
            EXPECT_TRUE(level.finite) << name << " " << what << " at " << rate;
            EXPECT_GE(level.loudestWindowDb, -50.0) << name << " " << what << " at " << rate;
            char figure[16];
            std::snprintf(figure, sizeof figure, " %6.1f", level.loudestWindowDb);
            line += figure;
            std::snprintf(figure, sizeof figure, " %6.1f", level.firstSecondDb);
            firstSeconds += figure;
        }
        std::printf("  %2d %-16s %5.0f Hz  loudest 50 ms (notes 24..108, chord):%s\n", program, name.c_str(),
                    rate, line.c_str());
        std::printf("  %2d %-16s %5.0f Hz  first second RMS                    :%s\n", program, name.c_str(),
                    rate, firstSeconds.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, FactoryProgramLevel, ::testing::Range(0, 32));

// The keys, bells and plucks decay as their names say, not within a few milliseconds: 0.15 s after
// the note on, a held note 60 is within 20 dB of its loudest 20 ms.
TEST(FactoryPrograms, DecayingKeysBellsAndPlucksStillSoundAfterTheirAttack)
{
    const char* const decaying[] = {"Electric Piano", "Clav Keys",   "Digital Bell", "Harp Pluck",
                                    "Synth Pluck",    "Koto Pluck",  "FM Keys",      "Arp Sequence",
                                    "Glass Bell",     "Tubular Bell"};
    auto names = loadPlugin();
    int found = 0;
    for (int program = 0; program < 32; ++program)
    {
        const std::string name = names->getString(effGetProgramNameIndexed, program);
        if (std::find(std::begin(decaying), std::end(decaying), name) == std::end(decaying))
            continue;
        ++found;
        auto host = loadPlugin();
        host->start(44100.0f, SynthRig::kBlock);
        host->dispatch(effSetProgram, 0, program);
        std::vector<float> out, left, right;
        for (int done = 0; done < 44100 / 4; done += SynthRig::kBlock)
            host->process(left, right, SynthRig::kBlock);
        host->sendMidi({vsthost::PluginHost::midiEvent(0, 0x90, 60, 100)});
        for (int done = 0; done < 44100 * 3 / 10; done += SynthRig::kBlock)
        {
            host->process(left, right, SynthRig::kBlock);
            out.insert(out.end(), left.begin(), left.end());
        }
        const size_t window = static_cast<size_t>(0.02 * 44100);
        double loudest = -300;
        for (size_t from = 0; from + window <= out.size(); from += window / 4)
            loudest = std::max(loudest, rmsDb(out, from, window));
        const double later = rmsDb(out, static_cast<size_t>(0.15 * 44100), window);
        std::printf("  %-16s loudest 20 ms %6.1f dB, at 0.15 s %6.1f dB\n", name.c_str(), loudest, later);
        EXPECT_GT(later, loudest - 20.0) << name;
    }
    EXPECT_EQ(found, 10);
}
