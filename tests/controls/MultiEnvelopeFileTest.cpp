// The multi-envelope file: what a save writes, that a loaded file saves again byte for byte, that it
// loads into whichever M-Env is shown, and that a broken file changes nothing and says so. Also the
// menu's Load and Save through the file dialogs.

#include "GraphicalViewsTestSupport.h"

#include "controls/MultiEnvelopeEditor.h"
#include "controls/MultiEnvelopeFile.h"
#include "formats/MultiEnvelopeText.h"
#include "params/ParameterIndices.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
using controlstest::TestEditor;
using testing_support::scratchFolder;
using viewstest::selector;

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. Text mode on Windows would turn CR LF into
    // LF and hide the line ends the tests look for. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Empties the message queue, into the list if one is given. Without a list the messages are
// dropped, which clears leftovers so that a later comparison sees only what the tested call
// reported.
void drainMessages(std::vector<std::string>* into = nullptr)
{
    char text[256];
    while (platform::takeMessage(text, sizeof text))
        if (into)
            into->push_back(text);
}

void show(SynthPlugin& plugin, int e)
{
    plugin.setParameter(kShownMultiEnvParam, selector(e, 3.999f));
}

// Distinct values over M-Env e's 54 file parameters, its loop switch and key tracking.
void fill(SynthPlugin& plugin, int e, unsigned seed)
{
    // A fixed seed makes each filling repeatable, and different seeds give the envelopes different
    // contents. The values run in steps of 1 / 99999 from 0 up to at most 1.
    std::srand(seed);
    for (int i = 0; i < envtext::kValueCount; ++i)
        plugin.setParameter(multiEnvelopeFileParameter(e, i),
                            static_cast<float>(std::rand() % 100000) / 99999.0f);
    // These two are not among the file's values. They get known settings so that a test can check
    // that a load leaves them alone.
    plugin.setParameter(kMenvLoopFirst + e, 0.9f);
    plugin.setParameter(kMultiEnvKeyToEnvBase + e, 0.25f);
}
} // namespace

TEST(MultiEnvelopeFile, TheFileHoldsFiftyFourValuesInItsOrder)
{
    // The file starts with six settings, followed by time, level and curve for each of 16 points:
    // 6 + 16 * 3 = 54. Index 53 is therefore the curve of point 15, which for envelope 1 is slot
    // 16 + 15 = 31.
    EXPECT_EQ(multiEnvelopeFileParameter(1, 0), kMultiEnvPointCountBase + 1);
    EXPECT_EQ(multiEnvelopeFileParameter(1, 3), kMultiEnvLengthBase + 1);
    EXPECT_EQ(multiEnvelopeFileParameter(1, 4), kMultiEnvSyncBase + 1);
    EXPECT_EQ(multiEnvelopeFileParameter(1, 5), kMultiEnvReleaseBase + 1);
    EXPECT_EQ(multiEnvelopeFileParameter(1, 6), kMultiEnvPointTimeBase + 16);
    EXPECT_EQ(multiEnvelopeFileParameter(1, 7), kMultiEnvPointLevelBase + 16);
    EXPECT_EQ(multiEnvelopeFileParameter(1, 53), kMultiEnvCurveBase + 31);

    TestEditor editor;
    SynthPlugin& plugin = editor.instance();
    show(plugin, 0);
    // 1.5 / 15.99 is 0.0938086, written with six decimals as 0.093809. With its line feed that is
    // the nine characters compared below.
    plugin.setParameter(kMultiEnvPointCountBase, 1.5f / 15.99f);
    const std::string path = scratchFolder("menv-file") + "/two.env";
    ASSERT_TRUE(saveMultiEnvelopeFile(plugin, path.c_str()));
    const std::string text = readFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 54);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(0, 9), "0.093809\n");
}

