/*
 * Checks the names and display texts that a loaded plug-in reports for its parameters. The host
 * tests are tables of rows: FreshHost puts the loaded values back, apply() writes the settings a
 * row depends on, and the text is then read and compared, with describe() naming the row on
 * failure. The settings go first because a text can depend on other parameters, such as an effect
 * slot's type or a sync switch. One test repeats number formatting under a locale with a decimal
 * comma. The last one calls the formatters directly on a plain float array, with buffers too short
 * for the text.
 */
#include "support/TestSupport.h"

#include "params/OptionLists.h"
#include "params/ParameterMap.h"
#include "params/ParameterText.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testing_support::choice;

namespace
{
struct Setting
{
    int index;
    float value;
};

struct TextCase
{
    std::vector<Setting> before; // other parameters, set first
    int index;
    // The display tests write this to index after the before list. The name test does not write
    // it, so a name there depends on the before list alone.
    float value;
    const char* expected;
};

// Choice i of a selector with scale factor f, as the editor writes it.
const float kFxAmpSim = choice(12, kFxTypeFactor);

// Writes in list order, so a later entry for the same index would win.
void apply(vsthost::PluginHost& host, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
        host.setParameter(s.index, s.value);
}

// A loaded plug-in that every case starts from as it was loaded: reset() writes back each of the
// 2500 values that an earlier case changed, so no case inherits the settings of another.
class FreshHost
{
  public:
    // Loads the plug-in once per test and takes the snapshot before a case has written to it. The
    // declaration order of the members puts host ahead of loaded.
    FreshHost() : host(testing_support::loadPlugin()), loaded(kNumParams)
    {
        for (int i = 0; i < kNumParams; ++i)
            loaded[static_cast<size_t>(i)] = host->getParameter(i);
    }

    vsthost::PluginHost& reset()
    {
        // Visits the whole index range, because a row may touch its own parameter and further ones
        // in its before list.
        for (int i = 0; i < kNumParams; ++i)
        {
            const float value = loaded[static_cast<size_t>(i)];
            // The comparison is exact because both sides come from getParameter(). Skipping equal
            // values limits the writes to the few indices that a case changed.
            if (host->getParameter(i) == value)
                continue;
            host->setParameter(i, value);
            // EXPECT and not ASSERT: the fatal form leaves through a plain return, which does not
            // compile in a function that returns a reference.
            EXPECT_EQ(host->getParameter(i), value) << "index " << i << " was not restored";
        }
        // The reference stays valid as long as this FreshHost lives, since host owns the object.
        return *host;
    }

  private:
    std::unique_ptr<vsthost::PluginHost> host;
    std::vector<float> loaded;
};

// Builds the failure message for a row. std::to_string prints six decimals, so the row for index
// 57 reads "index 57 = 0.000500", and a setting of 340 to 0 is added as ", p340 = 0.000000".
std::string describe(const TextCase& c)
{
    std::string text = "index " + std::to_string(c.index) + " = " + std::to_string(c.value);
    for (const Setting& s : c.before)
        text += ", p" + std::to_string(s.index) + " = " + std::to_string(s.value);
    return text;
}
} // namespace

