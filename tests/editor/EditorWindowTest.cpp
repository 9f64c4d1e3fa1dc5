// The editor's window, headless: it opens on the test host, every page renders (checked by pixel
// probes and kept as PNGs in the build folder), clicks, drags and menu picks reach the parameters
// as automation inside edit brackets, and changes made by the host, program changes and learned
// controllers on another thread move the controls at the next idle.

#include "PageTestSupport.h"

#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/TestHooks.h"
#include "params/OptionLists.h"
#include "plugin/UserSettings.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using editortest::EditorTestHost;
using editortest::HostEvent;
using editortest::kPanelRgb;
namespace gt = gui::testing;

namespace
{
// A host with the editor open headless, on the page stored as "Panel".
struct OpenEditor : editortest::HeadlessEditor
{
    explicit OpenEditor(const char* panel = "0") : HeadlessEditor(panel) { settle(); }
};

CPoint centreOf(const CView* view)
{
    CRect r;
    view->getViewSize(r);
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Counts the pixels of the window region rect (window coordinates) that equal the opaque pixels of
// image `image` (of `images` stacked) in bitmap; mismatches go to *different.
long matchesImage(const gui::PixelBuffer& window, const CRect& rect, const CBitmap& bitmap, long image,
                  long images, long* different)
{
    const long h = bitmap.getHeight() / images;
    long same = 0;
    *different = 0;
    for (long y = 0; y < h && y < rect.height(); ++y)
        for (long x = 0; x < bitmap.getWidth() && x < rect.width(); ++x)
        {
            const uint32_t argb =
                bitmap.getPixels()[static_cast<size_t>((image * h + y) * bitmap.getWidth() + x)];
            if ((argb >> 24) != 0xFF)
                continue;
            const uint32_t shown = window.row(static_cast<int>(rect.top + y))[rect.left + x] & 0xFFFFFF;
            (shown == (argb & 0xFFFFFF) ? same : *different)++;
        }
    return same;
}

// Pixels of rect in the window that differ from the same pixels of background (a picture drawn at
// rect's corner): where a text stands on it.
long pixelsOverBackground(const gui::PixelBuffer& window, const CRect& rect, const CBitmap& background)
{
    long differing = 0;
    for (long y = 0; y < rect.height() && y < background.getHeight(); ++y)
        for (long x = 0; x < rect.width() && x < background.getWidth(); ++x)
        {
            const uint32_t argb = background.getPixels()[static_cast<size_t>(y * background.getWidth() + x)];
            if ((argb >> 24) != 0xFF)
                continue;
            if ((window.row(static_cast<int>(rect.top + y))[rect.left + x] & 0xFFFFFF) != (argb & 0xFFFFFF))
                ++differing;
        }
    return differing;
}
} // namespace

TEST(EditorWindow, OpensEmbeddedInTheHostAndKeepsItsSize)
{
    EditorTestHost host;
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, kEditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, kEditorHeight);
    EXPECT_FALSE(host.editor().isOpen());
    EXPECT_STREQ(host.editor().waveNames[50], "Wave");

    writeSetting("Panel", "0");
    ASSERT_EQ(host.openEditor(), 1);
    SynthEditor& editor = host.editor();
    ASSERT_TRUE(editor.isOpen());
    ASSERT_NE(editor.getFrame(), nullptr);
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_EQ(rect->bottom, kEditorHeight);

