// The Presets, Sequencer and FX pages, headless: each renders its views where they belong (pixel
// probes, PNGs kept in the build folder); programs and banks load and save through the presets
// page's buttons, bank browser, program list and the scripted dialogs, and a save that cannot write
// keeps the old file; the FX page shows each effect type's bars and names and keeps every type's
// settings per slot while the window is open; the Sequencer page shows the set of the play mode.

#include "PageTestSupport.h"

#include "controls/BankBrowser.h"
#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/PresetList.h"
#include "controls/SequencerEditor.h"
#include "controls/StepControls.h"
#include "controls/TextControls.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/TestHooks.h"
#include "params/OptionLists.h"
#include "platform/Dialogs.h"
#include "plugin/UserSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

using editortest::EditorTestHost;
using editortest::HostEvent;
using editortest::inWindow;
using editortest::kLineRgb;
using editortest::kPageX;
using editortest::kPageY;
using editortest::kPanelRgb;
using editortest::pixel;
namespace gt = gui::testing;

namespace
{
constexpr int kPresetsPage = 0, kFxPage = 10; // kSequencerPage is the editor's

// A host with the editor open headless on page, with scripted dialogs.
struct PageEditor : editortest::HeadlessEditor
{
    explicit PageEditor(int page) : HeadlessEditor(std::to_string(page).c_str())
    {
        previousDialogs = platform::setDialogs(&dialogs);
        settle();
    }
    ~PageEditor() { platform::setDialogs(previousDialogs); }
    // A click on view (a view of the page), then the idle that applies what it changed.
    void click(const CView* view)
    {
        gt::click(*frame, centre(view));
        host.idle();
    }
    // A click at (x, y) inside view.
    void clickAt(const CView* view, long x, long y)
    {
        CRect r;
        view->getViewSize(r);
        gt::click(*frame, CPoint(r.left + x + kPageX, r.top + y + kPageY));
        host.idle();
    }
    // Picks entry of an option menu of the page by a click.
    void pick(const CView* menu, long entry)
    {
        gt::ScriptedMenuChooser chooser;
        chooser.paths.push_back({entry});
        click(menu);
    }
    // The automation the host was sent for index, in order.
    std::vector<float> automationOf(int index)
    {
        std::vector<float> values;
        for (const HostEvent& e : host.takeEvents())
            if (e.kind == HostEvent::Automate && e.index == index)
                values.push_back(e.value);
        return values;
    }

    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previousDialogs = nullptr;
};

// Pixels of view's rectangle that are not the panel colour: what the view drew there.
long drawnPixels(const gui::PixelBuffer& window, const CView* view)
{
    const CRect r = inWindow(view);
    long n = 0;
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x)
            n += pixel(window, x, y) != kPanelRgb;
    return n;
}

std::string renderPath(const std::string& name)
{
    return editortest::renderFolder() + "/" + name;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

float playMode(int mode)
{
    return (mode + 0.5f) / kPlayModeFactor;
}

float fxType(int type)
{
    return (type + 0.5f) / kFxTypeFactor;
}

int fxParameter(int slot, int j)
{
    return kFxParamBaseA + kFxSlotStride * slot + j;
}
} // namespace

// ---- Rendering