TEST(ParameterNames, ThroughTheHost)
{
    // Names need not be unique: 30 and 1384 both read "Osc A Shaping". The indices -1 and 2500 lie
    // just outside the range and must give an empty text. The last rows pin the sync switch at
    // 623: 0.49 still names 263 a speed, 0.5 names it a period, and 264 keeps its own name.
    const TextCase cases[] = {
        {{}, 1, 0, "Volume"},
        {{}, 5, 0, "Osc A Vol"},
        {{}, 10, 0, "Osc F Vol"},
        {{}, 22, 0, "Osc F Fine Tuning"},
        {{}, 30, 0, "Osc A Shaping"},
        {{}, 1384, 0, "Osc A Shaping"},
        {{}, 31, 0, "Osc B Shaping"},
        {{}, 1385, 0, "Osc B Shaping"},
        {{}, 46, 0, "Modulation > Filter A"},
        {{}, 54, 0, "Modulation > Filter B"},
        {{}, 55, 0, "Filter B Dest"},
        {{}, 86, 0, "Global Filter Distort"},
        {{}, 60, 0, "FX A Mix"},
        {{}, 94, 0, "FX A Mix"},
        {{}, 69, 0, "FX B Mix"},
        {{}, 95, 0, "FX B Mix"},
        {{}, 99, 0, "Filter B Pan"},
        {{}, 108, 0, "Vel > Osc F Volume"},
        {{}, 120, 0, "Pre-Delay Time"},
        {{}, 129, 0, "Pre-Delay Time"},
        {{}, 259, 0, "Env Retrigger Time"},
        {{}, 619, 0, "LFO Reset Mode"},
        {{}, 399, 0, "M-Env D Key>Env"},
        {{}, 599, 0, "M-Env D Sync"},
        {{}, 638, 0, "Step C Speed"},
        {{}, 641, 0, "Step C Reset Mode"},
        {{}, 1405, 0, "Osc F Invert"},
        {{}, 1432, 0, "Voices"},
        {{}, 1808, 0, "Vel Key/Arp Mix"},
        {{}, 2495, 0, "Menu Button"},
        {{}, 0, 0, ""},
        {{}, 96, 0, ""},
        {{}, 1359, 0, ""},
        {{}, 1427, 0, ""},
        {{}, 2494, 0, ""},
        {{}, 2499, 0, ""},
        {{}, 2500, 0, ""},
        {{}, -1, 0, ""},
        // Effect parameter names follow the slot's type.
        {{{1409, 0}}, 61, 0, "FXA:"},
        {{{1409, 0}}, 67, 0, "FXA:"},
        {{{1409, 1}}, 61, 0, "FXA:Top Amount"}, // int(19.99) = 19, bounded to 16
        {{{1409, 1}}, 66, 0, "FXA:LFO Speed"},
        {{{1409, 1}}, 67, 0, "FXA:"},
        {{{1410, kFxAmpSim}}, 70, 0, "FXB:Model"},
        {{{1410, choice(13, kFxTypeFactor)}}, 76, 0, "FXB:Delay Volume"},
        {{{1409, choice(10, kFxTypeFactor)}, {1410, 0}}, 61, 0, "FXA:Comb 1 Freq"},
        {{{1409, choice(10, kFxTypeFactor)}, {1410, 0}}, 70, 0, "FXB:"},
        // LFO speed or period by the LFO's sync switch.
        {{{623, 0.49f}}, 263, 0, "LFO Speed"},
        {{{623, 0.5f}}, 263, 0, "LFO Period"},
        {{{623, 0.5f}}, 264, 0, "LFO Speed"},
    };
    FreshHost fresh;
    for (const TextCase& c : cases)
    {
        // Must come before apply(), or the restore would undo the settings of this row.
        vsthost::PluginHost& host = fresh.reset();
        apply(host, c.before);
        EXPECT_EQ(host.parameterName(c.index), c.expected) << describe(c);
    }
}