    // The bound controls of the panel come first, in their order: 18 buttons, 5 mode and 6 shape
    // switches, 40 oscillator knobs, the filter mode switch, 18 filter knobs and the master knob;
    // the pages' bars and switches follow.
    ASSERT_GE(editor.boundControlCount, 89);
    EXPECT_EQ(editor.boundControls[0]->getTag(), kOscStatusBase);
    EXPECT_EQ(editor.boundControls[18]->getTag(), kOscModeBase + 1);
    EXPECT_EQ(editor.boundControls[23]->getTag(), kOscShapingModeBase);
    EXPECT_EQ(editor.boundControls[29]->getTag(), kOscTuningBase);
    EXPECT_EQ(editor.boundControls[69]->getTag(), kFilterModeParam);
    EXPECT_EQ(editor.boundControls[70]->getTag(), kFilterBase);
    EXPECT_EQ(editor.boundControls[71]->getTag(), kFilterBase + kFilterStride);
    EXPECT_EQ(editor.boundControls[88]->getTag(), kVolumeParam);
    for (int i = 0; i < editor.boundControlCount; ++i)
    {
        const long tag = editor.boundControls[i]->getTag();
        ASSERT_LT(tag, kNumParams);
        EXPECT_EQ(editor.boundControls[i]->getValue(), host.plugin().getParameter(tag)) << tag;
        EXPECT_EQ(editor.boundControls[i]->getDefaultValue(), host.plugin().parameters.initTemplate[tag])
            << tag;
    }

    // Rectangles follow the pictures: column A and F, filter B, the tabs and the status line.
    CRect r;
    EXPECT_EQ(editor.oscOnButtons[0]->getViewSize(r), CRect(49, 15, 80, 42));
    EXPECT_EQ(editor.oscTrackButtons[5]->getViewSize(r), CRect(807, 36, 838, 57));
    EXPECT_EQ(editor.oscModulationSwitches[0]->getViewSize(r), CRect(184, 57, 244, 73));
    EXPECT_EQ(editor.oscVolumeKnobs[0]->getViewSize(r), CRect(135, 193, 170, 228));
    EXPECT_EQ(editor.oscVelocityKnobs[0]->getViewSize(r), CRect(138, 146, 167, 174));
    EXPECT_EQ(editor.wavePrevButtons[0]->getViewSize(r), CRect(80, 18, 89, 35));
    EXPECT_EQ(editor.filterPanKnobs[1]->getViewSize(r), CRect(808, 289, 837, 317));
    EXPECT_EQ(editor.filterModeSwitch->getViewSize(r), CRect(10, 308, 70, 324));
    EXPECT_EQ(editor.masterVolumeKnob->getViewSize(r), CRect(536, 573, 571, 608));
    EXPECT_EQ(editor.pageTabs[0]->getViewSize(r), CRect(43, 350, 107, 369));
    EXPECT_EQ(editor.pageTabs[11]->getViewSize(r), CRect(747, 350, 811, 369));
    EXPECT_EQ(editor.pageContainer->getViewSize(r), CRect(38, 372, 814, 560));
    EXPECT_STREQ(editor.statusDisplay->getText(), "Welcome to Mirn!");
    EXPECT_EQ(editor.programMenu->getNbEntries(), 32);
    EXPECT_EQ(editor.ratioMenus[0]->getNbEntries(), 64);
    EXPECT_TRUE(editor.ratioMenus[0]->isColumnBreak(16));
    EXPECT_EQ(editor.waveMenus[0]->getNbEntries(), 3);
    EXPECT_EQ(editor.additiveWaveMenus[0]->getNbEntries(), 39);
    EXPECT_EQ(editor.spectralWaveMenus[0]->getNbEntries(), 32);
    char entry[256];
    ASSERT_TRUE(editor.additiveWaveMenus[0]->getEntry(0, entry));
    EXPECT_STREQ(entry, host.plugin().waves.harmonicNames[0]);
    ASSERT_TRUE(editor.filterTypeMenus[0]->getEntry(1, entry));
    EXPECT_STREQ(entry, "6dB LP");

    host.dispatch(effEditClose);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.boundControlCount, 0);
    EXPECT_EQ(editor.programMenu, nullptr);
    EXPECT_EQ(editor.oscOnButtons[0], nullptr);
    EXPECT_EQ(editor.pageContainer, nullptr);
    host.dispatch(effEditClose); // a second close does nothing
}

