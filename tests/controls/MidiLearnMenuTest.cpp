// The MIDI learn menu through a real instance: its entries, setting the default, latching and
// unlatching a controller as the MIDI processing then learns it, clearing the controller map, and
// saving and loading a controller set-up file, with bad files changing nothing.

#include "PlayViewsTestSupport.h"

#include "controls/LearnControls.h"
#include "params/ParameterIndices.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using controlstest::hostEvents;
using controlstest::TestEditor;
using testing_support::queueMidi;
using testing_support::render;

// The tag doubles as the parameter index, so the tests read the bar's value with
// getParameter(kTag). In the learn parameters and the controller map it appears as (17 + 0.5) /
// 3000, about 0.005833.
constexpr long kTag = 17; // "Osc A Fine Tuning"
// Lies inside the fixture's bar, whose rectangle is (10, 10, 110, 29), so a click here reaches it.
const CPoint kOnBar(60, 15);

// Popup entries as the kit counts them (separators counted).
enum : long
{
    kTitle = 0,
    kSetDefault = 1,
    kLatch = 2,
    kUnlatch = 3,
    kSeparator = 4,
    kUnlatchAll = 5,
    kLoad = 6,
    kSave = 7,
};

// One bar bound to kTag in an editor, with an empty controller map and no recorded host events.
// Each test can therefore count automation and read map entries from a known zero state.
struct LearnMenuFixture : playviewstest::PlayViewFixture
{
    LearnMenuFixture() : PlayViewFixture(400, 300, "learn-menu-")
    {
        bar = editor.add(new CHorizontalBar(CRect(10, 10, 110, 29), &editor, kTag, nullptr));
        SynthPlugin& p = editor.instance();
        for (int k = 0; k < 128; ++k)
            p.setParameter(kControllerMapBase + k, 0);
        // Cleared last, so that nothing recorded during the set-up counts towards
        // automationCount() in a test.
        hostEvents().clear();
    }

    // Right-clicks the bar and chooses entry (-1: dismisses the popup).
    void choose(long entry)
    {
        // The answer has to be queued before the click, because the popup opens and is answered
        // while the click is being handled.
        chooser.choices.push_back(entry);
        gui::testing::click(editor.window(), kOnBar, kRButton);
    }
    void controllerMessage(int number, int value)
    {
        // Status byte 0xB0 is a control change on the first MIDI channel. Queuing alone changes
        // nothing the tests look at; the render call after it processes the message.
        queueMidi(editor.instance(), 0xB0, static_cast<unsigned char>(number),
                  static_cast<unsigned char>(value));
        render(editor.instance(), 32);
    }

    CHorizontalBar* bar = nullptr;
};

// The text of a set-up file: 20 set-up values, then the 128 controller-map values.
std::string setupText(float setupValue, float mapValue, const char* lineEnd = "\n", int lines = 148)
{
    std::ostringstream out;
    for (int i = 0; i < lines; ++i)
    {
        char line[32];
        // The first 20 values rise by 0.01, so a value applied to the wrong parameter shows up:
        // from 0.1, line index 3 is "0.130000". A line count other than 148 gives a deliberately
        // malformed file.
        std::snprintf(line, sizeof line, "%f", i < 20 ? setupValue + 0.01f * i : mapValue);
        out << line << lineEnd;
    }
    return out.str();
}
} // namespace

TEST_F(LearnMenuFixture, ThePopupListsTheParameterAndItsActionsAtTheMouse)
{
    choose(-1);
    ASSERT_EQ(chooser.seen.size(), 1u);
    const auto& menu = chooser.seen[0];
    const std::vector<std::string> expected = {
        "-GOsc A Fine Tuning",  "Set to default",        "Latch to midi",        "Unlatch midi", "-",
        "Unlatch all controls", "Load controller setup", "Save controller setup"};
    // Comparing the whole list also pins the order the entry constants above depend on. The "-G"
    // prefix stays in the recorded text of the greyed title.
    EXPECT_EQ(menu.entries, expected);
    EXPECT_TRUE(menu.greyed[kTitle]);
    EXPECT_TRUE(menu.style & kNoDrawStyle);
    EXPECT_TRUE(menu.style & kPopupStyle);
    EXPECT_EQ(menu.tag, controls::kUnboundTag);
    // The anchor is a 16 x 16 square centred on the click: (60, 15) gives (52, 7, 68, 23).
    EXPECT_EQ(menu.anchor, CRect(kOnBar.h - 8, kOnBar.v - 8, kOnBar.h + 8, kOnBar.v + 8));
}