TEST(ParameterDisplay, ThroughTheHost)
{
    // Selects destination 4 for the matrix rows that set 650 and read 690. Their expected texts
    // fit 100 % * 4^(2v - 1): 25 at 0, 100 at 0.5 and 400 at 1.
    const float destTremeloSpeed = choice(4, kModCodeFactor);
    // Rows sit at range ends and on switching points. Index 40 fits 20 * 2^(10v) Hz: 0.5 gives
    // 640, and 1 gives 20480, shown as "20.5 kHz". Index 130 fits 2^(14v) ms: 0.5 gives 128, and 1
    // gives 16384, shown as "16.4 sec". Index 1 fits 40v - 40 dB, so 0.025 gives -39.0, while 0 is
    // shown as "-oo". Switches differ at exactly 0.5: 1360 is still "OFF" there and 1809 is
    // already "ON". On 364, 0.0625 still belongs to the first option and 0.0626 to the next.
    const TextCase cases[] = {
        {{}, 2500, 0, ""},
        {{}, -1, 0, ""},
        {{}, 0, 0.5f, ""},
        {{}, 47, 0.5f, ""},
        {{}, 96, 0.5f, ""},
        {{}, 1800, 0.5f, ""},
        {{}, 1390, 0.5f, " "},
        // Levels
        {{}, 1, 0, "-oo"},
        {{}, 1, 0.025f, "-39.0 dB"},
        {{}, 1, 1, "+0.0 dB"},
        {{{340, 0}}, 5, 1, "+10.0 dB"},
        {{{340, 0}}, 5, 0, "-30.0 dB"},
        {{{340, 0.5f}}, 5, 1, "+10.0 dB"},
        {{{340, 0.5f}}, 5, 0, "-60.0 dB"},
        {{}, 1420, 0.75f, "+10.0 dB"},
        {{}, 57, 0.0005f, "Off"},
        {{}, 57, 0.5f, "50 %"},
        {{}, 58, 1, "200 %"},
        {{}, 270, 0.123f, "12.3 %"},
        {{}, 38, 0, "-50 %"},
        {{}, 101, 0, "-100 %"},
        {{}, 101, 1, "+100 %"},
        // Pitch
        {{}, 3, 0, "-36 steps"},
        {{}, 3, 0.5f, "+0 steps"},
        {{}, 3, 1, "+36 steps"},
        {{}, 17, 0, "-100 cents"},
        {{}, 102, 0, "415 Hz"},
        {{}, 102, 0.5f, "440 Hz"},
        {{}, 102, 1, "466 Hz"},
        {{}, 364, 0.06f, "As Up"},
        {{}, 364, 0.0625f, "As Up"},
        {{}, 364, 0.0626f, "Off"},
        {{}, 364, 1, "3 Octaves"},
        {{}, 4, 1, "3 Octaves"},
        // Frequencies and times
        {{}, 40, 0, "20 Hz"},
        {{}, 40, 0.5f, "640 Hz"},
        {{}, 40, 1, "20.5 kHz"},
        {{}, 130, 0, "1 ms"},
        {{}, 130, 0.5f, "128 ms"},
        {{}, 130, 1, "16.4 sec"},
        {{{620, 0}}, 260, 0, "Off"},
        {{{620, 0}}, 260, 0.001f, "0.03 Hz"},
        {{{620, 0}}, 260, 1, "27.50 Hz"},
        {{{620, 0.5f}}, 260, 0, "Off"},
        {{{620, 0.5f}}, 260, 1, "1/32T"},
        {{}, 120, 1, "16/1*"},
        {{}, 250, 1, "1/32T"},
        {{{596, 0.4f}}, 380, 1, "16/1*"}, // M-Env A synced (below 0.5)
        {{{596, 0.6f}}, 380, 0.5f, "128 ms"},
        // Tempo
        {{{1397, 0.5f}}, 78, 0.5f, "120 Bpm"},
        {{{1397, 0.4f}}, 78, 0.5f, "1 x tempo"},
        {{}, 92, 0, "1/4 x tempo"},
        {{}, 1802, 1, "4 x tempo"},
        // Balances
        {{}, 60, 0, "100D/0W"},
        {{}, 60, 0.5f, "100D/100W"},
        {{}, 60, 1, "0D/100W"},
        {{}, 97, 0, "100L/0R"},
        {{}, 97, 0.5f, "100L/100R"},
        {{}, 97, 1, "0L/100R"},
        // Options and switches
        {{}, 1398, 1, "Arpeggiator"},
        {{}, 1398, 0.99f, "Sequencer"},
        {{}, 1360, 0.5f, "OFF"},
        {{}, 1360, 0.51f, "ON"},
        {{}, 1809, 0.5f, "ON"},
        {{}, 1359, 1, "Sequencer Syncing Auto"},
        {{}, 2495, 1, "Right"},
        {{}, 596, 0, "Tempo Sync On"},
        {{}, 1432, 1, "16 Voices"},
        {{}, 1432, 0, "1 Voices"},
        {{}, 1433, 1, "8 Voices"},
        {{}, 1101, 1, "32 steps"},
        {{}, 1804, 0.005f, "as set"},
        {{}, 1804, 0.5f, "50 % of note"},
        // Modulation matrix
        {{{650, destTremeloSpeed}}, 690, 0.5f, " +100 %"},
        {{{650, destTremeloSpeed}}, 690, 0, " +25 %"},
        {{{650, destTremeloSpeed}}, 690, 1, " +400 %"},
        {{{650, choice(12, kModCodeFactor)}}, 690, 0.5f, "+0 sm"},
        {{{650, choice(12, kModCodeFactor)}}, 690, 1, "+48 sm"},
        {{{650, choice(14, kModCodeFactor)}}, 690, 0.5f, "+50 %"},
        {{{650, choice(11, kModCodeFactor)}}, 690, 0.5f, "+0 %"},
        {{{650, 0}}, 690, 0.5f, " "},
        {{{669, 1}}, 709, 0.75f, "+50 %"}, // destination code 199: plain bipolar
        {{}, 669, 1, "Sequencer Speed"},
        {{}, 689, 1, "Arp Free"},
        // Effect parameters
        {{{1409, kFxAmpSim}}, 63, 0, "-20.0 dB"},
        {{{1409, kFxAmpSim}}, 63, 1, "+20.0 dB"},
        {{{1409, kFxAmpSim}}, 61, 1, "Radio"},
        {{{1409, kFxAmpSim}}, 66, 0.5f, ""},
        {{{1409, 0}}, 61, 0.5f, ""},
        {{{1409, 0}}, 67, 0.5f, ""},
        {{{1409, 1}}, 61, 0.5f, "50 %"}, // Waveshaper Top Amount
        {{{1409, choice(9, kFxTypeFactor)}}, 62, 1, "7.75 m"},
        {{{1409, choice(7, kFxTypeFactor)}}, 62, 1, "1378"},
        {{{1409, choice(7, kFxTypeFactor)}}, 62, 0, "44100"},
        {{{1409, choice(7, kFxTypeFactor)}}, 61, 0, "16"},
        {{{1409, choice(7, kFxTypeFactor)}}, 61, 1, "1"},
        {{{1409, choice(5, kFxTypeFactor)}}, 61, 1, "8"},
        {{{1409, choice(1, kFxTypeFactor)}}, 67, 0.001f, "0.01 Hz"},
        {{{1409, choice(1, kFxTypeFactor)}}, 67, 0, "Off"},
        {{{1409, choice(1, kFxTypeFactor)}}, 61, 1, "1/2*"},
        {{{1409, choice(1, kFxTypeFactor)}}, 62, 0.499f, "-0 %"}, // as printf's "%+.0f" of -0.2
        {{{1409, choice(3, kFxTypeFactor)}}, 61, 1, "50.0 ms"},
        {{{1409, choice(6, kFxTypeFactor)}}, 66, 1, "+20 db"},
        {{{1409, choice(11, kFxTypeFactor)}}, 63, 1, "Right only"},
        {{{1409, choice(11, kFxTypeFactor)}}, 67, 0.5f, "On"},
        {{{1409, choice(4, kFxTypeFactor)}}, 63, 1, "1/32T"},
        {{{1410, choice(9, kFxTypeFactor)}}, 70, 1, "512.0 ms"},
        {{{1410, choice(9, kFxTypeFactor)}}, 70, 0, "0.5 ms"},
        {{{1410, choice(9, kFxTypeFactor)}, {1409, 0}}, 61, 1, ""},
    };
    FreshHost fresh;
    for (const TextCase& c : cases)
    {
        vsthost::PluginHost& host = fresh.reset();
        // The settings are in place before the parameter itself is written, so its text is read
        // with the slot type or sync switch that the row asks for.
        apply(host, c.before);
        // Rows with index -1 or 2500 skip the write but still ask for the text, which must come
        // back empty.
        if (c.index >= 0 && c.index < kNumParams)
            host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameterDisplay(c.index), c.expected) << describe(c);
        // The unit is already part of the display text, as in "20.5 kHz", so a label would show it
        // twice.
        EXPECT_EQ(host.parameterLabel(c.index), "") << describe(c);
    }
}