TEST(EditorWindow, EveryPageRendersWithItsTabLit)
{
    OpenEditor open;
    SynthEditor& editor = open.editor();
    // A knob's picture follows its value: osc A volume at 0.75 shows strip image int(0.75 x 64).
    open.plugin().setParameter(kOscVolumeBase, 0.75f);
    open.host.idle();
    const std::string folder = editortest::renderFolder();
    for (int page = 0; page < kEditorPageCount; ++page)
    {
        SCOPED_TRACE(page);
        gt::click(*open.frame, centreOf(editor.pageTabs[page]));
        open.host.idle();
        ASSERT_EQ(editor.currentPage, page);
        const gui::PixelBuffer& window = open.draw();
        char path[512];
        std::snprintf(path, sizeof path, "%s/page-%02d.png", folder.c_str(), page);
        EXPECT_TRUE(gui::writePng(window, path));

        // The lit tab shows its lower picture, the others their upper one.
        for (int tab = 0; tab < kEditorPageCount; ++tab)
        {
            CRect r;
            editor.pageTabs[tab]->getViewSize(r);
            long different = 0;
            const long same = matchesImage(window, r, *editor.pageTabs[tab]->getBackground(),
                                           tab == page ? 1 : 0, 2, &different);
            EXPECT_GT(same, 500) << "tab " << tab;
            EXPECT_EQ(different, 0) << "tab " << tab;
        }
        // The knob's frame for its value.
        CRect knob;
        editor.oscVolumeKnobs[0]->getViewSize(knob);
        long different = 0;
        EXPECT_GT(matchesImage(window, knob, *editor.unipolarKnobBitmap, 48, 65, &different), 200);
        EXPECT_EQ(different, 0);
        // The status line's text stands on the display picture.
        CRect status;
        editor.statusDisplay->getViewSize(status);
        EXPECT_GT(pixelsOverBackground(window, status, *editor.displayBitmap), 40);
        // A page whose views are not built yet shows the page colour.
        if (editor.pageViews(page).empty())
        {
            EXPECT_EQ(window.row(372 + 90)[38 + 390], kPanelRgb);
        }
    }
    char stored[8];
    ASSERT_TRUE(readSetting("Panel", stored, sizeof stored));
    EXPECT_STREQ(stored, "11");
}