TEST(PlayingPages, EachPageRendersItsViewsWhereTheyBelong)
{
    PageEditor open(kPresetsPage);
    SynthEditor& editor = open.editor();
    struct Case
    {
        const char* name;
        int page;
        float playModeValue;
        int typeA, typeB;
        std::vector<const CView*> drawn;  // in the page container and drawing something
        std::vector<const CView*> absent; // not in the page container
        int minimumPixels;
    };
    const std::vector<const CView*> presetViews = {
        editor.presetList,        editor.bankBrowser,           editor.renameButton,
        editor.copyButton,        editor.pasteButton,           editor.clearButton,
        editor.programLoadButton, editor.programSaveButton,     editor.compareButton,
        editor.goDefaultButton,   editor.setDefaultButton,      editor.bankLoadButton,
        editor.bankSaveButton,    editor.browserScrollUpButton, editor.browserScrollDownButton,
        editor.browserTopButton,  editor.browserParentButton};
    const std::vector<const CView*> sequencerViews = {
        editor.sequencerEditor,    editor.sequencerPageTabs[0], editor.sequencerPageTabs[1],
        editor.sequencerLabels[0], editor.sequencerLabels[4],   editor.sequencerBars[0],
        editor.sequencerBars[1],   editor.sequencerBars[4],     editor.sequencerSyncSwitch};
    const std::vector<const CView*> arpViews = {
        editor.arpStepEditor, editor.arpLabels[0], editor.arpLabels[7],   editor.arpLabels[8],
        editor.arpLabels[9],  editor.arpBars[0],   editor.arpBars[4],     editor.arpModeMenu,
        editor.arpOctaveMenu, editor.arpStepsMenu, editor.arpLatchSwitch, editor.arpSyncSwitch};
    const Case cases[] = {
        {"presets", kPresetsPage, playMode(0), 0, 0, presetViews, {}, 20},
        {"sequencer", kSequencerPage, playMode(3), 0, 0, sequencerViews, arpViews, 20},
        {"arpeggiator", kSequencerPage, playMode(4), 0, 0, arpViews, sequencerViews, 20},
        {"fx-reverb-gator",
         kFxPage,
         playMode(0),
         9,
         11,
         {editor.effectTitles[0], editor.effectTitles[1], editor.effectTitles[2], editor.effectTypeMenus[0],
          editor.effectTypeMenus[1], editor.effectBars[0][0], editor.effectBars[0][5], editor.effectLabels[5],
          editor.effectBars[1][0], editor.effectBars[1][2], editor.effectBars[1][6], editor.gateRows[1][0],
          editor.gateRows[1][1], editor.effectLabels[20], editor.effectLabels[21], editor.routingSwitch,
          editor.effectBars[0][7], editor.effectBars[1][8]},
         {editor.effectBars[0][6], editor.effectBars[1][3], editor.effectBars[1][4], editor.gateRows[0][0],
          editor.gateRows[0][1]},
         20},
        {"fx-none-waveshaper",
         kFxPage,
         playMode(0),
         0,
         16,
         {editor.effectBars[0][7], editor.effectBars[0][8], editor.effectBars[1][0], editor.effectBars[1][5]},
         {editor.effectBars[0][0], editor.effectBars[0][3], editor.effectBars[0][6], editor.effectBars[1][6],
          editor.gateRows[1][0]},
         20},
    };
    // The browser shows a folder with a sub-folder and a bank, the list a modified program.
    const std::string folder = testing_support::scratchFolder("playing-pages-render");
    std::filesystem::create_directories(folder + "/Factory");
    std::ofstream(folder + "/Pads.fxb") << "bank";
    std::snprintf(editor.bankBrowser->folderPath, sizeof editor.bankBrowser->folderPath, "%s/",
                  folder.c_str());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        open.hostSets(kPlayModeParam, c.playModeValue);
        open.hostSets(kFxTypeParamA, fxType(c.typeA));
        open.hostSets(kFxTypeParamA + 1, fxType(c.typeB));
        open.showPage(c.page);
        ASSERT_EQ(editor.currentPage, c.page);
        const gui::PixelBuffer& window = open.draw();
        EXPECT_TRUE(
            gui::writePng(window, renderPath(std::string("playing-page-") + c.name + ".png").c_str()));
        for (size_t i = 0; i < c.drawn.size(); ++i)
        {
            ASSERT_NE(c.drawn[i], nullptr) << i;
            EXPECT_TRUE(editor.pageContainer->isChild(c.drawn[i])) << i;
            EXPECT_GE(drawnPixels(window, c.drawn[i]), c.minimumPixels) << i;
        }
        for (size_t i = 0; i < c.absent.size(); ++i)
        {
            ASSERT_NE(c.absent[i], nullptr) << i;
            EXPECT_FALSE(editor.pageContainer->isChild(c.absent[i])) << i;
        }
    }
}

TEST(PlayingPages, PanAndSpeedBarsFillFromTheirMiddleTheOthersFromTheLeft)
{
    PageEditor open(kFxPage);
    SynthEditor& editor = open.editor();
    struct Case
    {
        int page;
        float playModeValue;
        CHorizontalBar* bar;
        bool centred;
    };
    const Case cases[] = {
        {kFxPage, playMode(0), editor.effectBars[0][8], true},
        {kFxPage, playMode(0), editor.effectBars[1][8], true},
        {kFxPage, playMode(0), editor.effectBars[0][7], false},
        {kFxPage, playMode(0), editor.effectBars[1][0], false},
        {kSequencerPage, playMode(0), editor.sequencerBars[1], true},
        {kSequencerPage, playMode(0), editor.sequencerBars[0], false},
        {kSequencerPage, playMode(0), editor.sequencerBars[3], false},
        {kSequencerPage, playMode(4), editor.arpBars[0], true},
        {kSequencerPage, playMode(4), editor.arpBars[2], false},
    };
    open.hostSets(kFxTypeParamA + 1, fxType(1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bar->getTag());
        open.hostSets(kPlayModeParam, c.playModeValue);
        open.showPage(c.page);
        open.hostSets(static_cast<int>(c.bar->getTag()), 0.75f);
        const gui::PixelBuffer& window = open.draw();
        const CRect r = inWindow(c.bar);
        EXPECT_TRUE(editor.pageContainer->isChild(c.bar));
        EXPECT_EQ(c.bar->centred, c.centred);
        // At 0.75 a centred bar fills columns 49..73, a plain one 1..73.
        EXPECT_EQ(pixel(window, r.left + 60, r.top + 9), kLineRgb);
        EXPECT_EQ(pixel(window, r.left + 20, r.top + 9) == kLineRgb, !c.centred);
        EXPECT_NE(pixel(window, r.left + 85, r.top + 9), kLineRgb);
    }
}