TEST_F(LearnMenuFixture, DismissingThePopupWritesNothingButReleasesItAndRunsTheIdleStep)
{
    const std::vector<float> before = allParameters();
    const int idles = controlstest::hostIdleCalls();
    choose(-1);
    choose(kTitle); // the greyed title cannot be chosen
    EXPECT_EQ(allParameters(), before);
    EXPECT_TRUE(hostEvents().empty());
    // Only the bar is left in the window, so both popups were taken out again.
    EXPECT_EQ(editor.window().getNbViews(), 1);
    EXPECT_GT(controlstest::hostIdleCalls(), idles);
    EXPECT_TRUE(editor.reports.empty());
}

TEST_F(LearnMenuFixture, SetToDefaultWritesTheTemplatesValueNowWithAutomation)
{
    // The template value and the control's own default differ on purpose: 0.3 afterwards can only
    // have come from the template, 0.8 from the bar.
    editor.instance().parameters.initTemplate[kTag] = 0.3f;
    bar->setDefaultValue(0.8f); // the control's own default is not what the menu restores
    choose(kSetDefault);
    EXPECT_FLOAT_EQ(editor.instance().getParameter(kTag), 0.3f);
    ASSERT_EQ(automationCount(), 1);
    EXPECT_EQ(hostEvents().back().index, kTag);
    EXPECT_FLOAT_EQ(hostEvents().back().value, 0.3f);
}

TEST_F(LearnMenuFixture, LatchArmsTheTagAndTheNextControllerIsLearned)
{
    choose(kLatch);
    SynthPlugin& p = editor.instance();
    // The half step keeps the tag recoverable: scaled by 3000 the value is about 17.5, which
    // truncates to 17 despite float rounding. It also keeps index 0 distinct from an empty entry,
    // which is exactly 0.
    EXPECT_EQ(p.getParameter(kMidiLearnTargetParam), (static_cast<float>(kTag) + 0.5f) / 3000.0f);
    // Latching only arms the learn step; the command stays at 0.92 until a controller message
    // arrives and resets it to 0.
    EXPECT_EQ(p.getParameter(kMidiLatchCommand), 0.92f);
    EXPECT_EQ(automationCount(), 0) << "the host does not see the learn parameters";

    // One message does two things: controller 20 is entered in the map, and its value 100 is
    // applied to the parameter at once, as 100 / 127.
    controllerMessage(20, 100);
    EXPECT_EQ(p.getParameter(kMidiLatchCommand), 0.0f);
    EXPECT_EQ(p.getParameter(kControllerMapBase + 20), (static_cast<float>(kTag) + 0.5f) / 3000.0f);
    EXPECT_FLOAT_EQ(p.getParameter(kTag), 100.0f / 127.0f) << "the learned controller drives the parameter";
    // The latch is already disarmed here, so this change comes from the map entry alone.
    controllerMessage(20, 10);
    EXPECT_FLOAT_EQ(p.getParameter(kTag), 10.0f / 127.0f);

    // Latching again re-targets; a second controller for the same parameter.
    choose(kLatch);
    // Learning a second controller leaves the first entry in place, so both now name the same
    // parameter.
    controllerMessage(21, 64);
    EXPECT_EQ(p.getParameter(kControllerMapBase + 21), p.getParameter(kControllerMapBase + 20));

    // Unlatch clears every entry naming the parameter at the next controller message.
    choose(kUnlatch);
    EXPECT_EQ(p.getParameter(kMidiUnlatchCommand), 0.92f);
    // Controller 5 is not mapped to anything. It shows that the pending unlatch is carried out by
    // whichever controller message comes next, not just by one of the learned controllers.
    controllerMessage(5, 0);
    EXPECT_EQ(p.getParameter(kMidiUnlatchCommand), 0.0f);
    EXPECT_EQ(p.getParameter(kControllerMapBase + 20), 0.0f);
    EXPECT_EQ(p.getParameter(kControllerMapBase + 21), 0.0f);
    const float value = p.getParameter(kTag);
    // If the entry for controller 20 had survived, the value 127 would have moved the parameter to
    // 1.0.
    controllerMessage(20, 127);
    EXPECT_EQ(p.getParameter(kTag), value);
    EXPECT_EQ(automationCount(), 0);
}