// Number texts must keep the decimal point even when the C library formats with a comma. The rows
// hold values that print a fraction, because whole numbers would look the same in both locales.
TEST(ParameterDisplay, NumbersIgnoreTheHostLocale)
{
    // A host may run with a comma as its decimal point. Use an installed locale of that kind, or
    // compile a minimal one into the build tree when the system has none.
    const char* installed[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
    const char* chosen = nullptr;
    // setlocale() returns null and leaves the locale as it was when a name is not installed, so
    // the loop can try one after another. Success leaves that locale switched on for the rest of
    // the test.
    for (const char* name : installed)
        if (std::setlocale(LC_NUMERIC, name))
        {
            chosen = name;
            break;
        }
    if (!chosen)
    {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(MIRN_BINARY_DIR) / "test-locales";
        const fs::path compiled = dir / "xx_COMMA.UTF-8";
        // A locale compiled by an earlier run is used again. Without the system's character maps
        // localedef could not resolve "-f UTF-8", so compiling is not tried.
        if (!fs::exists(compiled / "LC_NUMERIC") && fs::exists("/usr/share/i18n/charmaps"))
        {
            fs::create_directories(dir);
            // The stream is a temporary, closed at the end of this statement, so the definition is
            // on disk before localedef reads it.
            std::ofstream(dir / "comma.def") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                                "grouping 3;3\nEND LC_NUMERIC\n";
            // The -c option writes the locale in spite of warnings, needed here because the
            // definition holds LC_NUMERIC alone. The exit status is ignored, since the setlocale()
            // call below shows whether the result is usable.
            const std::string command = "localedef -c -i '" + (dir / "comma.def").string() + "' -f UTF-8 '" +
                                        compiled.string() + "' >/dev/null 2>&1";
            (void)std::system(command.c_str());
        }
        // The C library looks for locales in the folder named by LOCPATH, so it has to be set
        // before setlocale(). A locale once loaded stays in force, so the variable can be removed
        // straight afterwards.
        setenv("LOCPATH", dir.c_str(), 1);
        if (std::setlocale(LC_NUMERIC, "xx_COMMA.UTF-8"))
            chosen = "xx_COMMA.UTF-8";
        unsetenv("LOCPATH");
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is available";
    char probe[32];
    // Proves that the locale really prints a comma. Without this check the rows below could pass
    // with a decimal point that came from the locale itself.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << chosen;

    // Created after the locale switch, so the plug-in is also loaded with the comma in force.
    FreshHost fresh;
    const TextCase cases[] = {
        {{}, 1, 0.025f, "-39.0 dB"},      {{}, 40, 1, "20.5 kHz"},
        {{{620, 0}}, 260, 1, "27.50 Hz"}, {{}, 130, 1, "16.4 sec"},
        {{}, 270, 0.123f, "12.3 %"},      {{{1409, choice(9, kFxTypeFactor)}}, 62, 1, "7.75 m"},
    };
    for (const TextCase& c : cases)
    {
        vsthost::PluginHost& host = fresh.reset();
        apply(host, c.before);
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameterDisplay(c.index), c.expected) << describe(c);
    }
    // The locale belongs to the whole process, so later tests would otherwise inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
}

// Calls the formatters without a host, so the buffer size is under the test's control.
TEST(ParameterDisplay, ShortBuffersAreNeverOverrun)
{
    std::vector<float> params(kNumParams, 0.0f);
    params[1359] = 1.0f; // "Sequencer Syncing Auto", the longest display text
    // The text has 22 characters: size 22 cuts the last one to make room for the terminator, and
    // 23 is the first size that holds it whole.
    for (size_t size : {0u, 1u, 2u, 5u, 22u, 23u, 40u})
    {
        // Larger than the biggest size tried and filled with a marker, so a write past the given
        // size shows up as a changed byte instead of damaging other memory.
        std::vector<char> buffer(48, 'x');
        formatParameterDisplay(params.data(), 1359, buffer.data(), size);
        formatParameterDisplay(params.data(), 1359, nullptr, size); // no effect, no fault
        const std::string full = "Sequencer Syncing Auto";
        // With size 0 there is no room even for a terminator, so the first byte must stay as it
        // was.
        if (size == 0)
        {
            EXPECT_EQ(buffer[0], 'x');
            continue;
        }
        // One byte goes to the terminator: size 5 leaves min(22, 4) = 4 characters, "Sequ", and
        // size 1 leaves an empty text.
        const size_t expected = std::min(full.size(), size - 1);
        EXPECT_EQ(std::string(buffer.data()), full.substr(0, expected)) << size;
        // Starts just after the terminator and runs to the end of the buffer. With size 40 this
        // covers bytes 23 to 39 too, so the formatter may not pad the unused room with zeros.
        for (size_t i = expected + 1; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 'x') << "size " << size << " byte " << i;
    }
    std::vector<char> name(8, 'x');
    // Size 6 holds five characters of "Modulation > Filter A" and the terminator in byte 5, so
    // byte 6 must keep its marker.
    formatParameterName(params.data(), 46, name.data(), 6);
    EXPECT_STREQ(name.data(), "Modul");
    EXPECT_EQ(name[6], 'x');
}