// ---- FX page

TEST(EffectsPage, EachTypeShowsItsBarsWithTheParameterNames)
{
    PageEditor open(kFxPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    // Bars 0..6 shown per type "None" .. "Waveshaper"; the Gator shows its gate rows for 3 and 4.
    const char* const shownBars[kFxTypeCount] = {
        "-------", "1111111", "1111111", "111111-", "1111111", "1111111", "1111111", "1111---", "11111--",
        "111111-", "1111111", "111---1", "11111--", "1111111", "11-----", "1111111", "111111-"};
    ASSERT_EQ(editor.effectTypeMenus[0]->getNbEntries(), 17);
    for (int slot = 0; slot < kFxSlotCount; ++slot)
        for (int t = 0; t < kFxTypeCount; ++t)
        {
            SCOPED_TRACE(std::to_string(slot) + " type " + kFxTypeTexts[t]);
            open.pick(editor.effectTypeMenus[slot], t);
            EXPECT_EQ(fxTypeFromValue(plugin.getParameter(kFxTypeParamA + slot)), t);
            EXPECT_EQ(editor.effectTypeMenus[slot]->getCurrent(nullptr, false), t);
            for (int j = 0; j < kFxParameterCount; ++j)
            {
                // The label is the host's name of the parameter for this type, less its "FXA:" prefix.
                char hostName[128] = {};
                plugin.getParameterName(fxParameter(slot, j), hostName);
                ASSERT_EQ(std::strncmp(hostName, slot ? "FXB:" : "FXA:", 4), 0) << hostName;
                EXPECT_STREQ(editor.effectLabels[9 * slot + j]->getText(), hostName + 4) << j;
                EXPECT_EQ(editor.pageContainer->isChild(editor.effectBars[slot][j]), shownBars[t][j] == '1')
                    << j;
                EXPECT_EQ(shownBars[t][j] == '1', hostName[4] != 0) << j;
            }
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(editor.pageContainer->isChild(editor.gateRows[slot][r]), t == 11);
            EXPECT_STREQ(editor.effectLabels[18 + 2 * slot]->getText(), t == 11 ? "Left" : "");
            EXPECT_STREQ(editor.effectLabels[19 + 2 * slot]->getText(), t == 11 ? "Right" : "");
        }
    EXPECT_STREQ(editor.effectLabels[7]->getText(), "FX A Mix");
    EXPECT_STREQ(editor.effectLabels[17]->getText(), "FX B Pan");
    EXPECT_STREQ(editor.effectTitles[2]->getText(), "FX Routing");
    EXPECT_STREQ(editor.routingSwitch->texts[1], "Serial");
}

TEST(EffectsPage, SwitchingTypesKeepsEachTypesSettingsPerSlot)
{
    PageEditor open(kFxPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    auto slotValues = [&](int slot)
    {
        std::vector<float> v;
        for (int j = 0; j < 7; ++j)
            v.push_back(plugin.getParameter(fxParameter(slot, j)));
        v.push_back(plugin.getParameter(kFxSlotBase + kFxSlotStride * slot + kFxMixOffset));
        v.push_back(plugin.getParameter(kFxSlotBase + kFxSlotStride * slot + kFxPanOffset));
        return v;
    };
    // Both slots start at "None", whatever effects the current factory program uses.
    open.hostSets(kFxTypeParamA, 0.0f);
    open.hostSets(kFxTypeParamA + 1, 0.0f);
    // The first choice of a type since the window opened brings its defaults, in either slot.
    const std::vector<float> reverbDefaults = {0.69f, 0.79f, 0.09f, 0.97f, 0.06f, 0, 0, 0.11f, 0.5f};
    const std::vector<float> chorusDefaults = {0.481f, 0.44f, 0.42f, 0.36f, 0.98f, 0, 0, 0.36f, 0.5f};
    open.pick(editor.effectTypeMenus[1], 3);
    EXPECT_EQ(slotValues(1), chorusDefaults);
    const std::vector<float> slotB = slotValues(1);
    open.pick(editor.effectTypeMenus[0], 9);
    EXPECT_EQ(slotValues(0), reverbDefaults);
    // The type's defaults are what the init template (and a control + click) give now.
    for (int j = 0; j < 7; ++j)
    {
        EXPECT_EQ(plugin.parameters.initTemplate[fxParameter(0, j)], reverbDefaults[j]);
        EXPECT_EQ(editor.effectBars[0][j]->getDefaultValue(), reverbDefaults[j]);
    }
    EXPECT_EQ(editor.effectBars[0][7]->getDefaultValue(), 0.11f);

    // Changed settings come back after another type, whose first settings are its defaults.
    open.hostSets(fxParameter(0, 1), 0.25f);
    open.hostSets(kFxSlotBase + kFxMixOffset, 0.8f);
    open.hostSets(kFxSlotBase + kFxPanOffset, 0.1f);
    const std::vector<float> changedReverb = slotValues(0);
    open.host.takeEvents();
    open.pick(editor.effectTypeMenus[0], 3);
    EXPECT_EQ(slotValues(0), chorusDefaults);
    // The host saw the type, the nine values in order, and the type again.
    std::vector<int> automated;
    for (const HostEvent& e : open.host.takeEvents())
        if (e.kind == HostEvent::Automate)
            automated.push_back(e.index);
    const std::vector<int> expectedOrder = {kFxTypeParamA, 61, 62, 63, 64, 65, 66, 67, 60, 68, kFxTypeParamA};
    EXPECT_EQ(automated, expectedOrder);
    open.pick(editor.effectTypeMenus[0], 9);
    EXPECT_EQ(slotValues(0), changedReverb);
    EXPECT_EQ(editor.effectBars[0][1]->getValue(), 0.25f);
    // Slot B kept its values and its memory.
    EXPECT_EQ(slotValues(1), slotB);
    open.pick(editor.effectTypeMenus[1], 9);
    EXPECT_EQ(slotValues(1), reverbDefaults);

    // A type value of exactly 1 plays and shows the Waveshaper; its settings are kept under it.
    open.hostSets(kFxTypeParamA, 1.0f);
    EXPECT_EQ(editor.effectTypeMenus[0]->getCurrent(nullptr, false), 16);
    open.hostSets(fxParameter(0, 0), 0.33f);
    const std::vector<float> waveshaper = slotValues(0);
    open.pick(editor.effectTypeMenus[0], 1);
    open.pick(editor.effectTypeMenus[0], 16);
    EXPECT_EQ(slotValues(0), waveshaper);

    // The Gator's rows start with every second step; a click on a row writes only its parameter.
    open.pick(editor.effectTypeMenus[1], 11);
    EXPECT_EQ(editor.gateRows[1][0]->pattern(), 0x5555u);
    EXPECT_EQ(editor.gateRows[1][1]->pattern(), 0x5555u);
    open.host.takeEvents();
    open.clickAt(editor.gateRows[1][1], 18 * 1 + 5, 8); // step 2 (cells of 18 pixels)
    std::vector<HostEvent> events = open.host.takeEvents();
    int writes = 0;
    for (const HostEvent& e : events)
        if (e.kind == HostEvent::Automate)
        {
            ++writes;
            EXPECT_EQ(e.index, kFxParamBaseB + 4);
        }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(editor.gateRows[1][1]->pattern(), 0x5557u);
    EXPECT_EQ(static_cast<unsigned>(plugin.getParameter(kFxParamBaseB + 4) * 65535.9f), 0x5557u);

    // Written by the host while another page shows: labels and defaults follow, no bar is added.
    open.showPage(kSequencerPage);
    open.hostSets(kFxTypeParamA, fxType(14));
    EXPECT_STREQ(editor.effectLabels[0]->getText(), "Amount");
    EXPECT_STREQ(editor.effectLabels[2]->getText(), "");
    EXPECT_EQ(plugin.parameters.initTemplate[fxParameter(0, 0)], 1.0f);
    EXPECT_FALSE(editor.pageContainer->isChild(editor.effectBars[0][0]));
    open.showPage(kFxPage);
    EXPECT_TRUE(editor.pageContainer->isChild(editor.effectBars[0][1]));
    EXPECT_FALSE(editor.pageContainer->isChild(editor.effectBars[0][2]));
}

TEST(EffectsPage, TheMemoryStartsAgainAtEveryOpening)
{
    PageEditor open(kFxPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    open.pick(editor.effectTypeMenus[0], 9);
    open.hostSets(fxParameter(0, 0), 0.2f);
    open.pick(editor.effectTypeMenus[0], 2);
    open.host.dispatch(effEditClose);
    ASSERT_EQ(open.host.openEditor(), 1);
    open.frame = editor.getFrame();
    open.host.idle();
    open.pick(editor.effectTypeMenus[0], 9);
    EXPECT_EQ(plugin.getParameter(fxParameter(0, 0)), 0.69f);
}

// ---- Sequencer page

TEST(SequencerPage, ShowsTheSetOfThePlayModeAndItsTabsAndMenusWrite)
{
    PageEditor open(kSequencerPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    auto* sequencer = static_cast<CSequencerEditor*>(editor.sequencerEditor);
    ASSERT_NE(sequencer, nullptr);
    EXPECT_EQ(editor.sequencerPageTabs[0]->getValue(), 1.0f);
    EXPECT_EQ(editor.sequencerPageTabs[1]->getValue(), 0.0f);
    EXPECT_STREQ(editor.sequencerPageTabs[0]->getText(), "Page 1");
    open.click(editor.sequencerPageTabs[1]);
    EXPECT_EQ(sequencer->lanePage, 1);
    EXPECT_EQ(editor.sequencerPageTabs[0]->getValue(), 0.0f);
    open.click(editor.sequencerPageTabs[0]);
    EXPECT_EQ(sequencer->lanePage, 0);

    // The hidden set's controls stay bound and follow their parameters.
    open.hostSets(kArpSwingParam, 0.4f);
    EXPECT_EQ(editor.arpBars[3]->getValue(), 0.4f);
    EXPECT_TRUE(editor.pageContainer->isChild(editor.sequencerEditor));
    open.hostSets(kPlayModeParam, playMode(4));
    EXPECT_TRUE(editor.pageContainer->isChild(editor.arpStepEditor));
    EXPECT_FALSE(editor.pageContainer->isChild(editor.sequencerEditor));

    struct MenuCase
    {
        CTextOptionMenu* menu;
        long entry;
        int parameter;
        float factor;
    };
    const MenuCase menus[] = {{editor.arpModeMenu, 9, kArpModeParam, kArpModeFactor},
                              {editor.arpOctaveMenu, 2, kArpOctavesParam, kArpOctaveFactor},
                              {editor.arpStepsMenu, 23, kArpNoStepsParam, kStepNumberFactor}};
    for (const MenuCase& m : menus)
    {
        open.pick(m.menu, m.entry);
        EXPECT_EQ(open.automationOf(m.parameter).size(), 1u);
        EXPECT_FLOAT_EQ(plugin.getParameter(m.parameter), (m.entry + 0.5f) / m.factor);
    }
    // The menus follow the host.
    open.hostSets(kArpModeParam, (4 + 0.5f) / kArpModeFactor);
    EXPECT_EQ(editor.arpModeMenu->getCurrent(nullptr, false), 4);
    open.hostSets(kArpOctavesParam, (1 + 0.5f) / kArpOctaveFactor);
    EXPECT_STREQ(editor.arpOctaveMenu->getTitle(), "2");
    open.hostSets(kArpNoStepsParam, (15 + 0.5f) / kStepNumberFactor);
    EXPECT_EQ(editor.arpStepsMenu->getCurrent(nullptr, false), 15);
    // "On" is the arpeggiator's sync below one half.
    open.hostSets(kArpSyncParam, 0.2f);
    EXPECT_STREQ(editor.arpSyncSwitch->texts[0], "On");
    EXPECT_STREQ(editor.sequencerSyncSwitch->texts[2], "Sequencer Syncing Auto");
    const gui::PixelBuffer& window = open.draw();
    EXPECT_TRUE(gui::writePng(window, renderPath("playing-page-arpeggiator-menus.png").c_str()));
}

// ---- Presets page

namespace
{
struct PresetsPage : ::testing::Test
{
    PresetsPage() : open(kPresetsPage), editor(open.editor()), plugin(open.plugin()) {}
    void click(const CView* view) { open.click(view); }
    const platform::ScriptedDialogs::Call& lastCall()
    {
        static const platform::ScriptedDialogs::Call none{};
        return open.dialogs.calls.empty() ? none : open.dialogs.calls.back();
    }
    // Clicks the browser's entry in row (first column) after a redraw has read its listing.
    void clickBrowserRow(int row)
    {
        open.draw();
        open.clickAt(editor.bankBrowser, 20, 20 + 13 * row + 6);
    }
    PageEditor open;
    SynthEditor& editor;
    SynthPlugin& plugin;
    // A folder of each test's own: ctest runs the tests side by side.
    const std::string folder = testing_support::scratchFolder(
        std::string("presets-page-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

std::vector<float> triggers(size_t count)
{
    return std::vector<float>(count, kCommandTrigger);
}
} // namespace

TEST_F(PresetsPage, ProgramsAndBanksLoadAndSaveThroughTheButtonsTheBrowserAndTheDialogs)
{
    platform::ScriptedDialogs& dialogs = open.dialogs;
    char name[] = "Lead";
    plugin.setProgramName(name);
    open.hostSets(kOscFeedbackBase, 0.3f);

    // Program save proposes the program's name; the file is the program file.
    const std::string programPath = folder + "/lead.fxp";
    dialogs.saveAnswers.push_back(programPath);
    open.host.takeEvents();
    click(editor.programSaveButton);
    EXPECT_EQ(lastCall().kind, "save");
    EXPECT_EQ(lastCall().title, "Preset Save");
    EXPECT_EQ(lastCall().text, "Lead.fxp");
    EXPECT_EQ(open.automationOf(kProgramSaveCommand), triggers(1));
    EXPECT_EQ(std::filesystem::file_size(programPath), 10056u);

    // Cancelled, missing and too long paths send no command.
    for (const std::string& answer :
         {std::string(), folder + "/missing.fxp", folder + "/" + std::string(600, 'x')})
    {
        dialogs.openAnswers.push_back(answer);
        click(editor.programLoadButton);
        EXPECT_EQ(lastCall().title, "Preset Loader");
        EXPECT_EQ(lastCall().text, "*.fxp");
        EXPECT_TRUE(open.automationOf(kProgramLoadCommand).empty()) << answer.size();
    }
    dialogs.saveAnswers.push_back(folder + "/" + std::string(600, 'y') + ".fxp");
    click(editor.programSaveButton);
    EXPECT_TRUE(open.automationOf(kProgramSaveCommand).empty());

    // Program load brings the saved values back.
    open.hostSets(kOscFeedbackBase, 0.9f);
    dialogs.openAnswers.push_back(programPath);
    click(editor.programLoadButton);
    EXPECT_EQ(open.automationOf(kProgramLoadCommand), triggers(1));
    EXPECT_EQ(plugin.getParameter(kOscFeedbackBase), 0.3f);
    EXPECT_EQ(editor.oscFeedbackKnobs[0]->getValue(), 0.3f);

    // Bank save proposes "MirnBank.fxb" and clears the bank's modified flag.
    const std::string bankPath = folder + "/MyBank.fxb";
    dialogs.saveAnswers.push_back(bankPath);
    click(editor.bankSaveButton);
    EXPECT_EQ(lastCall().title, "Bank Save");
    EXPECT_EQ(lastCall().text, "MirnBank.fxb");
    EXPECT_EQ(open.automationOf(kBankSaveCommand), triggers(1));
    EXPECT_EQ(std::filesystem::file_size(bankPath), 321948u);
    EXPECT_EQ(plugin.files.bankModified, 0);

    // "Go Def" shows the stored bank folder; the bank is picked in the browser.
    writeSetting("Bank", folder.c_str());
    click(editor.goDefaultButton);
    EXPECT_EQ(std::string(editor.bankBrowser->folderPath), folder + "/");
    open.hostSets(kOscFeedbackBase, 0.6f);
    ASSERT_NE(plugin.files.bankModified, 0);
    const size_t callsBefore = dialogs.calls.size();
    dialogs.messageAnswers.push_back(platform::MessageResult::No);
    clickBrowserRow(0);
    ASSERT_EQ(dialogs.calls.size(), callsBefore + 1);
    EXPECT_EQ(lastCall().kind, "message");
    EXPECT_EQ(lastCall().text,
              "Do you want to load a new bank? \nUnsaved changes of the current bank\nwill be overwritten!");
    EXPECT_TRUE(open.automationOf(kBankLoadCommand).empty());
    EXPECT_EQ(plugin.getParameter(kOscFeedbackBase), 0.6f);

    dialogs.messageAnswers.push_back(platform::MessageResult::Yes);
    clickBrowserRow(0);
    EXPECT_EQ(std::string(editor.bankBrowser->pickedPath), bankPath);
    EXPECT_EQ(open.automationOf(kBankLoadCommand), triggers(1));
    EXPECT_EQ(plugin.getParameter(kOscFeedbackBase), 0.3f);
    EXPECT_EQ(plugin.files.bankModified, 0);
    char shownName[256];
    plugin.copyBankDisplayName(shownName, sizeof shownName);
    EXPECT_STREQ(shownName, "MyBank");
    // With the bank unmodified no question is asked.
    const size_t callsAfter = dialogs.calls.size();
    clickBrowserRow(0);
    EXPECT_EQ(dialogs.calls.size(), callsAfter);
    EXPECT_EQ(open.automationOf(kBankLoadCommand), triggers(1));

    // The bank row's "Load" runs the open dialog for banks.
    open.hostSets(kOscFeedbackBase, 0.7f);
    dialogs.openAnswers.push_back(bankPath);
    click(editor.bankLoadButton);
    EXPECT_EQ(lastCall().title, "Bank Loader");
    EXPECT_EQ(lastCall().text, "*.fxb");
    EXPECT_EQ(plugin.getParameter(kOscFeedbackBase), 0.3f);
    // A file of the wrong size is refused by the plug-in with its message, shown at the idle.
    const std::string shortBank = folder + "/short.fxb";
    std::ofstream(shortBank) << "short";
    dialogs.openAnswers.push_back(shortBank);
    click(editor.bankLoadButton);
    open.host.idle();
    EXPECT_EQ(lastCall().kind, "message");
    EXPECT_EQ(lastCall().text, "Invalid .fxb file!");
}

TEST_F(PresetsPage, StoredFolderArrowsAndTheProgramList)
{
    CBankBrowser& browser = *editor.bankBrowser;
    // "Set Def" stores the folder without its last '/'; "Go Def" adds it again.
    std::filesystem::create_directories(folder + "/inner");
    std::snprintf(browser.folderPath, sizeof browser.folderPath, "%s/", folder.c_str());
    click(editor.setDefaultButton);
    char stored[256];
    readSetting("Bank", stored, sizeof stored);
    EXPECT_EQ(std::string(stored), folder);
    std::snprintf(browser.folderPath, sizeof browser.folderPath, "/");
    click(editor.goDefaultButton);
    EXPECT_EQ(std::string(browser.folderPath), folder + "/");
    writeSetting("Bank", (folder + "/").c_str());
    click(editor.goDefaultButton);
    EXPECT_EQ(std::string(browser.folderPath), folder + "/");
    writeSetting("Bank", "");
    click(editor.goDefaultButton);
    EXPECT_STREQ(browser.folderPath, "/");
    // At the drive list nothing is stored.
    browser.folderPath[0] = 0;
    click(editor.setDefaultButton);
    readSetting("Bank", stored, sizeof stored);
    EXPECT_STREQ(stored, "");
    // The page builds with the stored folder and a '/' added.
    writeSetting("Bank", folder.c_str());
    open.host.dispatch(effEditClose);
    ASSERT_EQ(open.host.openEditor(), 1);
    open.frame = editor.getFrame();
    open.host.idle();
    EXPECT_EQ(std::string(editor.bankBrowser->folderPath), folder + "/");

    // The arrows: one folder up, back to the first entry, scrolled down and up.
    click(editor.browserParentButton);
    EXPECT_EQ(std::string(editor.bankBrowser->folderPath),
              std::filesystem::path(folder).parent_path().string() + "/");
    editor.bankBrowser->firstShown = 3;
    click(editor.browserTopButton);
    EXPECT_EQ(editor.bankBrowser->firstShown, 0);
    editor.bankBrowser->firstShown = 2;
    click(editor.browserScrollUpButton);
    EXPECT_EQ(editor.bankBrowser->firstShown, 1);

    // A name in the program list makes its program current: column 2, row 3 is program 19.
    open.clickAt(editor.presetList, 125 * 2 + 10, 14 + 16 * 3 + 5);
    EXPECT_EQ(plugin.getProgram(), 19);
    // The page's buttons all report to the page, also when released.
    open.host.takeEvents();
    CControl* release = editor.compareButton;
    release->setValue(0);
    editor.valueChanged(nullptr, release);
    EXPECT_TRUE(open.host.takeEvents().empty());
}

TEST_F(PresetsPage, CommandButtonsRenameAndThePresetLabel)
{
    struct CommandCase
    {
        CControl* button;
        int command;
    };
    const CommandCase commands[] = {{editor.compareButton, kCompareCommand},
                                    {editor.copyButton, kCopyCommand},
                                    {editor.pasteButton, kPasteCommand},
                                    {editor.clearButton, kInitCommand}};
    open.host.takeEvents();
    for (const CommandCase& c : commands)
    {
        click(c.button);
        click(c.button);
        EXPECT_EQ(open.automationOf(c.command), triggers(2)) << c.command;
    }

    // Rename: OK with a name renames; cancel sets the same name again; an empty name does nothing.
    char name[] = "Pad";
    plugin.setProgramName(name);
    open.dialogs.textAnswers.push_back({true, "Bass 2"});
    click(editor.renameButton);
    EXPECT_EQ(lastCall().title, "Preset Name");
    EXPECT_EQ(lastCall().text, "New Preset Name");
    char shown[80];
    plugin.getProgramName(shown);
    EXPECT_STREQ(shown, "Bass 2");
    for (const std::pair<bool, std::string>& answer : {std::pair<bool, std::string>{false, ""}, {true, ""}})
    {
        open.dialogs.textAnswers.push_back(answer);
        click(editor.renameButton);
        plugin.getProgramName(shown);
        EXPECT_STREQ(shown, "Bass 2");
    }

    // The label strip under the names asks for the preset label: one character code / 256 each,
    // control characters dropped, at most 49 characters, ended by 0.
    auto labelStrip = [&] { open.clickAt(editor.presetList, 20, 14 + 128 + 6); };
    open.dialogs.textAnswers.push_back({true, "AB"});
    labelStrip();
    EXPECT_EQ(lastCall().title, "Preset Label");
    EXPECT_EQ(lastCall().text, "Enter Preset Label");
    EXPECT_EQ(plugin.getParameter(kPresetLabelBase), 65.0f / 256);
    EXPECT_EQ(plugin.getParameter(kPresetLabelBase + 1), 66.0f / 256);
    EXPECT_EQ(plugin.getParameter(kPresetLabelBase + 2), 0.0f);
    char label[CPresetList::kLabelSize];
    CPresetList::presetLabel(plugin, label);
    EXPECT_STREQ(label, "AB");
    std::string sixty = "C\tD";
    while (sixty.size() < 60)
        sixty += static_cast<char>('a' + sixty.size() % 26);
    open.dialogs.textAnswers.push_back({true, sixty});
    labelStrip();
    CPresetList::presetLabel(plugin, label);
    std::string expected = "CD" + sixty.substr(3, 46); // 49 positions looked at, the tab dropped
    EXPECT_EQ(std::string(label), expected);
    EXPECT_EQ(plugin.getParameter(kPresetLabelBase + 48), 0.0f);
    // Cancel writes the label as read; an empty answer keeps it.
    for (const std::pair<bool, std::string>& answer : {std::pair<bool, std::string>{false, ""}, {true, ""}})
    {
        open.dialogs.textAnswers.push_back(answer);
        labelStrip();
        CPresetList::presetLabel(plugin, label);
        EXPECT_EQ(std::string(label), expected);
    }
}

TEST_F(PresetsPage, ASaveThatCannotWriteKeepsTheOldFile)
{
    const std::string bankPath = folder + "/kept.fxb", programPath = folder + "/kept.fxp";
    open.dialogs.saveAnswers.push_back(bankPath);
    click(editor.bankSaveButton);
    open.dialogs.saveAnswers.push_back(programPath);
    click(editor.programSaveButton);
    const std::string oldBank = readFile(bankPath), oldProgram = readFile(programPath);
    ASSERT_EQ(oldBank.size(), 321948u);
    ASSERT_EQ(oldProgram.size(), 10056u);
    open.hostSets(kOscFeedbackBase, 0.45f);
    char name[] = "Changed";
    plugin.setProgramName(name);

    // Files may grow to 4096 bytes only: every save fails in its write.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    open.dialogs.saveAnswers.push_back(bankPath);
    click(editor.bankSaveButton);
    open.dialogs.saveAnswers.push_back(programPath);
    click(editor.programSaveButton);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readFile(bankPath), oldBank);
    EXPECT_EQ(readFile(programPath), oldProgram);
    EXPECT_NE(plugin.files.bankModified, 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.path() == bankPath || entry.path() == programPath) << entry.path();
    open.host.idle();
    std::vector<std::string> messages;
    for (const auto& call : open.dialogs.calls)
        if (call.kind == "message")
            messages.push_back(call.text);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Could not save the .fxb file!", "Could not save the .fxp file!"}));
}

// ---- The whole editor, headless

TEST(PlayingPages, TourOfAllPagesAndTheInfoScreenByClicksThenClose)
{
    PageEditor open(kPresetsPage);
    SynthEditor& editor = open.editor();
    for (int round = 0; round < 2; ++round)
    {
        for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        {
            open.showPage(page);
            EXPECT_EQ(editor.currentPage, page);
            EXPECT_EQ(editor.pageTabs[page]->getValue(), 1.0f);
            open.draw();
        }
        gt::click(*open.frame, PageEditor::centre(editor.infoButton, false));
        open.host.idle();
        ASSERT_TRUE(editor.isInfoScreenShown());
        open.draw();
        gt::click(*open.frame, PageEditor::centre(editor.infoCloseButton, false));
        open.host.idle();
        EXPECT_FALSE(editor.isInfoScreenShown());
        EXPECT_EQ(editor.currentPage, 11);
        open.hostSets(kPlayModeParam, playMode(4)); // the second round shows the arpeggiator set
    }
    open.host.dispatch(effEditClose);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.effectTypeMenus[0], nullptr);
    EXPECT_EQ(editor.presetList, nullptr);
}