TEST(MultiEnvelopeFile, ALoadedFileSavesAgainByteForByteIntoTheShownEnvelope)
{
    TestEditor editor;
    SynthPlugin& plugin = editor.instance();
    const std::string folder = scratchFolder("menv-roundtrip");
    fill(plugin, 1, 7);
    show(plugin, 1);
    ASSERT_TRUE(saveMultiEnvelopeFile(plugin, (folder + "/b.env").c_str()));
    const std::string first = readFile(folder + "/b.env");

    // Loaded while M-Env D is shown: D takes B's values; its loop switch and key tracking stay.
    fill(plugin, 3, 99);
    show(plugin, 3);
    // Filling envelope 3 has itself raised host events. They are dropped here so that the count
    // below belongs to the load alone.
    controlstest::hostEvents().clear();
    ASSERT_TRUE(loadMultiEnvelopeFile(plugin, (folder + "/b.env").c_str()));
    std::istringstream lines(first);
    for (int i = 0; i < envtext::kValueCount; ++i)
    {
        double saved = 0;
        lines >> saved;
        // The tolerance is half a unit of the sixth decimal, the most that rounding to the file's
        // format can move a value.
        EXPECT_NEAR(plugin.getParameter(multiEnvelopeFileParameter(3, i)), saved, 5e-7) << "line " << i + 1;
    }
    EXPECT_FLOAT_EQ(plugin.getParameter(kMenvLoopFirst + 3), 0.9f);
    EXPECT_FLOAT_EQ(plugin.getParameter(kMultiEnvKeyToEnvBase + 3), 0.25f);
    // Exactly one index per value in the file. A load that also wrote the loop switch or the key
    // tracking would give more than 54.
    EXPECT_EQ(viewstest::automatedIndices().size(), 54u) << "the load reaches the host as automation";

    ASSERT_TRUE(saveMultiEnvelopeFile(plugin, (folder + "/d.env").c_str()));
    // Holds because a float between 0 and 1 keeps a six-decimal number closely enough to round
    // back to the same digits, so loading and saving do not drift.
    EXPECT_EQ(readFile(folder + "/d.env"), first);
}

TEST(MultiEnvelopeFile, ABrokenFileChangesNothingAndSaysSo)
{
    TestEditor editor;
    SynthPlugin& plugin = editor.instance();
    const std::string folder = scratchFolder("menv-broken");
    fill(plugin, 0, 3);
    show(plugin, 0);
    ASSERT_TRUE(saveMultiEnvelopeFile(plugin, (folder + "/good.env").c_str()));
    const std::string good = readFile(folder + "/good.env");
    const std::string withoutLast = good.substr(0, good.rfind('\n', good.size() - 2) + 1);

    // Refills the envelope after saving, so its values differ from the good file. A load that
    // applied some lines before meeting the bad one would be seen in the comparison with before.
    fill(plugin, 0, 11);
    float before[2500];
    for (int i = 0; i < 2500; ++i)
        before[i] = plugin.getParameter(i);
    std::string nanInside = good;
    // The replacement is padded to the eight characters of a value, so the second line keeps its
    // length and its line feed, and only its content is wrong.
    nanInside.replace(nanInside.find('\n') + 1, 8, "nan     ");
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", withoutLast},
        {"nan", nanInside},
        {"inf", "inf\n" + good.substr(good.find('\n') + 1)},
        {"text", "Multi envelope\n" + good},
        {"extra", good + "0.5\n"},
        {"comma", std::string("0,5\n") + good.substr(good.find('\n') + 1)},
        {"binary", std::string("\0\1\2\3", 4)},
    };
    for (const auto& [name, text] : cases)
    {
        const std::string path = folder + "/" + name + ".env";
        writeFile(path, text);
        // Must come before the load: the list compared below has to hold exactly one message, from
        // this case.
        drainMessages();
        controlstest::hostEvents().clear();
        EXPECT_FALSE(loadMultiEnvelopeFile(plugin, path.c_str())) << name;
        std::vector<std::string> messages;
        drainMessages(&messages);
        EXPECT_EQ(messages, std::vector<std::string>{kMultiEnvelopeInvalid}) << name;
        EXPECT_TRUE(viewstest::automatedIndices().empty()) << name;
        for (int i = 0; i < 2500; ++i)
            ASSERT_EQ(plugin.getParameter(i), before[i]) << name << " parameter " << i;
    }
    std::vector<std::string> messages;
    // A file that cannot be read has its own message, different from the one for bad content.
    EXPECT_FALSE(loadMultiEnvelopeFile(plugin, (folder + "/missing.env").c_str()));
    drainMessages(&messages);
    EXPECT_EQ(messages, std::vector<std::string>{kMultiEnvelopeReadFailed});
    messages.clear();
    EXPECT_FALSE(saveMultiEnvelopeFile(plugin, (folder + "/no-such-folder/x.env").c_str()));
    drainMessages(&messages);
    EXPECT_EQ(messages, std::vector<std::string>{kMultiEnvelopeSaveFailed});

    // CR LF lines and values outside 0..1 load (the values clamped as the plug-in stores them).
    std::string crlf;
    for (char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Replaces the first value, the point count, up to its carriage return. The 7.5 is accepted
    // and stored as 1, so being out of range is no reason to refuse a file, unlike nan or inf.
    crlf.replace(0, crlf.find('\r'), "7.5");
    writeFile(folder + "/crlf.env", crlf);
    EXPECT_TRUE(loadMultiEnvelopeFile(plugin, (folder + "/crlf.env").c_str()));
    EXPECT_FLOAT_EQ(plugin.getParameter(kMultiEnvPointCountBase), 1.0f);
}