TEST(EditorWindow, TheStoredPageIsShownAndAForeignOneIsClamped)
{
    const struct
    {
        const char* stored;
        int page;
    } cases[] = {{"10", 10},
                 {"7abc", 7},
                 {"letters", 0},
                 {"", 0},
                 {"12", 11},
                 {"-1", 0},
                 {"99999999999", 11},
                 // The 32-character buffer keeps 31 of them.
                 {"00000000000000000000000000000007", 0},
                 {"000000000000000000000000000000710", 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        OpenEditor open(c.stored);
        EXPECT_EQ(open.editor().currentPage, c.page);
        EXPECT_EQ(open.editor().pageTabs[c.page]->getValue(), 1.0f);
    }
}

TEST(EditorWindow, DragsClicksAndMenusWriteAutomationInsideEditBrackets)
{
    OpenEditor open;
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();

    // A knob drag upwards raises the master volume.
    plugin.setParameter(kVolumeParam, 0.5f);
    open.host.idle();
    open.host.takeEvents();
    const CPoint knob = centreOf(editor.masterVolumeKnob);
    gt::drag(*open.frame, knob, CPoint(knob.h, knob.v - 20), 10);
    float sent = 0;
    EXPECT_TRUE(open.host.automatedInsideEdit(kVolumeParam, &sent));
    EXPECT_GT(plugin.getParameter(kVolumeParam), 0.55f);
    EXPECT_EQ(sent, plugin.getParameter(kVolumeParam));

    // Control + left click puts the knob back to the default of its parameter.
    open.host.takeEvents();
    gt::click(*open.frame, knob, kLButton | kControl);
    EXPECT_FLOAT_EQ(plugin.getParameter(kVolumeParam), plugin.parameters.initTemplate[kVolumeParam]);
    EXPECT_TRUE(open.host.automatedInsideEdit(kVolumeParam));

    // After a re-tag the default is that of the parameter the knob stands for now.
    CLearnKnob* cutoff = editor.filterCutoffKnobs[0];
    const int other = kOscFineTuningBase + 3;
    ASSERT_NE(plugin.parameters.initTemplate[other], plugin.parameters.initTemplate[kFilterBase]);
    editor.retagControl(cutoff, other);
    plugin.setParameter(other, 0.01f);
    open.host.idle();
    gt::click(*open.frame, centreOf(cutoff), kLButton | kControl);
    EXPECT_FLOAT_EQ(plugin.getParameter(other), plugin.parameters.initTemplate[other]);
    EXPECT_NE(plugin.getParameter(kFilterBase), plugin.parameters.initTemplate[other]);
    // Also when a page re-tags with setTag alone: the refresh of the new tag brings the default.
    cutoff->setTag(kFilterBase);
    plugin.setParameter(kFilterBase, 0.02f);
    open.host.idle();
    gt::click(*open.frame, centreOf(cutoff), kLButton | kControl);
    EXPECT_FLOAT_EQ(plugin.getParameter(kFilterBase), plugin.parameters.initTemplate[kFilterBase]);

    const struct
    {
        const char* what;
        CControl* control;
        long buttons;
        std::vector<long> menuPath;
        int index;
        float expected;
    } cases[] = {
        {"on button",
         editor.oscOnButtons[1],
         kLButton,
         {},
         kOscStatusBase + 1,
         plugin.getParameter(kOscStatusBase + 1) >= 0.5f ? 0.0f : 1.0f},
        {"filter mode switch",
         editor.filterModeSwitch,
         kLButton,
         {},
         kFilterModeParam,
         plugin.getParameter(kFilterModeParam) > 0.5f ? 0.5f / 1.99f : 1.5f / 1.99f},
        {"filter type menu", editor.filterTypeMenus[0], kLButton, {1}, kFilterTypeBase, 12.5f / 19.99f},
        {"filter B destination",
         editor.filterDestMenus[1],
         kLButton,
         {3},
         kFilterBase + kFilterStride + 7,
         3.5f / 9.99f},
        {"ratio menu", editor.ratioMenus[2], kLButton, {17}, kOscRatioBase + 2, 17.5f / 63.99f},
        {"destination menu", editor.oscDestMenus[4], kLButton, {5}, kOscDestinationBase + 4, 5.5f / 9.99f},
        {"additive wave", editor.waveMenus[3], kLButton, {1, 4}, kOscWaveBase + 3, (14 + 4 + 0.5f) / 199.99f},
        {"analogue wave", editor.waveMenus[0], kLButton, {0, 13}, kOscWaveBase, 7.5f / 199.99f},
        {"spectral wave", editor.waveMenus[5], kLButton, {2, 31}, kOscWaveBase + 5, 84.5f / 199.99f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open.host.takeEvents();
        gt::ScriptedMenuChooser chooser;
        if (!c.menuPath.empty())
            chooser.paths.push_back(c.menuPath);
        gt::click(*open.frame, centreOf(c.control), c.buttons);
        EXPECT_FLOAT_EQ(plugin.getParameter(c.index), c.expected);
        EXPECT_TRUE(open.host.automatedInsideEdit(c.index));
    }

    // The minus and plus buttons step ratios and waves in menu order, round the ends.
    plugin.setParameter(kOscRatioBase, 63.5f / 63.99f);
    gt::click(*open.frame, centreOf(editor.ratioUpButtons[0]));
    EXPECT_EQ(selectorCode(plugin.getParameter(kOscRatioBase), kOscRatioFactor), 0);
    gt::click(*open.frame, centreOf(editor.ratioDownButtons[0]));
    EXPECT_EQ(selectorCode(plugin.getParameter(kOscRatioBase), kOscRatioFactor), 63);
    plugin.setParameter(kOscWaveBase + 1, 13.5f / 199.99f); // "SqrRez"
    gt::click(*open.frame, centreOf(editor.waveNextButtons[1]));
    EXPECT_EQ(selectorCode(plugin.getParameter(kOscWaveBase + 1), kWaveCodeFactor), 7); // "White Noise"
    plugin.setParameter(kOscWaveBase + 1, 90.5f / 199.99f);                             // a code no entry has
    gt::click(*open.frame, centreOf(editor.waveNextButtons[1]));
    EXPECT_EQ(selectorCode(plugin.getParameter(kOscWaveBase + 1), kWaveCodeFactor), 1);
    gt::click(*open.frame, centreOf(editor.wavePrevButtons[1]));
    gt::click(*open.frame, centreOf(editor.wavePrevButtons[1]));
    EXPECT_EQ(selectorCode(plugin.getParameter(kOscWaveBase + 1), kWaveCodeFactor), 84);

    // A program chosen in the program menu becomes current.
    {
        gt::ScriptedMenuChooser chooser;
        chooser.paths.push_back({6});
        gt::click(*open.frame, centreOf(editor.programMenu));
    }
    EXPECT_EQ(plugin.getProgram(), 6);
    open.host.idle();
    char name[80];
    plugin.getProgramName(name);
    EXPECT_STREQ(editor.programMenu->getTitle(), name);
}

TEST(EditorWindow, ChangesFromOtherThreadsMoveTheControlsAtTheNextIdle)
{
    OpenEditor open;
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();

    // Host automation on another thread.
    std::thread([&] { plugin.setParameter(kOscTuningBase + 2, 0.125f); }).join();
    EXPECT_NE(editor.oscTuningKnobs[2]->getValue(), 0.125f);
    open.host.idle();
    EXPECT_EQ(editor.oscTuningKnobs[2]->getValue(), 0.125f);

    // Menus follow their selector parameters.
    std::thread(
        [&]
        {
            plugin.setParameter(kFilterTypeBase + 1, 1.5f / 19.99f); // "12dB LP"
            plugin.setParameter(kOscRatioBase + 1, 20.5f / 63.99f);
            plugin.setParameter(kOscWaveBase + 2, 1.5f / 199.99f);
            plugin.setParameter(kFilterModeParam, 0.6f);
        })
        .join();
    open.host.idle();
    EXPECT_EQ(editor.ratioMenus[1]->getCurrent(), 20);
    EXPECT_STREQ(editor.waveMenus[2]->getTitle(), "Saw");
    EXPECT_STREQ(editor.filterDestMenus[0]->getTitle(), ">Filter B");
    EXPECT_EQ(editor.filterModeSwitch->textIndex(), 1);

    // A program change on the audio thread (MIDI): every control and the program menu's title.
    std::thread([&] { plugin.setProgram(4); }).join();
    open.host.idle();
    char name[80];
    plugin.getProgramName(name);
    EXPECT_STREQ(editor.programMenu->getTitle(), name);
    EXPECT_EQ(editor.filterTypeMenus[0]->getCurrent(),
              [&]
              {
                  const int type = selectorCode(plugin.getParameter(kFilterTypeBase), kFilterTypeFactor);
                  for (int m = 0; m < kFilterTypeCount; ++m)
                      if (filterTypeMenuOrder[m] == type)
                          return m;
                  return -1;
              }());
    for (int i = 0; i < editor.boundControlCount; ++i)
        EXPECT_EQ(editor.boundControls[i]->getValue(),
                  plugin.getParameter(editor.boundControls[i]->getTag()));

    // A controller learned for osc A's shaping knob, then moved, while audio renders.
    plugin.setParameter(kMidiLearnTargetParam, (kOscShapingBase + 0.5f) / 3000.0f);
    plugin.setParameter(kMidiLatchCommand, kCommandTrigger);
    std::thread(
        [&]
        {
            testing_support::queueMidi(plugin, 0xB0, 21, 100);
            testing_support::render(plugin, 64);
            testing_support::queueMidi(plugin, 0xB0, 21, 32);
            testing_support::render(plugin, 64);
        })
        .join();
    open.host.idle();
    EXPECT_NEAR(plugin.getParameter(kOscShapingBase), 32.0f / 127.0f, 1e-6);
    EXPECT_EQ(editor.oscShapingKnobs[0]->getValue(), plugin.getParameter(kOscShapingBase));
}

TEST(EditorWindow, HoverReadoutAndModifiedSign)
{
    OpenEditor open;
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();

    plugin.setParameter(kVolumeParam, 1.0f);
    open.frame->setPointerState(centreOf(editor.masterVolumeKnob), 0);
    open.host.idle();
    char display[64];
    plugin.getParameterDisplay(kVolumeParam, display);
    EXPECT_EQ(std::string(editor.statusDisplay->getText()), std::string("Volume: ") + display);
    EXPECT_STREQ(editor.getLastReadout(), editor.statusDisplay->getText());

    // Moving to empty panel keeps the last readout.
    open.frame->setPointerState(CPoint(20, 600), 0);
    open.host.idle();
    EXPECT_EQ(std::string(editor.statusDisplay->getText()), std::string("Volume: ") + display);

    // While a knob is dragged the readout follows it, also when the mouse leaves it.
    open.frame->setPointerState(centreOf(editor.oscTuningKnobs[0]), 0);
    open.host.idle();
    ASSERT_EQ(std::string(editor.statusDisplay->getText()).rfind("Osc A Tuning: ", 0), 0u);
    const CPoint knob = centreOf(editor.masterVolumeKnob);
    gt::press(
        *open.frame, knob, kLButton,
        {{CPoint(knob.h + 200, knob.v - 10), kLButton, 10}, {CPoint(knob.h + 200, knob.v - 10), 0, 10}});
    plugin.getParameterDisplay(kVolumeParam, display);
    EXPECT_EQ(std::string(editor.statusDisplay->getText()), std::string("Volume: ") + display);
    EXPECT_EQ(editor.editedControl, nullptr);

    // After a new open the welcome text stays while the mouse points at the control read out last.
    open.host.dispatch(effEditClose);
    ASSERT_EQ(open.host.openEditor(), 1);
    open.frame = editor.getFrame();
    open.frame->setPointerState(centreOf(editor.masterVolumeKnob), 0);
    open.host.idle();
    EXPECT_STREQ(editor.statusDisplay->getText(), "Welcome to Mirn!");
    open.frame->setPointerState(centreOf(editor.oscTuningKnobs[0]), 0);
    open.host.idle();
    EXPECT_EQ(std::string(editor.statusDisplay->getText()).rfind("Osc A Tuning: ", 0), 0u);

    // The modified sign follows the program's modified flag.
    char name[80];
    plugin.getProgramName(name);
    plugin.setParameter(kOscFeedbackBase, 0.3f);
    open.host.idle();
    EXPECT_EQ(std::string(editor.programMenu->getTitle()), std::string(name) + " <<<");
    plugin.setProgram(plugin.getProgram());
    open.host.idle();
    EXPECT_STREQ(editor.programMenu->getTitle(), name);

    // The minus and plus buttons show near their menu only.
    EXPECT_TRUE(editor.wavePrevButtons[2]->dimmed);
    open.frame->setPointerState(centreOf(editor.waveMenus[2]), 0);
    open.host.idle();
    EXPECT_FALSE(editor.wavePrevButtons[2]->dimmed);
    EXPECT_FALSE(editor.waveNextButtons[2]->dimmed);
    EXPECT_TRUE(editor.ratioUpButtons[2]->dimmed);
    open.frame->setPointerState(CPoint(20, 600), 0);
    open.host.idle();
    EXPECT_TRUE(editor.waveNextButtons[2]->dimmed);
}

TEST(EditorWindow, ArrowKeysStepThroughThePrograms)
{
    OpenEditor open;
    SynthPlugin& plugin = open.plugin();
    const struct
    {
        int from, key, to;
    } cases[] = {
        {5, VKEY_LEFT, 29}, {31, VKEY_DOWN, 0}, {3, VKEY_LEFT, 27}, {0, VKEY_UP, 31}, {28, VKEY_RIGHT, 4}};
    for (const auto& c : cases)
    {
        plugin.setProgram(c.from);
        EXPECT_EQ(open.host.dispatch(effEditKeyDown, 0, c.key), 1);
        EXPECT_EQ(plugin.getProgram(), c.to);
        EXPECT_EQ(open.editor().programMenu->getNbEntries(), 32);
    }
    EXPECT_EQ(open.host.dispatch(effEditKeyDown, 'a', 0), 0);
}

TEST(EditorWindow, InfoScreenShowsTheVersionAndLeavesOnAClick)
{
    OpenEditor open("3");
    SynthEditor& editor = open.editor();
    gt::click(*open.frame, CPoint(700, 600));
    open.host.idle();
    ASSERT_TRUE(editor.isInfoScreenShown());
    EXPECT_EQ(open.frame->getNbViews(), 2);
    EXPECT_STREQ(editor.versionLabel->getText(), "Mirn linux version 1.5.0");
    const gui::PixelBuffer& window = open.draw();
    EXPECT_TRUE(gui::writePng(window, (editortest::renderFolder() + "/info-screen.png").c_str()));

    gt::click(*open.frame, CPoint(30, 30));
    open.host.idle();
    EXPECT_FALSE(editor.isInfoScreenShown());
    EXPECT_EQ(editor.currentPage, 3);
    EXPECT_EQ(editor.pageTabs[3]->getValue(), 1.0f);
    EXPECT_TRUE(open.frame->isChild(editor.pageContainer));

    // Closing while the info screen shows frees both view sets.
    gt::click(*open.frame, CPoint(700, 600));
    open.host.idle();
    ASSERT_TRUE(editor.isInfoScreenShown());
    open.host.dispatch(effEditClose);
    EXPECT_EQ(editor.infoCloseButton, nullptr);
}

TEST(EditorWindow, OpenAndCloseTwentyTimes)
{
    EditorTestHost host;
    writeSetting("Panel", "9");
    int boundControls = -1;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        ASSERT_EQ(host.openEditor(), 1);
        host.idle();
        if (cycle == 0)
            boundControls = host.editor().boundControlCount;
        EXPECT_GE(boundControls, 89);
        EXPECT_EQ(host.editor().boundControlCount, boundControls);
        EXPECT_EQ(host.editor().currentPage, 9);
        host.plugin().setParameter(kPlayModeParam, (cycle % 5 + 0.5f) / 4.01f);
        host.idle();
        host.dispatch(effEditClose);
        EXPECT_EQ(host.editor().boundControlCount, 0);
        EXPECT_EQ(host.editor().currentPage, 9);
    }
}

TEST(EditorWindow, AudioThreadWritesWhileTheEditorIdles)
{
    OpenEditor open("6");
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    plugin.setParameter(kMidiLearnTargetParam, (kFilterBase + 0.5f) / 3000.0f);
    plugin.setParameter(kMidiLatchCommand, kCommandTrigger);
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            testing_support::queueMidi(plugin, 0x90, 60, 100);
            for (int block = 0; block < 200; ++block)
            {
                testing_support::queueMidi(plugin, 0xB0, 22, block % 128);
                plugin.setParameter(kOscTuningBase + 1, static_cast<float>(block) / 200.0f);
                if (block == 150)
                    plugin.setProgram(2); // also replaces the learned controller map
                testing_support::render(plugin, 128);
            }
            done = true;
        });
    while (!done)
    {
        open.host.idle();
        open.frame->setPointerState(centreOf(editor.filterCutoffKnobs[0]), 0);
    }
    audio.join();
    open.host.idle();
    EXPECT_EQ(editor.oscTuningKnobs[1]->getValue(), plugin.getParameter(kOscTuningBase + 1));
    EXPECT_EQ(editor.filterCutoffKnobs[0]->getValue(), plugin.getParameter(kFilterBase));
    char name[80];
    plugin.getProgramName(name);
    // The automation after the program change modified it: the title is the name and the sign.
    EXPECT_EQ(std::string(editor.programMenu->getTitle()), std::string(name) + " <<<");
}