TEST_F(LearnMenuFixture, UnlatchAllClearsTheWholeControllerMap)
{
    SynthPlugin& p = editor.instance();
    // Fills every seventh entry, 0 to 126, each naming a different parameter, so clearing cannot
    // depend on the tag of the clicked bar.
    for (int k = 0; k < 128; k += 7)
        p.setParameter(kControllerMapBase + k, (k + 0.5f) / 3000.0f);
    choose(kUnlatchAll);
    // No controller message is sent first: unlike the single unlatch, this entry empties the map
    // immediately.
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(p.getParameter(kControllerMapBase + k), 0.0f) << k;
    EXPECT_EQ(automationCount(), 0);
}

TEST_F(LearnMenuFixture, ASavedSetUpHoldsTheTwentyValuesAndTheMapOneALine)
{
    SynthPlugin& p = editor.instance();
    p.setParameter(kVolumeParam, 0.25f);
    p.setParameter(kVelocityCurveParam, 0.75f);
    // As with the menu choice, the dialog's answer must be waiting before the entry is chosen.
    dialogs.saveAnswers.push_back(path("setup.stp"));
    choose(kSave);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "save");
    EXPECT_EQ(dialogs.calls[0].title, "Save Control Setup");
    EXPECT_EQ(dialogs.calls[0].text, "*.stp");

    // Opened in binary so that no line-end translation can hide a carriage return from the check
    // below.
    std::ifstream in(path("setup.stp"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    // 20 set-up values plus 128 map entries. The final line end adds no extra empty line, because
    // getline stops there.
    ASSERT_EQ(all.size(), 148u);
    // Volume is the first of the set-up parameters and the velocity curve the last, so these two
    // lines fix both ends of the order; the loop further down checks all twenty.
    EXPECT_EQ(all[0], "0.250000");
    EXPECT_EQ(all[19], "0.750000");
    for (size_t i = 20; i < 148; ++i)
        EXPECT_EQ(all[i], "0.000000") << i;
    for (size_t i = 0; i < 20; ++i)
    {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%f", p.getParameter(kControllerSetupParameters[i]));
        EXPECT_EQ(all[i], expected) << i;
    }
    // No temporary file stays behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(LearnMenuFixture, ALoadAppliesEveryValueClampedAndTellsTheEditor)
{
    // Carriage return plus line feed must be accepted on loading, although saving writes bare line
    // feeds.
    writeFile("in.stp", setupText(0.1f, 0.5f / 3000.0f, "\r\n"));
    dialogs.openAnswers.push_back(path("in.stp"));
    choose(kLoad);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "open");
    EXPECT_EQ(dialogs.calls[0].title, "Control Setup Loader");
    EXPECT_EQ(dialogs.calls[0].text, "*.stp");
    SynthPlugin& p = editor.instance();
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(p.getParameter(kControllerSetupParameters[i]), 0.1f + 0.01f * i) << i;
    for (int k = 0; k < 128; ++k)
        EXPECT_FLOAT_EQ(p.getParameter(kControllerMapBase + k), 0.000167f) << k; // "%f" of 0.5 / 3000
    EXPECT_EQ(editor.setupLoads, 1);
    // The 20 set-up parameters reach the host; the map does not.
    EXPECT_EQ(automationCount(), 20);
    EXPECT_TRUE(messages().empty());

    // Values beyond 0..1 are clamped as the plug-in clamps, for the host's automation too; a leading
    // plus sign and an exponent read as the C library reads them.
    std::vector<std::string> lines(148, "0.1");
    lines[0] = "7.5";
    lines[1] = "-2";
    lines[2] = "+0.5";
    lines[3] = "25e-2";
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    writeFile("clamped.stp", text);
    // Drops the events of the first load, so that indices 0 and 1 below are the first two set-up
    // values of this file.
    hostEvents().clear();
    ASSERT_TRUE(loadControllerSetup(p, path("clamped.stp").c_str()));
    EXPECT_EQ(p.getParameter(kControllerSetupParameters[0]), 1.0f);
    EXPECT_EQ(p.getParameter(kControllerSetupParameters[1]), 0.0f);
    EXPECT_EQ(p.getParameter(kControllerSetupParameters[2]), 0.5f);
    EXPECT_EQ(p.getParameter(kControllerSetupParameters[3]), 0.25f);
    ASSERT_GE(hostEvents().size(), 2u);
    EXPECT_EQ(hostEvents()[0].value, 1.0f);
    EXPECT_EQ(hostEvents()[1].value, 0.0f);
}

TEST_F(LearnMenuFixture, ABadOrShortFileChangesNothingAndShowsAMessage)
{
    std::string nan = setupText(0.2f, 0.0f);
    // Replaces the first map value, after twenty good set-up lines. A loader that applied values
    // while still reading would already have changed parameters by then.
    nan.replace(nan.find("0.000000"), 8, "nan");
    std::string comma = setupText(0.2f, 0.0f);
    comma.replace(comma.find("0.200000"), 8, "0,200000");
    const std::string tenLines = setupText(0.2f, 0.0f, "\n", 10);
    const std::string tooMany = setupText(0.2f, 0.0f, "\n", 149);
    std::string trailingJunk = setupText(0.2f, 0.0f);
    // Makes the first line "0.200000abc": a number followed by other characters must not pass as
    // that number.
    trailingJunk.insert(trailingJunk.find('\n'), "abc");
    std::string binary(2000, '\0');
    // 102400 spaces, against 1332 bytes for a regular file of 148 eight-character values with line
    // feeds.
    const std::string huge(100 * 1024, ' ');
    struct Case
    {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"ten.stp", tenLines, "Invalid .stp file!"},
        {"many.stp", tooMany, "Invalid .stp file!"},
        {"nan.stp", nan, "Invalid .stp file!"},
        {"comma.stp", comma, "Invalid .stp file!"},
        {"junk.stp", trailingJunk, "Invalid .stp file!"},
        {"empty.stp", "", "Invalid .stp file!"},
        {"zeros.stp", binary, "Invalid .stp file!"},
        {"huge.stp", huge, "Invalid .stp file!"},
        {"missing.stp", "", "Could not read the .stp file!"},
    };
    for (const Case& c : cases)
    {
        // The missing file is never written, which makes it the one case with the "could not read"
        // message; files that can be read but not used are called invalid.
        if (std::string(c.name) != "missing.stp")
            writeFile(c.name, c.text);
        // Must be emptied for each case, since messages() is expected to hold just the one message
        // of the current load.
        dialogs.calls.clear();
        hostEvents().clear();
        const std::vector<float> before = allParameters();
        dialogs.openAnswers.push_back(path(c.name));
        choose(kLoad);
        EXPECT_EQ(allParameters(), before) << c.name;
        EXPECT_TRUE(hostEvents().empty()) << c.name;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(editor.setupLoads, 0) << c.name;
    }
    // A folder named like a set-up file: nothing read either.
    std::filesystem::create_directory(path("folder.stp"));
    dialogs.calls.clear();
    EXPECT_FALSE(loadControllerSetup(editor.instance(), path("folder.stp").c_str()));
    EXPECT_EQ(messages(), std::vector<std::string>{"Could not read the .stp file!"});

    // A cancelled dialog does nothing and says nothing.
    dialogs.calls.clear();
    // No dialog answers are queued any more, which the test dialogs treat as a cancel. Both
    // dialogs still open, hence the two recorded calls.
    choose(kLoad);
    choose(kSave);
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(LearnMenuFixture, AFailedSaveKeepsTheOldFileAndShowsAMessage)
{
    // A folder already has the chosen name, so the save cannot put its file there. The folder must
    // survive the attempt.
    std::filesystem::create_directory(path("taken.stp"));
    dialogs.saveAnswers.push_back(path("taken.stp"));
    choose(kSave);
    EXPECT_EQ(messages(), std::vector<std::string>{"Could not save the .stp file!"});
    EXPECT_TRUE(std::filesystem::is_directory(path("taken.stp")));
    // The parent folders do not exist; the save reports failure instead of creating them.
    EXPECT_FALSE(saveControllerSetup(editor.instance(), (folder + "/no/such/folder/x.stp").c_str()));
}

TEST_F(LearnMenuFixture, ASetUpSavedHereLoadsBackTheSameInAnyNumericLocale)
{
    SynthPlugin& p = editor.instance();
    for (int i = 0; i < 20; ++i)
        p.setParameter(kControllerSetupParameters[i], 0.03f * static_cast<float>(i + 1));
    for (int k = 0; k < 128; k += 3)
        p.setParameter(kControllerMapBase + k, (k + 0.5f) / 3000.0f);
    const std::vector<float> saved = allParameters();

    // A host may run with a locale whose decimal mark is a comma: the file still uses points.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A null result means the locale is not installed and the current one stays in force. The
    // previous name was copied into a string first, because this call may overwrite the buffer it
    // was returned in.
    const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ASSERT_TRUE(saveControllerSetup(p, path("round.stp").c_str()));
    std::ifstream in(path("round.stp"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(','), std::string::npos);

    // Wipes what was saved, so the values compared at the end can only have come from the file.
    for (int i = 0; i < 20; ++i)
        p.setParameter(kControllerSetupParameters[i], 0);
    for (int k = 0; k < 128; ++k)
        p.setParameter(kControllerMapBase + k, 0);
    // Loaded through the menu (the Global page's buttons use the same two calls).
    dialogs.openAnswers.push_back(path("round.stp"));
    choose(kLoad);
    // Restored only after the load, so that reading is tested under the comma locale as well as
    // writing.
    std::setlocale(LC_NUMERIC, previous.c_str());
    const std::vector<float> loaded = allParameters();
    for (int i = 0; i < 20; ++i)
    {
        const int index = kControllerSetupParameters[i];
        // "%f" keeps six decimals, so a value can be off by up to half a unit in the sixth place,
        // 5e-7.
        EXPECT_NEAR(loaded[index], saved[index], 5e-7f) << index;
    }
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(loaded[kControllerMapBase + k], saved[kControllerMapBase + k], 5e-7f) << k;
    if (!commaLocale)
        GTEST_LOG_(INFO) << "no comma locale installed; the locale part ran in the default locale";
}

TEST(LearnMenu, AControlWithoutAParameterTagOpensNoMenu)
{
    TestEditor editor;
    editor.add(new CHorizontalBar(CRect(10, 10, 110, 29), &editor, controls::kUnboundTag, nullptr));
    // 2500 is an ordinary number rather than the unbound marker, but it names no parameter, so
    // this bar must not open a menu either.
    editor.add(new CHorizontalBar(CRect(10, 40, 110, 59), &editor, 2500, nullptr));
    controlstest::RecordingMenuChooser chooser;
    gui::testing::click(editor.window(), CPoint(60, 15), kRButton);
    gui::testing::click(editor.window(), CPoint(60, 45), kRButton);
    EXPECT_TRUE(chooser.seen.empty());
    EXPECT_EQ(editor.window().getNbViews(), 2);
}

TEST(LearnMenu, ThePopupOpensAtTheMouseForAControlInsideAPageContainer)
{
    TestEditor editor(851, 631);
    auto* page = editor.add(new CViewContainer(CRect(38, 372, 814, 560), &editor.window()));
    // The bar's rectangle is relative to the page: in the window its corner is at (38 + 10, 372 +
    // 10) = (48, 382).
    auto* bar = new CHorizontalBar(CRect(10, 10, 110, 29), &editor, kVolumeParam, nullptr);
    page->addView(bar);
    controlstest::RecordingMenuChooser chooser;
    chooser.choices.push_back(kLatch);
    gui::testing::click(editor.window(), CPoint(38 + 60, 372 + 15), kRButton);
    ASSERT_EQ(chooser.seen.size(), 1u);
    // The anchor is in window coordinates: the click at (98, 387) gives (90, 379, 106, 395).
    // Without the page's offset the popup would open near the window's top left corner.
    EXPECT_EQ(chooser.seen[0].anchor, CRect(38 + 52, 372 + 7, 38 + 68, 372 + 23));
    EXPECT_EQ(editor.instance().getParameter(kMidiLearnTargetParam), (kVolumeParam + 0.5f) / 3000.0f);
    EXPECT_EQ(editor.window().getNbViews(), 1);
    // The popup is left behind neither in the window nor in the page, which still holds just the
    // bar.
    EXPECT_EQ(page->getNbViews(), 1);
}
