// The sequence (*.seq) and arpeggio (*.arp) files through the step editors' menus and the scripted
// dialogs: the written layout, round trips, and bad, short, odd and unreachable files, each of
// which changes nothing and shows its message.

#include "PlayViewsTestSupport.h"

#include "controls/ArpStepEditor.h"
#include "controls/ArpeggioFile.h"
#include "controls/SequenceFile.h"
#include "controls/SequencerEditor.h"
#include "params/ParameterIndices.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace
{
// Drives the two step editors' load and save entries through their menus, then compares
// parameters, host events, files and shown messages. kinds() supplies one record per file format
// and each test loops over both, so an expectation written once covers both. For each kind the
// fixture shows the matching view, then save() and load() queue a dialog answer and pick the menu
// entry. Parameters and logs carry over from one kind to the next, so a log is cleared just before
// the step whose entries are counted. The point lies inside both views' rectangles.
const CPoint kOnView(300, 60);

// One of the two file kinds with its menu and its parameters in file order.
struct FileKind
{
    const char* name;
    bool sequencer;
    std::vector<int> parameters;
    const char* loadTitle;
    const char* saveTitle;
    const char* readFailed;
    const char* invalid;
    const char* saveFailed;
};

std::vector<FileKind> kinds()
{
    FileKind seq{"seq",
                 true,
                 {},
                 "Sequence Loader",
                 "Save Sequence",
                 "Could not read the .seq file!",
                 "Invalid .seq file!",
                 "Could not save the .seq file!"};
    seq.parameters.assign(controls::kSequenceFileParameters.begin(), controls::kSequenceFileParameters.end());
    FileKind arp{"arp",
                 false,
                 {},
                 "Arpeggio Loader",
                 "Save Arpeggio",
                 "Could not read the .arp file!",
                 "Invalid .arp file!",
                 "Could not save the .arp file!"};
    // Both ends count: 2049 - 1800 + 1 = 250 lines, spelled out here so that a shifted range in
    // the arpeggio file code fails the tests.
    for (int i = 1800; i <= 2049; ++i)
        arp.parameters.push_back(i);
    return {seq, arp};
}

struct StepFilesFixture : playviewstest::PlayViewFixture
{
    // Shows the view of kind in the window (one at a time).
    void show(const FileKind& kind)
    {
        editor.window().removeAll();
        if (kind.sequencer)
            editor.add(new CSequencerEditor(CRect(5, 20, 600, 184)));
        else
            editor.add(new CArpStepEditor(CRect(5, 17, 600, 187)));
    }
    long loadEntry(const FileKind& kind) const
    {
        return kind.sequencer ? long{CSequencerEditor::kLoadEntry} : long{CArpStepEditor::kLoadEntry};
    }
    long saveEntry(const FileKind& kind) const
    {
        return kind.sequencer ? long{CSequencerEditor::kSaveEntry} : long{CArpStepEditor::kSaveEntry};
    }
    void save(const FileKind& kind, const std::string& file)
    {
        // Queued before the menu entry is chosen, since choosing it is what opens the dialog. An
        // empty path stands for a cancelled dialog.
        dialogs.saveAnswers.push_back(file);
        chooseFromMenu(kOnView, saveEntry(kind));
    }
    void load(const FileKind& kind, const std::string& file)
    {
        dialogs.openAnswers.push_back(file);
        chooseFromMenu(kOnView, loadEntry(kind));
    }
    // Random values for the file's parameters, far from six-decimal round numbers.
    void scramble(const FileKind& kind, unsigned seed)
    {
        // A fixed seed repeats the same values on each run. Where an index occurs twice, the later
        // draw stands.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (const int index : kind.parameters)
            plugin().setParameter(index, unit(random));
    }
};

// Splits at '\n' only, so a '\r' stays in its line. A closing newline adds no entry: "a\nb" and
// "a\nb\n" both give two, and empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
        {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

std::string valuesText(const std::vector<float>& values, const char* lineEnd = "\n")
{
    std::string text;
    for (const float v : values)
    {
        char line[32];
        // Six decimals, so 0.125 takes 8 characters plus the line end. The decimal sign follows
        // the process locale.
        std::snprintf(line, sizeof line, "%f%s", v, lineEnd);
        text += line;
    }
    return text;
}
} // namespace

TEST_F(StepFilesFixture, ASavedFileHoldsEveryValueInOrderAndLoadsBackExactlyToItsText)
{
    for (const FileKind& kind : kinds())
    {
        show(kind);
        scramble(kind, 7);
        plugin().setParameter(kind.parameters.back(), 0.5f);
        const std::string first = path(std::string("first.") + kind.name);
        save(kind, first);
        ASSERT_EQ(dialogs.calls.back().kind, "save");
        EXPECT_EQ(dialogs.calls.back().title, kind.saveTitle);
        EXPECT_EQ(dialogs.calls.back().text, std::string("*.") + kind.name);
        const std::string text = readFile(first);
        const std::vector<std::string> written = lines(text);
        ASSERT_EQ(written.size(), kind.parameters.size()) << kind.name;
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(written.back(), "0.500000");
        for (size_t i = 0; i < written.size(); ++i)
        {
            char expected[32];
            // Read back from the plug-in rather than remembered from the draw: two lines naming
            // one parameter must both carry the value it finally holds.
            std::snprintf(expected, sizeof expected, "%f", plugin().getParameter(kind.parameters[i]));
            ASSERT_EQ(written[i], expected) << kind.name << " line " << i + 1;
        }

        // Other values, then the load: every parameter of the file takes its line's value, the
        // host hears each, nothing else changes.
        scramble(kind, 99);
        // Starts from all parameters after the second scramble, so a load that touches one outside
        // the file fails below. The file's values come from its text because saving rounded them:
        // 0.1234567 is written as 0.123457.
        std::vector<float> expected = allParameters();
        for (size_t i = 0; i < written.size(); ++i)
            expected[static_cast<size_t>(kind.parameters[i])] = std::strtof(written[i].c_str(), nullptr);
        controlstest::hostEvents().clear();
        load(kind, first);
        EXPECT_EQ(dialogs.calls.back().title, kind.loadTitle);
        const std::vector<float> loaded = allParameters();
        // The tolerance is half a step of the sixth decimal, so the neighbouring six-decimal value
        // would not pass.
        for (int i = 0; i < kNumParams; ++i)
            ASSERT_NEAR(loaded[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 5e-7f)
                << kind.name << " parameter " << i;
        const std::set<int> fileParameters(kind.parameters.begin(), kind.parameters.end());
        std::set<int> heard;
        for (const auto& [index, value] : automated())
            heard.insert(index);
        EXPECT_EQ(heard, fileParameters) << kind.name;

        // A second save of the loaded values is the same file, byte for byte.
        const std::string second = path(std::string("second.") + kind.name);
        // Holds because floats up to 1 are finer than the text: parsing 0.123457 is off by about
        // 3e-8 at most, far below the 5e-7 that would alter the sixth digit.
        save(kind, second);
        EXPECT_EQ(readFile(second), text) << kind.name;
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(StepFilesFixture, TheFilesAreWrittenAndReadInTheCLocaleWhateverTheProcessLocale)
{
    // A null second argument only queries. The name is copied at once because later setlocale
    // calls may overwrite the returned buffer.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    const char* locpath = std::getenv("LOCPATH");
    const std::string savedLocpath = locpath ? locpath : "";
    // Tells an unset LOCPATH from an empty one, so that either can be restored.
    const bool hadLocpath = locpath != nullptr;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    {
        // Not installed: made once for the build folder from the system's locale sources.
        const std::string locales = std::string(MIRN_BINARY_DIR) + "/test-locales";
        if (!std::filesystem::exists(locales + "/de_DE.UTF-8"))
        {
            std::filesystem::create_directories(locales);
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
            (void)std::system(command.c_str());
        }
        // The C library looks for locales where LOCPATH points, so it has to be set before the
        // second attempt.
        setenv("LOCPATH", locales.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "no locale with a decimal comma can be had";
    }
    // Without this check, a locale that still printed "0.5" would let the rest pass without
    // testing anything.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the process locale writes a decimal comma";
    for (const FileKind& kind : kinds())
    {
        show(kind);
        plugin().setParameter(kind.parameters[0], 0.25f);
        save(kind, path(std::string("locale.") + kind.name));
        EXPECT_EQ(lines(readFile(path(std::string("locale.") + kind.name)))[0], "0.250000");
        // Moves the value away so the load has to bring it back. A reader following the comma
        // locale would stop at the point in "0.250000" and yield 0.
        plugin().setParameter(kind.parameters[0], 0.75f);
        load(kind, path(std::string("locale.") + kind.name));
        EXPECT_EQ(plugin().getParameter(kind.parameters[0]), 0.25f);
    }
    // Locale and environment belong to the whole process; left changed, they would reach later
    // tests that format with %f.
    std::setlocale(LC_ALL, saved.c_str());
    if (hadLocpath)
        setenv("LOCPATH", savedLocpath.c_str(), 1);
    else
        unsetenv("LOCPATH");
}

TEST_F(StepFilesFixture, CrLfLinesOutOfRangeValuesAndTheDoubledSlideLineLoadAsTheyShould)
{
    for (const FileKind& kind : kinds())
    {
        show(kind);
        std::vector<float> values(kind.parameters.size(), 0.25f);
        // One value on either side of the range 0 to 1: they are clamped to 1 and 0, not refused
        // like a malformed line.
        values[0] = 1.5f;
        values[1] = -0.2f;
        if (kind.sequencer)
        {
            values[2] = 0.9f;  // line 3: step 1's Slide flag ...
            values[11] = 0.1f; // ... set again by line 12
        }
        writeFile(std::string("crlf.") + kind.name, valuesText(values, "\r\n"));
        controlstest::hostEvents().clear();
        load(kind, path(std::string("crlf.") + kind.name));
        EXPECT_EQ(plugin().getParameter(kind.parameters[0]), 1.0f) << kind.name;
        EXPECT_EQ(plugin().getParameter(kind.parameters[1]), 0.0f) << kind.name;
        EXPECT_EQ(automated()[kind.parameters[0]], 1.0f) << "the host hears the stored value";
        EXPECT_EQ(plugin().getParameter(kind.parameters.back()), 0.25f);
        if (kind.sequencer)
        {
            // A result of 0.9 would mean that the lines were not applied from top to bottom.
            EXPECT_NEAR(plugin().getParameter(kSeqSlideLaneBase), 0.1f, 1e-7f);
        }
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(StepFilesFixture, BadShortOddAndUnreachableFilesChangeNothingAndSayWhy)
{
    for (const FileKind& kind : kinds())
    {
        show(kind);
        const size_t n = kind.parameters.size();
        std::vector<float> good(n, 0.125f);
        // Each line is "0.125000" and a newline, 9 characters, so line k, counted from 0, starts
        // at 9 * k. The edits below rely on that.
        const std::string goodText = valuesText(good);
        std::string badLine = goodText;
        // 4 * 9 = 36 is the start of the fifth line; the four good lines before it must not be
        // applied either.
        badLine.replace(badLine.find("0.125000", 4 * 9), 8, "abc");
        std::string nanLine = goodText;
        // The C library's strtof accepts nan, -inf and hex floats, and 0x1p-3 even equals 0.125.
        // These three cases require a refusal all the same.
        nanLine.replace(0, 8, "nan");
        std::string infLine = goodText;
        infLine.replace(9, 8, "-inf");
        std::string hexLine = goodText;
        hexLine.replace(0, 8, "0x1p-3");
        std::string glued = goodText;
        // Replaces the first newline, which joins two values into one line, "0.125000,0.125000".
        glued.replace(8, 1, ",");

        struct Case
        {
            std::string name;
            std::string text; // the file's content; the special names below make other things
            bool invalid;     // the invalid message, else the read message
        };
        // n - 1 and n + 1 lines sit on either side of the accepted count. The huge case puts 70 *
        // 1024 = 71680 spaces before good lines. The last three entries leave their text unused.
        const std::vector<Case> cases = {
            {"empty", "", true},
            {"short", valuesText(std::vector<float>(n - 1, 0.125f)), true},
            {"long", valuesText(std::vector<float>(n + 1, 0.125f)), true},
            {"bad-line", badLine, true},
            {"nan", nanLine, true},
            {"inf", infLine, true},
            {"hex", hexLine, true},
            {"glued", glued, true},
            {"huge", std::string(70 * 1024, ' ') + goodText, true},
            {"missing", "", false},
            {"folder", "", false},
            {"fifo", "", false},
        };
        for (const Case& c : cases)
        {
            const std::string file = path(c.name + "." + kind.name);
            // Opening a fifo for reading normally waits for a writer, and there is none here, so
            // that case also shows that the load does not hang.
            if (c.name == "folder")
                std::filesystem::create_directory(file);
            else if (c.name == "fifo")
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
            else if (c.name != "missing")
                writeFile(c.name + "." + kind.name, c.text);
            const std::vector<float> before = allParameters();
            controlstest::hostEvents().clear();
            // Emptied so that messages() afterwards holds this load's message alone.
            dialogs.calls.clear();
            load(kind, file);
            EXPECT_EQ(allParameters(), before) << kind.name << " " << c.name;
            EXPECT_EQ(automationCount(), 0) << kind.name << " " << c.name;
            const std::vector<std::string> shown = messages();
            ASSERT_EQ(shown.size(), 1u) << kind.name << " " << c.name;
            EXPECT_EQ(shown[0], c.invalid ? kind.invalid : kind.readFailed) << kind.name << " " << c.name;
        }
    }
}

TEST_F(StepFilesFixture, CancelledOrTooLongPathsDoNothingAndAFailedSaveKeepsTheOldFile)
{
    for (const FileKind& kind : kinds())
    {
        show(kind);
        const std::vector<float> before = allParameters();
        controlstest::hostEvents().clear();
        dialogs.calls.clear();
        load(kind, ""); // cancelled
        save(kind, ""); // cancelled
        // The name alone is over 300 characters. Cut to fit, it would point to some other path, so
        // the load has to end without a message or a change.
        const std::string tooLong = folder + "/" + std::string(300, 'x') + "." + kind.name;
        load(kind, tooLong);                                              // refused, not cut
        save(kind, folder + "/" + std::string(256 - folder.size(), 'y')); // 256 characters
        EXPECT_EQ(allParameters(), before);
        EXPECT_EQ(automationCount(), 0);
        EXPECT_TRUE(messages().empty()) << kind.name;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            ADD_FAILURE() << "written: " << entry.path();

        // A save that cannot write keeps the file there as it was.
        const std::string kept = path(std::string("kept.") + kind.name);
        writeFile(std::string("kept.") + kind.name, "old");
        // Write permission is taken from the folder, not the file: no entry can be created,
        // renamed or replaced, while the old file stays readable.
        chmod(folder.c_str(), 0500);
        // Asked while the folder is still locked, because the mode is back to 0700 when the answer
        // is used.
        const bool writable = access((folder + "/.").c_str(), W_OK) == 0; // root writes anyway
        dialogs.calls.clear();
        save(kind, kept);
        // Restored before the assertions: a failing ASSERT leaves the test at once, and the folder
        // could then not be emptied.
        chmod(folder.c_str(), 0700);
        if (!writable)
        {
            EXPECT_EQ(readFile(kept), "old");
            const std::vector<std::string> shown = messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], kind.saveFailed);
        }
        dialogs.calls.clear();
        // A missing parent folder stops root as well, so this failure is checked whoever runs the
        // test.
        save(kind, path("no-such-folder/x.seq"));
        const std::vector<std::string> shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], kind.saveFailed);
        // The next kind's turn expects an empty folder.
        std::filesystem::remove(kept);
    }
}
