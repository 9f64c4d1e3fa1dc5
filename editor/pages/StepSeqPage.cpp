// Page 8 (Step Seq): three tabs "Step A" to "Step C" (1413), the step modulator editor, and the
// selected modulator's first and end step menus, reset mode switch, speed bar and smoothing bar.
// The controls are made for Step Seq A; the refresher re-tags them and shows the two step numbers
// as the menus' titles.

#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/StepModEditor.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace pages
{
namespace
{
constexpr int kPage = 8;
constexpr float kShownReadFactor = 2.999f; // how the modulator is read
// Reading and writing use different factors, so after a change to either, each tab's value must
// still read back through selectedModulator as the same tab.
constexpr float kShownTabFactor = 2.99f;   // how a tab writes it
constexpr float kStepFactor = 15.99f;
constexpr const char* kLabelTexts[4] = {"Sequence Start/Stop", "Reset Mode", "Speed", "Smooth"};
constexpr const char* kResetTexts[3] = {"Poly", "Free", "Mono"};

// The result, 0 for A to 2 for C, is also the offset added to each per-modulator parameter base on
// this page.
int selectedModulator(SynthPlugin& plugin)
{
    return selectorCode(plugin.getParameter(kShownStepModParam), kShownReadFactor);
}

// Steps count from 0 in the code and from 1 on screen, so step 4 is titled "5".
void setStepTitle(CTextOptionMenu* menu, int step)
{
    char title[16];
    std::snprintf(title, sizeof title, "%d", step + 1);
    menu->setTitle(title);
}
} // namespace

void buildStepSeqPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    for (int s = 0; s < kStepModCount; ++s)
    {
        char text[16];
        std::snprintf(text, sizeof text, "Step %c", 'A' + s);
        const long y = 13 + 20 * s;
        editor.stepSeqTabs[s] = makeTab(editor, kPage, CRect(10, y, 71, y + 16), text);
    }
    editor.stepModEditor = editor.ownOnPage(kPage, new CStepModEditor(CRect(85, 13, 633, 173)));
    for (int i = 0; i < 4; ++i)
        editor.stepSeqLabels[i] =
            makeLabel(editor, kPage, CRect(646, 13 + 40 * i, 746, 29 + 40 * i), kLabelTexts[i], kCenterText);
    // stepTexts points into steps, so both arrays have to outlive the two makeMenu calls below.
    char steps[kStepModStepCount][16];
    const char* stepTexts[kStepModStepCount];
    for (int i = 0; i < kStepModStepCount; ++i)
    {
        std::snprintf(steps[i], sizeof steps[i], "Step %d", i + 1);
        stepTexts[i] = steps[i];
    }
    // Unlike the switch and bars below, the menus are given no parameter here; routeStepSeqPage
    // writes their choice to the selected modulator's parameter.
    editor.stepSeqStartMenu = makeMenu(editor, kPage, CRect(646, 31, 691, 47), stepTexts, kStepModStepCount);
    editor.stepSeqEndMenu = makeMenu(editor, kPage, CRect(701, 31, 746, 47), stepTexts, kStepModStepCount);
    editor.stepSeqResetSwitch =
        makeSwitch(editor, kPage, CRect(646, 71, 746, 87), kStepResetModeFirst, kResetTexts, 3, -1);
    editor.stepSeqSpeedBar = makeBar(editor, kPage, 646, 109, kStepSpeedBase, true);
    editor.stepSeqSmoothBar = makeBar(editor, kPage, 646, 149, kStepSmoothBase, false);
}

// Returns true once a tab or step menu has been dealt with, and false for everything else,
// including the reset switch and the two bars. A tab click only writes the selector; lighting the
// tab and re-tagging the controls is left to refreshStepSeqPage.
bool routeStepSeqPage(SynthEditor& editor, CControl* control)
{
    SynthPlugin* plugin = editor.getPlugin();
    const int tab = tabIndex(editor.stepSeqTabs, kStepModCount, control);
    if (tab >= 0)
    {
        editor.automate(kShownStepModParam, selectorValue(tab, kShownTabFactor));
        return true;
    }
    // The null test comes first because a null control would otherwise match a menu pointer that
    // is still null.
    if (!control || (control != editor.stepSeqStartMenu && control != editor.stepSeqEndMenu))
        return false;
    auto* menu = static_cast<CTextOptionMenu*>(control);
    const long entry = menu->getCurrent();
    // An entry outside the step list counts as handled but changes neither title nor parameter.
    if (entry < 0 || entry >= kStepModStepCount)
        return true;
    setStepTitle(menu, static_cast<int>(entry));
    // Picking entry 4 in the start menu while B is selected writes kStepStartBase + 1.
    const int base = menu == editor.stepSeqStartMenu ? kStepStartBase : kStepEndBase;
    editor.automate(base + selectedModulator(*plugin), selectorValue(static_cast<int>(entry), kStepFactor));
    return true;
}

// Reads the selected modulator once and brings tabs, menus and tagged controls into line with that
// one index, so they can't end up showing different modulators.
void refreshStepSeqPage(SynthEditor& editor)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (!plugin)
        return;
    const int s = selectedModulator(*plugin);
    lightTab(editor.stepSeqTabs, kStepModCount, s);
    if (editor.stepModEditor)
        editor.stepModEditor->setDirty(true);
    // Uses the same factor as the write in routeStepSeqPage; the two must change together or a
    // chosen step may read back as another.
    const int first = selectorCode(plugin->getParameter(kStepStartBase + s), kStepFactor);
    const int end = selectorCode(plugin->getParameter(kStepEndBase + s), kStepFactor);
    if (editor.stepSeqStartMenu && editor.stepSeqEndMenu)
    {
        editor.stepSeqStartMenu->setCurrent(first, false);
        editor.stepSeqEndMenu->setCurrent(end, false);
        setStepTitle(editor.stepSeqStartMenu, first);
        setStepTitle(editor.stepSeqEndMenu, end);
    }
    // With C selected, s is 2, so from here on these three controls edit C's parameters.
    editor.retagControl(editor.stepSeqResetSwitch, kStepResetModeFirst + s);
    editor.retagControl(editor.stepSeqSpeedBar, kStepSpeedBase + s);
    editor.retagControl(editor.stepSeqSmoothBar, kStepSmoothBase + s);
}

// Leaves text untouched when the view does not exist, so the caller's buffer should already hold a
// valid string.
void stepModReadout(SynthEditor& editor, int x, int y, char* text, size_t size)
{
    if (auto* view = static_cast<CStepModEditor*>(editor.stepModEditor))
        view->getStepReadout(text, size, x, y);
}
} // namespace pages
