// The sound-shaping pages and the Global page, headless: each renders with its tabs, bars and
// labels where they belong (pixel probes, PNGs kept in the build folder), its controls follow the
// host's changes at the next idle, the member tabs re-tag the shared controls to the chosen LFO,
// envelope, multi-envelope or step modulator, the menus and buttons write the values the engine
// reads, and a sweep of every parameter of these pages through 0, 0.5, 1 and random values renders
// every page.

#include "PageTestSupport.h"

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/LearnControls.h"
#include "controls/MidiLearnMenu.h"
#include "controls/TextControls.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/TestHooks.h"
#include "params/OptionLists.h"
#include "platform/Dialogs.h"
#include "plugin/UserSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using editortest::EditorTestHost;
using editortest::inWindow;
using editortest::kLineRgb;
using editortest::kPageX;
using editortest::kPageY;
using editortest::kPanelRgb;
using editortest::pixel;
namespace gt = gui::testing;

namespace
{
constexpr int kEasyPage = 1, kAlgPage = 2, kShaperPage = 3, kEnvPage = 4, kMultiEnvPage = 5, kLfoPage = 6,
              kModsPage = 7, kGlobalPage = 11;
constexpr int kOwnPages[] = {kEasyPage, kAlgPage,  kShaperPage,  kEnvPage,   kMultiEnvPage,
                             kLfoPage,  kModsPage, kStepSeqPage, kGlobalPage};

// A host with the editor open headless on page.
struct PageEditor : editortest::HeadlessEditor
{
    explicit PageEditor(int page) : HeadlessEditor(std::to_string(page).c_str()) { settle(); }
    void click(const CView* view, long buttons = kLButton) { gt::click(*frame, centre(view), buttons); }
};

long countPixels(const gui::PixelBuffer& window, const CRect& r, uint32_t rgb)
{
    long n = 0;
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x)
            n += pixel(window, x, y) == rgb;
    return n;
}

long countOtherThan(const gui::PixelBuffer& window, const CRect& r, uint32_t rgb)
{
    return r.width() * r.height() - countPixels(window, r, rgb);
}

// Pixels brighter in red than the line colour: where white (highlighted) text is drawn. The text
// is anti-aliased, so few of them are pure white.
long countHighlighted(const gui::PixelBuffer& window, const CRect& r)
{
    long n = 0;
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x)
            n += (pixel(window, x, y) >> 16) >= 160;
    return n;
}

// The columns of a bar's fill on its middle row, as the bar draws it for value v.
struct Fill
{
    long first, last;
};
Fill expectedFill(const CHorizontalBar* bar, float v)
{
    CRect r = inWindow(bar);
    const long w = static_cast<long>(v * CHorizontalBar::kTravelPixels);
    // The kit's fillRect leaves out the rectangle's first column and row, as the bars expect.
    if (!bar->centred)
        return {r.left + 2, r.left + w + 1};
    return v >= 0.5f ? Fill{r.left + 50, r.left + w + 1} : Fill{r.left + w + 2, r.left + 49};
}

// True when the bar shows its fill for v: the fill's columns on the middle row are in the line
// colour, and so is no column outside them more than two pixels away.
::testing::AssertionResult showsFill(const gui::PixelBuffer& window, const CHorizontalBar* bar, float v)
{
    const CRect r = inWindow(bar);
    const Fill f = expectedFill(bar, v);
    const long y = r.top + 9;
    for (long x = f.first; x <= f.last; ++x)
        if (pixel(window, x, y) != kLineRgb)
            return ::testing::AssertionFailure() << "column " << x - r.left << " is not filled";
    for (long x = r.left + 1; x < r.left + 98; ++x)
        if ((x < f.first - 2 || x > f.last + 2) && pixel(window, x, y) == kLineRgb)
            return ::testing::AssertionFailure() << "column " << x - r.left << " is filled outside";
    return ::testing::AssertionSuccess();
}

// The bound controls of the open window that lie in the page container for page, in order.
std::vector<CControl*> boundControlsOnPage(SynthEditor& editor)
{
    std::vector<CControl*> shown;
    for (int i = 0; i < editor.boundControlCount; ++i)
        if (editor.pageContainer->isChild(editor.boundControls[i]))
            shown.push_back(editor.boundControls[i]);
    return shown;
}

std::string renderPath(const char* name)
{
    return editortest::renderFolder() + "/" + name;
}
} // namespace