TEST(MultiEnvelopeFile, TheMenusLoadAndSaveGoThroughTheFileDialogs)
{
    TestEditor editor(700, 200);
    auto* view = editor.add(new CMultiEnvelopeEditor(CRect(86, 13, 598, 173)));
    SynthPlugin& plugin = editor.instance();
    platform::ScriptedDialogs dialogs;
    // The scripted dialogs are a local object, so the previous ones are kept and put back at the
    // end; otherwise the platform layer would hold a pointer to a destroyed object.
    platform::Dialogs* previous = platform::setDialogs(&dialogs);
    viewstest::PathChooser chooser;
    const std::string folder = scratchFolder("menv-menu");
    fill(plugin, 0, 5);
    show(plugin, 0);
    editor.window().drawAll();

    dialogs.saveAnswers = {folder + "/menu.env", ""};
    chooser.paths = {{12}, {12}};
    gui::testing::click(editor.window(), CPoint(300, 30), kRButton);
    gui::testing::click(editor.window(), CPoint(300, 30), kRButton);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].title, kMultiEnvelopeSaveTitle);
    EXPECT_EQ(dialogs.calls[0].text, "*.env");
    // Each line is eight characters and a line feed, nine bytes, so the file has 486 bytes.
    EXPECT_EQ(readFile(folder + "/menu.env").size(), 54u * 9u) << "54 lines of \"0.dddddd\"";

    // Envelope 2 gets other values before the load, so the match with envelope 0 afterwards can
    // only come from the file.
    fill(plugin, 2, 8);
    show(plugin, 2);
    view->setDirty(true);
    editor.window().drawAll();
    dialogs.openAnswers = {folder + "/menu.env"};
    chooser.paths = {{11}};
    gui::testing::click(editor.window(), CPoint(300, 30), kRButton);
    EXPECT_EQ(dialogs.calls.back().title, kMultiEnvelopeLoadTitle);
    for (int i = 0; i < envtext::kValueCount; ++i)
        EXPECT_NEAR(plugin.getParameter(multiEnvelopeFileParameter(2, i)),
                    plugin.getParameter(multiEnvelopeFileParameter(0, i)), 5e-7)
            << i;

    // A path longer than the dialogs' 255 characters is refused as a cancel, never cut to a
    // shorter name: nothing is written under either name.
    const std::string longName = folder + "/" + std::string(300 - folder.size(), 'x') + ".env";
    dialogs.saveAnswers = {longName};
    chooser.paths = {{12}};
    gui::testing::click(editor.window(), CPoint(300, 30), kRButton);
    EXPECT_EQ(dialogs.calls.back().title, kMultiEnvelopeSaveTitle);
    EXPECT_FALSE(std::filesystem::exists(longName.substr(0, 255)));
    // Counting the folder's entries also catches a file written under some other name than the two
    // expected ones.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u) << "only menu.env";
    platform::setDialogs(previous);
}