TEST(SoundPages, EachPageRendersItsTabsBarsAndLabels)
{
    PageEditor open(kEasyPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    // Members chosen away from the first, so that the lit tab is not the built one.
    plugin.setParameter(kShownLfoParam, (7 + 0.5f) / 9.99f);
    plugin.setParameter(kShownEnvelopeParam, (3 + 0.5f) / 9.99f);
    plugin.setParameter(kShownMultiEnvParam, (2 + 0.5f) / 3.99f);
    plugin.setParameter(kShownStepModParam, (1 + 0.5f) / 2.99f);
    plugin.setParameter(kShownShaperOscParam, (4 + 0.5f) / 5.99f);
    open.host.idle();

    struct Case
    {
        int page;
        CTextSelectButton* const* tabs;
        int tabCount;
        int litTab;
        CHorizontalBar* bar; // a bar of the page and the value it is given
        float barValue;
        CStaticText* label;
        const char* labelText;
    };
    const Case cases[] = {
        {kEasyPage, nullptr, 0, -1, editor.easyBars[1], 0.3f, editor.easyLabels[1], "Global FM"},
        {kEasyPage, nullptr, 0, -1, editor.easyBars[7], 0.8f, editor.easyLabels[17], "FX B Mix"},
        {kAlgPage, nullptr, 0, -1, nullptr, 0, nullptr, nullptr},
        {kShaperPage, editor.shaperOscTabs, 6, 4, nullptr, 0, editor.shaperPdLabel, "Osc After PD"},
        {kEnvPage, editor.envelopeTabs, 9, 3, editor.envelopeBars[6], 0.62f, editor.envelopeLabels[6],
         "Attack Time / Curve"},
        {kEnvPage, editor.envelopeTabs, 9, 3, editor.envelopeBars[12], 0.2f, editor.envelopeLabels[4],
         "Amount"},
        {kMultiEnvPage, editor.multiEnvelopeTabs, 4, 2, editor.keyToEnvBar, 0.7f, editor.keyToEnvLabel,
         "Key > Env"},
        {kLfoPage, editor.lfoTabs, 10, 7, editor.lfoBars[2], 0.25f, editor.lfoLabels[4], "Symmetry"},
        {kModsPage, editor.matrixPageTabs, 2, 0, nullptr, 0, nullptr, nullptr},
        {kStepSeqPage, editor.stepSeqTabs, 3, 1, editor.stepSeqSmoothBar, 0.9f, editor.stepSeqLabels[0],
         "Sequence Start/Stop"},
        {kGlobalPage, nullptr, 0, -1, editor.globalBars[0], 0.1f, editor.globalLabels[0], "Global Tuning"},
        {kGlobalPage, nullptr, 0, -1, editor.globalBars[23], 0.55f, editor.globalLabels[31],
         "Ex. Con. Setup"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        open.showPage(c.page);
        ASSERT_EQ(editor.currentPage, c.page);
        if (c.bar)
        {
            ASSERT_TRUE(editor.pageContainer->isChild(c.bar));
            open.hostSets(static_cast<int>(c.bar->getTag()), c.barValue);
            EXPECT_EQ(c.bar->getValue(), plugin.getParameter(c.bar->getTag()));
        }
        const gui::PixelBuffer& window = open.draw();
        char name[64];
        std::snprintf(name, sizeof name, "sound-page-%02d.png", c.page);
        EXPECT_TRUE(gui::writePng(window, renderPath(name).c_str()));

        // The lit page tab is drawn in its lit image (the panel test checks the pictures); here the
        // page-local tab of the chosen member has white text, the others none.
        for (int t = 0; t < c.tabCount; ++t)
        {
            ASSERT_NE(c.tabs[t], nullptr);
            ASSERT_TRUE(editor.pageContainer->isChild(c.tabs[t])) << t;
            const long white = countHighlighted(window, inWindow(c.tabs[t]));
            if (t == c.litTab)
                EXPECT_GT(white, 15) << "tab " << t;
            else
                EXPECT_EQ(white, 0) << "tab " << t;
        }
        if (c.bar)
        {
            EXPECT_TRUE(showsFill(window, c.bar, c.bar->getValue()));
        }
        if (c.label)
        {
            ASSERT_TRUE(editor.pageContainer->isChild(c.label));
            EXPECT_STREQ(c.label->getText(), c.labelText);
            EXPECT_GT(countPixels(window, inWindow(c.label), kLineRgb) +
                          countOtherThan(window, inWindow(c.label), kPanelRgb),
                      40);
        }
    }
}

TEST(SoundPages, LabelsAndPlacesFollowTheTables)
{
    PageEditor open(kGlobalPage);
    SynthEditor& editor = open.editor();
    CRect r;
    // Global: column c = i / 8, row i mod 8, x = 13 + 192c, y = 23r; bars counted in table order.
    EXPECT_STREQ(editor.globalLabels[12]->getText(), "Oversampling");
    EXPECT_EQ(editor.oversamplingMenu->getViewSize(r),
              CRect(13 + 192 + 79, 23 * 4 + 6, 13 + 192 + 179, 23 * 4 + 22));
    EXPECT_EQ(editor.globalBars[0]->getTag(), kGlobalTuningParam);
    EXPECT_TRUE(editor.globalBars[0]->centred);
    EXPECT_EQ(editor.globalBars[23]->getTag(), kDryPanParam);
    EXPECT_EQ(editor.globalBars[23]->getViewSize(r),
              CRect(13 + 576 + 79, 23 * 6 + 5, 13 + 576 + 179, 23 * 6 + 24));
    EXPECT_EQ(editor.globalBars[22]->getTag(), kDryVolumeParam);
    EXPECT_FALSE(editor.globalBars[22]->centred);
    const int switchTags[4] = {kTempoModeParam, kOverFilterParam, kOscVolumeRangeParam, kEqualizerParam};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(editor.globalSwitches[s]->getTag(), switchTags[s]);
    EXPECT_EQ(editor.globalSwitches[1]->highlight, 1);
    EXPECT_EQ(editor.globalSwitches[0]->highlight, -1);
    EXPECT_STREQ(editor.globalLabels[30]->getText(), "Dry Pan");
    EXPECT_EQ(editor.setupSaveButton->getViewSize(r), CRect(723, 166, 768, 182));

    // Easy: only "Global FM" fills from the left.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(editor.easyBars[i]->centred, i != 1) << i;
    EXPECT_STREQ(editor.easyLabels[0]->getText(), "Global Transpose");
    EXPECT_EQ(editor.easyBars[17]->getViewSize(r), CRect(31 + 480 + 109, 19 + 125, 31 + 480 + 209, 19 + 144));

    // Env: "Volume" below the eight other tabs; a bottom label and its bar share a pixel row.
    EXPECT_EQ(editor.envelopeTabs[0]->getViewSize(r), CRect(10, 160, 71, 176));
    EXPECT_EQ(editor.envelopeTabs[1]->getViewSize(r), CRect(10, 8, 71, 24));
    EXPECT_EQ(editor.envelopeTabs[8]->getViewSize(r), CRect(10, 141, 71, 157));
    EXPECT_EQ(editor.envelopeLabels[2]->getViewSize(r), CRect(372, 143, 472, 159));
    EXPECT_EQ(editor.envelopeBars[2]->getViewSize(r), CRect(372, 158, 472, 177));
    EXPECT_EQ(editor.envelopeBars[14]->getViewSize(r), CRect(670, 118, 770, 137));

    // Multi-Env: the key tracking bar lies on the centred picture but fills from the left.
    EXPECT_FALSE(editor.keyToEnvBar->centred);
    EXPECT_EQ(editor.keyToEnvBar->getBackground(), editor.bipolarBarBitmap);
    EXPECT_EQ(editor.envSyncSwitch->highlight, 0);
    EXPECT_STREQ(editor.multiEnvelopeTabs[3]->getText(), "Free D");

    // LFO: two columns of five tabs; "Speed" alone in the fourth column.
    EXPECT_EQ(editor.lfoTabs[6]->getViewSize(r), CRect(82, 50, 142, 66));
    EXPECT_EQ(editor.lfoBars[6]->getViewSize(r), CRect(553, 31, 653, 50));
    EXPECT_EQ(editor.lfoShapeMenu->getViewSize(r), CRect(205, 32, 305, 48));
    EXPECT_EQ(editor.lfoAmountBar->getViewSize(r), CRect(170, 29, 185, 171));

    // Step Seq, Mods, PD/WS, Alg.
    EXPECT_EQ(editor.stepSeqEndMenu->getViewSize(r), CRect(701, 31, 746, 47));
    EXPECT_EQ(editor.stepSeqStartMenu->getNbEntries(), 16);
    EXPECT_TRUE(editor.stepSeqSpeedBar->centred);
    EXPECT_STREQ(editor.matrixPageTabs[1]->getText(), "Page 2");
    EXPECT_EQ(editor.shaperWsLabel->getViewSize(r), CRect(666, 131, 766, 151));
    EXPECT_EQ(editor.algorithmPrev->getViewSize(r), CRect(60, 8, 86, 24));
    EXPECT_EQ(editor.algorithmNext->getViewSize(r), CRect(90, 8, 116, 24));
}

TEST(SoundPages, ControlsFollowTheHostAtTheNextIdle)
{
    PageEditor open(kEasyPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    std::mt19937 random(18);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int page : kOwnPages)
    {
        SCOPED_TRACE(page);
        open.showPage(page);
        const std::vector<CControl*> shown = boundControlsOnPage(editor);
        if (page != kAlgPage && page != kShaperPage && page != kModsPage)
        {
            EXPECT_FALSE(shown.empty());
        }
        std::vector<float> sent;
        for (CControl* control : shown)
        {
            sent.push_back(unit(random));
            plugin.setParameter(static_cast<int>(control->getTag()), sent.back());
        }
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_NE(shown[i]->getValue(), sent[i]) << shown[i]->getTag() << " moved before the idle";
        open.host.idle();
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->getValue(), plugin.getParameter(shown[i]->getTag())) << shown[i]->getTag();
    }

    // The menus, which are not bound, follow through the page refreshes.
    open.showPage(kGlobalPage);
    open.hostSets(kPlayModeParam, (2 + 0.5f) / 4.01f);
    open.hostSets(kPortModeParam, (3 + 0.5f) / 4.99f);
    open.hostSets(kOversamplingParam, (1 + 0.5f) / 2.99f);
    EXPECT_EQ(editor.playModeMenu->getCurrent(), 2);
    EXPECT_EQ(editor.portModeMenu->getCurrent(), 3);
    EXPECT_EQ(editor.oversamplingMenu->getCurrent(), 1);
    open.showPage(kLfoPage);
    const int lfo = selectorCode(plugin.getParameter(kShownLfoParam), 9.99f);
    open.hostSets(kLfoShapeBase + lfo, (5 + 0.5f) / 5.99f);
    EXPECT_EQ(editor.lfoShapeMenu->getCurrent(), 5);
    open.showPage(kStepSeqPage);
    const int s = selectorCode(plugin.getParameter(kShownStepModParam), 2.999f);
    open.hostSets(kStepEndBase + s, (11 + 0.5f) / 15.99f);
    EXPECT_EQ(editor.stepSeqEndMenu->getCurrent(), 11);
    EXPECT_STREQ(editor.stepSeqEndMenu->getTitle(), "12");
    open.hostSets(kFmAlgorithmParam, (25 + 0.5f) / 99.99f);
    EXPECT_STREQ(editor.algorithmName->getText(), "#26 A-B-C-D-E-F");
}

TEST(SoundPages, MemberTabsRetagTheControlsToTheChosenMember)
{
    PageEditor open(kLfoPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();

    // LFO "Free B" (7): bars, switches, the shape menu and the amount bar move to LFO 7.
    open.click(editor.lfoTabs[7]);
    EXPECT_FLOAT_EQ(plugin.getParameter(kShownLfoParam), 7.5f / 9.99f);
    EXPECT_TRUE(open.host.automatedInsideEdit(kShownLfoParam));
    open.host.idle();
    const int lfoTags[7] = {307, 317, 297, 327, 287, 337, 267};
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(editor.lfoBars[b]->getTag(), lfoTags[b]);
    EXPECT_EQ(editor.lfoSwitches[0]->getTag(), 617);
    EXPECT_EQ(editor.lfoSwitches[1]->getTag(), 627);
    EXPECT_TRUE(editor.pageContainer->isChild(editor.lfoAmountBar));
    EXPECT_TRUE(editor.pageContainer->isChild(editor.lfoAmountLabel));
    EXPECT_EQ(editor.lfoAmountBar->getTag(), 277);
    for (int t = 0; t < 10; ++t)
        EXPECT_EQ(editor.lfoTabs[t]->getValue(), t == 7 ? 1.0f : 0.0f);
    // The host moves LFO 7's speed and the shape; the re-tagged bar and the menu follow.
    open.hostSets(kLfoSpeedBase + 7, 0.375f);
    EXPECT_EQ(editor.lfoBars[6]->getValue(), 0.375f);
    open.hostSets(kLfoSpeedBase, 0.9f);
    EXPECT_EQ(editor.lfoBars[6]->getValue(), 0.375f);
    // A shape pick writes the LFO selected at the moment of the pick.
    {
        gt::ScriptedMenuChooser chooser;
        chooser.paths.push_back({3});
        open.click(editor.lfoShapeMenu);
    }
    EXPECT_FLOAT_EQ(plugin.getParameter(kLfoShapeBase + 7), 3.5f / 5.99f);
    EXPECT_TRUE(open.host.automatedInsideEdit(kLfoShapeBase + 7));
    // "PWM B" hides the amount bar and its label; the bar keeps its last tag.
    open.click(editor.lfoTabs[1]);
    open.host.idle();
    EXPECT_FALSE(editor.pageContainer->isChild(editor.lfoAmountBar));
    EXPECT_FALSE(editor.pageContainer->isChild(editor.lfoAmountLabel));
    EXPECT_EQ(editor.lfoAmountBar->getTag(), 277);
    EXPECT_EQ(editor.lfoBars[0]->getTag(), kKeyToLfoSpeedBase + 1);
    // The defaults are those of the parameters the bars stand for now.
    EXPECT_EQ(editor.lfoBars[0]->getDefaultValue(), plugin.parameters.initTemplate[kKeyToLfoSpeedBase + 1]);

    // Env: the tabs pick the slot; the volume envelope shows the velocity bar, an oscillator
    // envelope the amount bar, a filter envelope neither. The velocity bar is re-tagged with the
    // others (29 + slot) but stays hidden for every slot but the volume envelope.
    open.showPage(kEnvPage);
    const struct
    {
        int slot;
        bool velocityShown, amountShown;
    } envCases[] = {
        {3, false, true}, {0, true, false}, {7, false, false}, {8, false, false}, {6, false, true}};
    for (const auto& c : envCases)
    {
        SCOPED_TRACE(c.slot);
        open.click(editor.envelopeTabs[c.slot]);
        EXPECT_FLOAT_EQ(plugin.getParameter(kShownEnvelopeParam), (c.slot + 0.5f) / 9.99f);
        open.host.idle();
        EXPECT_EQ(editor.pageContainer->isChild(editor.envelopeBars[0]), c.velocityShown);
        EXPECT_EQ(editor.pageContainer->isChild(editor.envelopeLabels[0]), c.velocityShown);
        EXPECT_EQ(editor.pageContainer->isChild(editor.envelopeBars[4]), c.amountShown);
        EXPECT_EQ(editor.pageContainer->isChild(editor.envelopeLabels[4]), c.amountShown);
        const int bases[15] = {29, 250, 230, 240, 220, 120, 130, 150, 160, 180, 200, 140, 170, 190, 210};
        for (int b = 0; b < 15; ++b)
            EXPECT_EQ(editor.envelopeBars[b]->getTag(), bases[b] + c.slot) << b;
        EXPECT_EQ(editor.lastEnvelopeSlot, c.slot);
        open.hostSets(kDecayTimeBase + c.slot, 0.125f + 0.01f * c.slot);
        EXPECT_EQ(editor.envelopeBars[8]->getValue(), plugin.getParameter(kDecayTimeBase + c.slot));
    }
    // A host change of the slot while another page shows re-tags the bars; which of the velocity
    // and amount bars shows is chosen when the page shows again.
    open.showPage(kEasyPage);
    open.hostSets(kShownEnvelopeParam, 0.05f);
    EXPECT_EQ(editor.envelopeBars[5]->getTag(), kPreDelayTimeBase);
    EXPECT_EQ(editor.envelopeTabs[0]->getValue(), 1.0f);
    open.showPage(kEnvPage);
    EXPECT_TRUE(editor.pageContainer->isChild(editor.envelopeBars[0]));
    // Slot 9, which no tab selects, lights no tab and shows its own parameters.
    open.hostSets(kShownEnvelopeParam, 0.95f);
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(editor.envelopeTabs[t]->getValue(), 0.0f);
    EXPECT_EQ(editor.envelopeBars[6]->getTag(), kAttackTimeBase + 9);

    // Multi-Env: "Free C" re-tags the five controls to M-Env C.
    open.showPage(kMultiEnvPage);
    open.click(editor.multiEnvelopeTabs[2]);
    EXPECT_FLOAT_EQ(plugin.getParameter(kShownMultiEnvParam), 2.5f / 3.99f);
    open.host.idle();
    EXPECT_EQ(editor.envLengthBar->getTag(), kMultiEnvLengthBase + 2);
    EXPECT_EQ(editor.envSyncSwitch->getTag(), kMultiEnvSyncBase + 2);
    EXPECT_EQ(editor.envReleaseSwitch->getTag(), kMultiEnvReleaseBase + 2);
    EXPECT_EQ(editor.envLoopSwitch->getTag(), kMenvLoopFirst + 2);
    EXPECT_EQ(editor.keyToEnvBar->getTag(), kMultiEnvKeyToEnvBase + 2);
    for (int index :
         {kMultiEnvLengthBase + 2, kMultiEnvSyncBase + 2, kMenvLoopFirst + 2, kMultiEnvKeyToEnvBase + 2})
    {
        const float v = plugin.getParameter(index) > 0.5f ? 0.1f : 0.9f;
        open.hostSets(index, v);
        EXPECT_EQ(editor.findBoundControl(index)->getValue(), v) << index;
    }

    // Step Seq B: switch and bars re-tagged, the step numbers shown as the menus' titles.
    open.showPage(kStepSeqPage);
    plugin.setParameter(kStepStartBase + 1, 0.5f);
    plugin.setParameter(kStepEndBase + 1, 1.0f);
    open.click(editor.stepSeqTabs[1]);
    EXPECT_FLOAT_EQ(plugin.getParameter(kShownStepModParam), 1.5f / 2.99f);
    open.host.idle();
    EXPECT_EQ(editor.stepSeqResetSwitch->getTag(), kStepResetModeFirst + 1);
    EXPECT_EQ(editor.stepSeqSpeedBar->getTag(), kStepSpeedBase + 1);
    EXPECT_EQ(editor.stepSeqSmoothBar->getTag(), kStepSmoothBase + 1);
    EXPECT_EQ(editor.stepSeqStartMenu->getCurrent(), 7);
    EXPECT_STREQ(editor.stepSeqStartMenu->getTitle(), "8");
    EXPECT_STREQ(editor.stepSeqEndMenu->getTitle(), "16");
    // A pick in the end menu of Step B writes 634 and shows the entry's number.
    {
        gt::ScriptedMenuChooser chooser;
        chooser.paths.push_back({4});
        open.click(editor.stepSeqEndMenu);
    }
    EXPECT_FLOAT_EQ(plugin.getParameter(kStepEndBase + 1), 4.5f / 15.99f);
    EXPECT_TRUE(open.host.automatedInsideEdit(kStepEndBase + 1));
    EXPECT_STREQ(editor.stepSeqEndMenu->getTitle(), "5");
    open.hostSets(kStepSpeedBase + 1, 0.3f);
    EXPECT_EQ(editor.stepSeqSpeedBar->getValue(), 0.3f);

    // PD/WS: a tab writes 1429 and the refresh lights it.
    open.showPage(kShaperPage);
    open.click(editor.shaperOscTabs[5]);
    EXPECT_FLOAT_EQ(plugin.getParameter(kShownShaperOscParam), 5.5f / 5.99f);
    open.host.idle();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(editor.shaperOscTabs[t]->getValue(), t == 5 ? 1.0f : 0.0f);

    // Mods: the page tabs switch each other off and write no parameter.
    open.showPage(kModsPage);
    EXPECT_EQ(editor.matrixPageTabs[0]->getValue(), 1.0f);
    open.host.takeEvents();
    open.click(editor.matrixPageTabs[1]);
    EXPECT_EQ(editor.matrixPageTabs[0]->getValue(), 0.0f);
    EXPECT_EQ(editor.matrixPageTabs[1]->getValue(), 1.0f);
    EXPECT_TRUE(open.host.takeEvents().empty());
}

TEST(SoundPages, AProgramChangeRetagsToThatProgramsMembers)
{
    PageEditor open(kLfoPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    plugin.setProgram(1);
    open.host.idle();
    // Select members in program 2, then come back to it from program 1.
    plugin.setProgram(2);
    plugin.setParameter(kShownLfoParam, 4.5f / 9.99f);
    plugin.setParameter(kShownEnvelopeParam, 2.5f / 9.99f);
    plugin.setParameter(kShownStepModParam, 2.5f / 2.99f);
    plugin.setParameter(kShownMultiEnvParam, 3.5f / 3.99f);
    plugin.setProgram(1);
    open.host.idle();
    plugin.setProgram(2);
    open.host.idle();
    EXPECT_EQ(editor.lfoBars[6]->getTag(), kLfoSpeedBase + 4);
    EXPECT_EQ(editor.envelopeBars[6]->getTag(), kAttackTimeBase + 2);
    EXPECT_EQ(editor.stepSeqSpeedBar->getTag(), kStepSpeedBase + 2);
    EXPECT_EQ(editor.envLengthBar->getTag(), kMultiEnvLengthBase + 3);
    for (int i = 0; i < editor.boundControlCount; ++i)
        EXPECT_EQ(editor.boundControls[i]->getValue(),
                  plugin.getParameter(editor.boundControls[i]->getTag()));
}

TEST(SoundPages, GlobalMenusSwitchAndSetupFiles)
{
    PageEditor open(kGlobalPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();

    // Each menu entry writes the value its parameter's reader takes back as that entry.
    const struct
    {
        CTextOptionMenu* menu;
        int index;
        float factor;
        int count;
    } menus[] = {{editor.playModeMenu, kPlayModeParam, 4.01f, 5},
                 {editor.portModeMenu, kPortModeParam, 4.99f, 5},
                 {editor.oversamplingMenu, kOversamplingParam, 2.99f, 3}};
    for (const auto& m : menus)
        for (int entry = 0; entry < m.count; ++entry)
        {
            SCOPED_TRACE(m.index);
            SCOPED_TRACE(entry);
            open.host.takeEvents();
            {
                gt::ScriptedMenuChooser chooser;
                chooser.paths.push_back({entry});
                open.click(m.menu);
            }
            EXPECT_EQ(selectorCode(plugin.getParameter(m.index), m.factor), entry);
            EXPECT_TRUE(open.host.automatedInsideEdit(m.index));
            open.host.idle();
            EXPECT_EQ(m.menu->getCurrent(), entry);
        }
    // "Arpeggiator" is stored as 1.
    EXPECT_EQ(plugin.getParameter(kPlayModeParam), 1.0f);
    open.hostSets(kPlayModeParam, 0.0f);

    // The volume range switch keeps each oscillator's level in dB.
    const float before[3] = {0.0f, 1.0f, 0.6f};
    for (int o = 0; o < 3; ++o)
        plugin.setParameter(kOscVolumeBase + o, before[o]);
    open.hostSets(kOscVolumeRangeParam, 0.0f);
    open.click(editor.globalSwitches[2]);
    EXPECT_GE(plugin.getParameter(kOscVolumeRangeParam), 0.5f);
    EXPECT_NEAR(plugin.getParameter(kOscVolumeBase), 30.0f / 70.0f, 1e-6);
    EXPECT_EQ(plugin.getParameter(kOscVolumeBase + 1), 1.0f);
    EXPECT_NEAR(plugin.getParameter(kOscVolumeBase + 2) * 70 - 60, 0.6f * 40 - 30, 1e-4);
    open.host.idle();
    EXPECT_EQ(editor.oscVolumeKnobs[0]->getValue(), plugin.getParameter(kOscVolumeBase));
    plugin.setParameter(kOscVolumeBase + 3, 0.0f); // -60 dB
    open.click(editor.globalSwitches[2]);
    EXPECT_LT(plugin.getParameter(kOscVolumeRangeParam), 0.5f);
    EXPECT_EQ(plugin.getParameter(kOscVolumeBase + 3), 0.0f); // clamped to -30 dB
    EXPECT_NEAR(plugin.getParameter(kOscVolumeBase + 2), 0.6f, 1e-5);

    // The set-up "Save" writes 148 lines that "Load" reads back; a cancelled dialog does nothing.
    const std::string folder = testing_support::scratchFolder("global-setup");
    const std::string path = folder + "/setup.stp";
    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previous = platform::setDialogs(&dialogs);
    for (int n = 0; n < kControllerCount; ++n)
        plugin.setParameter(kControllerMapBase + n, n % 3 ? 0.0f : (n + 10.5f) / 3000.0f);
    plugin.setParameter(kTempoParam, 0.321f);
    dialogs.saveAnswers.push_back(path);
    open.click(editor.setupSaveButton);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Save Control Setup");
    EXPECT_EQ(dialogs.calls[0].text, "*.stp");
    std::ifstream saved(path, std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    const std::string content = text.str();
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 148);
    EXPECT_EQ(content.find('\r'), std::string::npos);
    EXPECT_EQ(content.substr(content.size() - 9), "0.000000\n");

    plugin.setParameter(kTempoParam, 0.9f);
    plugin.setParameter(kControllerMapBase, 0.5f);
    open.host.takeEvents();
    dialogs.openAnswers.push_back(""); // cancelled
    open.click(editor.setupLoadButton);
    EXPECT_EQ(plugin.getParameter(kTempoParam), 0.9f);
    dialogs.openAnswers.push_back(path);
    open.click(editor.setupLoadButton);
    EXPECT_EQ(dialogs.calls.back().title, "Control Setup Loader");
    EXPECT_NEAR(plugin.getParameter(kTempoParam), 0.321f, 5e-7);
    EXPECT_NEAR(plugin.getParameter(kControllerMapBase), 10.5f / 3000.0f, 5e-7);
    // The 20 set-up parameters reach the host as automation, the controller map does not.
    const std::vector<editortest::HostEvent> events = open.host.takeEvents();
    auto automated = [&events](int index)
    {
        return std::any_of(events.begin(), events.end(),
                           [index](const editortest::HostEvent& e)
                           { return e.kind == editortest::HostEvent::Automate && e.index == index; });
    };
    EXPECT_TRUE(automated(kTempoParam));
    EXPECT_TRUE(automated(kVelocityCurveParam));
    EXPECT_FALSE(automated(kControllerMapBase));
    open.host.idle();
    EXPECT_EQ(editor.findBoundControl(kTempoParam)->getValue(), plugin.getParameter(kTempoParam));
    platform::setDialogs(previous);
}

TEST(SoundPages, AlgorithmButtonsStepAndTheOscillatorsFollow)
{
    PageEditor open(kAlgPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    open.hostSets(kFmAlgorithmParam, 0.0f);
    EXPECT_STREQ(editor.algorithmName->getText(), "#1 ABCDEF");
    for (int o = 0; o < 6; ++o)
        EXPECT_STREQ(editor.oscDestMenus[o]->getTitle(), "");
    for (int o = 1; o < 6; ++o)
        EXPECT_EQ(editor.oscModulationSwitches[o - 1]->count, 2);

    // The previous button at algorithm 0 does nothing; next steps one per press.
    open.click(editor.algorithmPrev);
    EXPECT_EQ(editor.currentFmAlgorithm(), 0);
    for (int step = 1; step <= 25; ++step)
    {
        open.click(editor.algorithmNext);
        open.host.idle();
        ASSERT_EQ(editor.currentFmAlgorithm(), step);
    }
    EXPECT_TRUE(open.host.automatedInsideEdit(kFmAlgorithmParam));
    EXPECT_STREQ(editor.algorithmName->getText(), "#26 A-B-C-D-E-F");
    for (int o = 0; o < 5; ++o)
    {
        char title[16];
        std::snprintf(title, sizeof title, ">Osc %c", 'B' + o);
        EXPECT_STREQ(editor.oscDestMenus[o]->getTitle(), title);
    }
    EXPECT_STREQ(editor.oscDestMenus[5]->getTitle(), "");
    for (int o = 1; o < 6; ++o)
        EXPECT_EQ(editor.oscModulationSwitches[o - 1]->count, 3);

    // "#17 (ABCDE)-F": A to E all name F; only F's switch offers three texts.
    open.hostSets(kFmAlgorithmParam, 16.5f / 99.99f);
    for (int o = 0; o < 5; ++o)
        EXPECT_STREQ(editor.oscDestMenus[o]->getTitle(), ">Osc F");
    for (int o = 1; o < 5; ++o)
        EXPECT_EQ(editor.oscModulationSwitches[o - 1]->count, 2);
    EXPECT_EQ(editor.oscModulationSwitches[4]->count, 3);

    // Every value from 31 / 99.99 on shows the last algorithm; next stops there.
    open.hostSets(kFmAlgorithmParam, 0.9f);
    EXPECT_STREQ(editor.algorithmName->getText(), "#32 A B-C-D-E-F");
    open.host.takeEvents();
    open.click(editor.algorithmNext);
    EXPECT_EQ(plugin.getParameter(kFmAlgorithmParam), 0.9f);
    open.click(editor.algorithmPrev);
    EXPECT_EQ(editor.currentFmAlgorithm(), 30);

    // Every algorithm's routing as the names spell it: the modulated oscillators offer FM.
    const char* modulated[32] = {"",     "F",     "F",   "F",    "EF",  "EF",  "DE",  "DEF",
                                 "B",    "BF",    "BF",  "BF",   "BEF", "BEF", "BDE", "BDEF",
                                 "F",    "E",     "EF",  "BCEF", "CEF", "CF",  "BC",  "C",
                                 "BCDE", "BCDEF", "CEF", "DF",   "DEF", "EF",  "F",   "CDEF"};
    for (int a = 0; a < 32; ++a)
    {
        open.hostSets(kFmAlgorithmParam, (a + 0.5f) / 99.99f);
        std::string shown;
        for (int o = 1; o < 6; ++o)
            if (editor.oscModulationSwitches[o - 1]->count == 3)
                shown += static_cast<char>('A' + o);
        EXPECT_EQ(shown, modulated[a]) << a;
    }
}

TEST(SoundPages, SweepOfEveryParameterOfThesePagesRenders)
{
    PageEditor open(kEasyPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    // Every parameter the pages show or select: the bound controls' families, the selectors, the
    // menus' parameters and the graphical editors' blocks.
    std::vector<int> indices;
    auto range = [&indices](int first, int last)
    {
        for (int i = first; i <= last; ++i)
            indices.push_back(i);
    };
    range(2, 4);
    range(29, 29);
    range(57, 57);
    range(78, 116);
    range(120, 339);
    range(340, 340);
    range(364, 364);
    range(372, 599);
    range(600, 649);
    range(650, 709);
    range(710, 1099);
    range(1372, 1377);
    range(1396, 1399);
    range(1406, 1406);
    range(1411, 1413);
    range(1417, 1423);
    range(1429, 1433);
    range(1700, 1747);
    std::mt19937 random(1406);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        for (int index : indices)
            plugin.setParameter(index, round == 0   ? 0.0f
                                       : round == 1 ? 0.5f
                                       : round == 2 ? 1.0f
                                                    : unit(random));
        open.host.idle();
        for (int page : kOwnPages)
        {
            open.showPage(page);
            ASSERT_EQ(editor.currentPage, page);
            open.draw();
            for (CControl* control : boundControlsOnPage(editor))
                EXPECT_EQ(control->getValue(), plugin.getParameter(control->getTag()));
        }
        if (round == 3)
        {
            const gui::PixelBuffer& window = open.draw();
            EXPECT_TRUE(gui::writePng(window, renderPath("sound-sweep-random.png").c_str()));
        }
    }
}

namespace
{
// Chooses the entry whose shown text is `wanted` wherever it stands in a popup (the opened menu or
// one of its submenus), and records the shown texts of every choosable entry of the last popup.
class TextMenuChooser
{
  public:
    TextMenuChooser()
    {
        previous = gui::setMenuChooser(
            [this](COptionMenu& menu, CFrame*, const CRect&)
            {
                ++popups;
                entries.clear();
                gui::MenuChoice choice;
                collect(menu, choice);
                return choice;
            });
    }
    ~TextMenuChooser() { gui::setMenuChooser(previous); }
    std::string wanted;
    std::vector<std::string> entries;
    int popups = 0;

  private:
    void collect(COptionMenu& menu, gui::MenuChoice& choice)
    {
        for (long i = 0; i < menu.getNbEntries(); ++i)
        {
            if (COptionMenu* sub = menu.getSubMenu(i))
            {
                collect(*sub, choice);
                continue;
            }
            if (menu.isSeparator(i) || menu.isGreyed(i))
                continue;
            char text[256] = {};
            menu.getEntry(i, text);
            entries.push_back(text);
            if (!choice.menu && wanted == text)
                choice = gui::MenuChoice{&menu, i};
        }
    }
    gui::MenuChooser previous;
};
} // namespace

TEST(SoundPages, MatrixMenusListEveryCodeAndWriteWhatTheEngineReads)
{
    PageEditor open(kModsPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    ASSERT_NE(editor.modMatrixView, nullptr);
    ASSERT_TRUE(editor.pageContainer->isChild(editor.modMatrixView));
    const CRect view = inWindow(editor.modMatrixView);
    // The cell of row r in column c (0 slot, 1 source, 2 amount, 3 destination).
    const long edges[5] = {0, 70, 260, 450, 640};
    auto cell = [&](int row, int column)
    { return CPoint(view.left + (edges[column] + edges[column + 1]) / 2, view.top + 20 + 15 * row + 7); };

    const struct
    {
        int column, base, count;
        const char* const* texts;
    } lists[] = {{1, kMatrixSourceBase, kModSourceCount, kModSourceTexts},
                 {3, kMatrixDestinationBase, kModDestinationCount, kModDestinationTexts}};
    // Page 2 shows slots 11 to 20: its row 4 is slot 14.
    for (int page = 0; page < 2; ++page)
    {
        open.click(editor.matrixPageTabs[page]);
        const int row = 4, slot = 10 * page + row;
        for (const auto& list : lists)
        {
            SCOPED_TRACE(list.base);
            TextMenuChooser chooser;
            int firstOfText = 0, offered = 0;
            for (int code = 0; code < list.count; ++code)
            {
                SCOPED_TRACE(code);
                // The two unused destination codes ("xxx") are offered in no menu.
                if (std::strcmp(list.texts[code], "xxx") == 0)
                    continue;
                ++offered;
                // A text that an earlier code has too picks that earlier code.
                firstOfText = code;
                for (int k = 0; k < code; ++k)
                    if (std::strcmp(list.texts[k], list.texts[code]) == 0)
                    {
                        firstOfText = k;
                        break;
                    }
                chooser.wanted = list.texts[code];
                open.host.takeEvents();
                gt::click(*open.frame, cell(row, list.column));
                const float v = plugin.getParameter(list.base + slot);
                EXPECT_EQ(static_cast<int>(v * 199.99f), firstOfText);
                EXPECT_EQ(static_cast<int>(v * 200.0f), firstOfText);
                // The host hears the choice as automation.
                const std::vector<editortest::HostEvent> events = open.host.takeEvents();
                EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                                        [&](const editortest::HostEvent& e) {
                                            return e.kind == editortest::HostEvent::Automate &&
                                                   e.index == list.base + slot;
                                        }));
                // The display text the view shows is the chosen one.
                char display[64] = {};
                plugin.getParameterDisplay(list.base + slot, display);
                EXPECT_STREQ(display, list.texts[code]);
            }
            EXPECT_EQ(chooser.popups, offered);
            EXPECT_EQ(offered, list.base == kMatrixSourceBase ? kModSourceCount : kModDestinationCount - 2);
            // Every offered text of the list is on the menu, once.
            for (int code = 0; code < list.count; ++code)
                EXPECT_EQ(std::count(chooser.entries.begin(), chooser.entries.end(), list.texts[code]),
                          std::strcmp(list.texts[code], "xxx") == 0 ? 0 : 1)
                    << list.texts[code];
            EXPECT_EQ(static_cast<int>(chooser.entries.size()), offered);
        }
    }
    // The amount of slot 14 follows a host change in the drawn text at the next idle.
    open.hostSets(kMatrixAmountBase + 14, 0.75f);
    const gui::PixelBuffer& window = open.draw();
    EXPECT_TRUE(gui::writePng(window, renderPath("sound-page-07-slots-11-20.png").c_str()));
}

TEST(SoundPages, TheStatusLineReadsOutTheGraphicalEditorsAndTheRetaggedBars)
{
    PageEditor open(kMultiEnvPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    ASSERT_NE(editor.multiEnvelopeEditor, nullptr);
    const int e = selectorCode(plugin.getParameter(kShownMultiEnvParam), 3.99f);
    // Tempo sync on (below one half), a length of "1/1": four quarter beats over the view's width.
    plugin.setParameter(kMultiEnvSyncBase + e, 0.0f);
    plugin.setParameter(kMultiEnvLengthBase + e, 17.5f / 30.99f);
    open.host.idle();
    const CRect view = inWindow(editor.multiEnvelopeEditor);
    open.frame->setPointerState(CPoint(view.left + 256, view.top + 80), 0);
    open.host.idle();
    EXPECT_STREQ(editor.statusDisplay->getText(), "2.00 qb, 50.3 %");

    open.showPage(kStepSeqPage);
    ASSERT_NE(editor.stepModEditor, nullptr);
    const CRect steps = inWindow(editor.stepModEditor);
    open.frame->setPointerState(CPoint(steps.left + 5, steps.top + 50), 0);
    open.host.idle();
    const int s = selectorCode(plugin.getParameter(kShownStepModParam), 2.999f);
    char first[16];
    std::snprintf(first, sizeof first, "Step Seq %c-1:", 'A' + s);
    EXPECT_EQ(std::string(editor.statusDisplay->getText()).rfind(first, 0), 0u)
        << editor.statusDisplay->getText();

    // A re-tagged bar reads out the parameter it stands for now.
    open.showPage(kLfoPage);
    open.click(editor.lfoTabs[4]);
    open.host.idle();
    open.frame->setPointerState(PageEditor::centre(editor.lfoBars[6]), 0);
    open.host.idle();
    char name[128] = {};
    plugin.getParameterName(kLfoSpeedBase + 4, name);
    EXPECT_EQ(std::string(editor.statusDisplay->getText()).rfind(std::string(name) + ": ", 0), 0u)
        << editor.statusDisplay->getText();
}

TEST(SoundPages, ReTaggedControlsWriteTheChosenMembersParameters)
{
    PageEditor open(kEasyPage);
    SynthEditor& editor = open.editor();
    SynthPlugin& plugin = open.plugin();
    // Member selections: LFO "Free C" (8), envelope "Osc E" (5), M-Env D (3), Step Seq C (2).
    plugin.setParameter(kShownLfoParam, 8.5f / 9.99f);
    plugin.setParameter(kShownEnvelopeParam, 5.5f / 9.99f);
    plugin.setParameter(kShownMultiEnvParam, 3.5f / 3.99f);
    plugin.setParameter(kShownStepModParam, 2.5f / 2.99f);
    open.host.idle();

    struct Case
    {
        int page;
        CControl* control;
        int index; // the parameter the press must write
    };
    const Case cases[] = {
        {kEasyPage, editor.easyBars[4], kGlobalPwmParam},
        {kLfoPage, editor.lfoBars[6], kLfoSpeedBase + 8},
        {kLfoPage, editor.lfoSwitches[0], kLfoResetModeBase + 8},
        {kLfoPage, editor.lfoAmountBar, kLfoAmountBase + 8},
        {kEnvPage, editor.envelopeBars[4], kEnvelopeAmountBase + 5},
        {kEnvPage, editor.envelopeBars[13], kFadeLevelBase + 5},
        {kMultiEnvPage, editor.envLengthBar, kMultiEnvLengthBase + 3},
        {kMultiEnvPage, editor.envLoopSwitch, kMenvLoopFirst + 3},
        {kStepSeqPage, editor.stepSeqResetSwitch, kStepResetModeFirst + 2},
        {kStepSeqPage, editor.stepSeqSmoothBar, kStepSmoothBase + 2},
        {kGlobalPage, editor.globalBars[5], kVoicesParam},
        {kGlobalPage, editor.globalSwitches[3], kEqualizerParam},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        open.showPage(c.page);
        ASSERT_TRUE(editor.pageContainer->isChild(c.control));
        const float before = plugin.getParameter(c.index);
        const float other[] = {plugin.getParameter(c.index - 1), plugin.getParameter(c.index + 1)};
        open.host.takeEvents();
        // A press left of the middle (a switch steps to its next text).
        CRect r = inWindow(c.control);
        gt::click(*open.frame, CPoint(r.left + r.width() / 4, r.top + r.height() * 3 / 4));
        EXPECT_NE(plugin.getParameter(c.index), before);
        EXPECT_EQ(plugin.getParameter(c.index), c.control->getValue());
        const std::vector<editortest::HostEvent> events = open.host.takeEvents();
        EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                                [&](const editortest::HostEvent& e)
                                { return e.kind == editortest::HostEvent::Automate && e.index == c.index; }));
        // The neighbours (the other members' parameters) stay.
        EXPECT_EQ(plugin.getParameter(c.index - 1), other[0]);
        EXPECT_EQ(plugin.getParameter(c.index + 1), other[1]);
    }
}
