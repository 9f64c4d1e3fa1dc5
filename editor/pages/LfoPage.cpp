// Page 6 (LFO): ten tabs that select one of the ten LFOs (1412), the selected LFO's settings as
// labelled bars, a shape menu and two switches in four columns of three, and the vertical amount
// bar, which only LFOs 2 to 9 have. The controls are made for LFO 0; the refresher re-tags them to
// the selected LFO.

#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"
#include "gui/View.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

namespace pages
{
namespace
{
// Builds the page from the kSettings table and points it at one LFO at a time. A tab click writes
// the selector parameter; the refresher reads it back as k, lights the tab and re-tags each bar
// and switch to its base plus k. The shape menu has no tag, so the refresher sets its entry from
// the parameter and the router writes a pick back. Build and refresh walk the same table with the
// same counters, so both must agree on the order of controls.
constexpr int kPage = 6;
constexpr float kLfoFactor = 9.99f;
constexpr float kShapeFactor = 5.99f;
constexpr int kShapeCount = 6;
constexpr int kFirstLfoWithAmount = 2; // the two PWM LFOs have no amount

constexpr const char* kTabTexts[kLfoSlotCount] = {"PWM A",   "PWM B",  "Filter A", "Filter B", "Tremolo",
                                                  "Vibrato", "Free A", "Free B",   "Free C",   "Free D"};
constexpr const char* kShapeTexts[kShapeCount] = {"Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H"};
constexpr const char* kResetTexts[3] = {"Poly", "Free", "Mono"};
constexpr const char* kSyncTexts[2] = {"Sync Off", "Sync On"};

// Decides both which control is built and how it follows the selection: a menu is set from the
// parameter value, the others are re-tagged.
enum class Kind
{
    Menu,
    CentredBar,
    PlainBar,
    Switch
};
struct Setting
{
    const char* label;
    // The parameter of LFO 0; LFO k uses base + k, so each setting's parameters must be
    // consecutive.
    int base;
    Kind kind;
};
// In layout order: column j / 3, row j mod 3.
constexpr Setting kSettings[10] = {
    {"Type", kLfoShapeBase, Kind::Menu},
    {"Key>Speed", kKeyToLfoSpeedBase, Kind::CentredBar},
    {"Attack", kLfoAttackBase, Kind::PlainBar},
    {"Reset", kLfoResetModeBase, Kind::Switch},
    {"Symmetry", kLfoSymmetryBase, Kind::CentredBar},
    {"Decay", kLfoDecayBase, Kind::PlainBar},
    {"Sync", kLfoSyncBase, Kind::Switch},
    {"Smooth", kLfoSmoothBase, Kind::PlainBar},
    {"Humanize", kLfoHumanizeBase, Kind::PlainBar},
    {"Speed", kLfoSpeedBase, Kind::PlainBar},
};

// Read afresh at each call, so a shape pick goes to the LFO selected at that moment.
int selectedLfo(SynthPlugin& plugin)
{
    return selectorCode(plugin.getParameter(kShownLfoParam), kLfoFactor);
}
} // namespace

void buildLfoPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    for (int i = 0; i < kLfoSlotCount; ++i)
    {
        // Two columns of five: tab 7 is column 1, row 2, at x = 82, y = 85.
        const long x = 17 + 65 * (i / 5), y = 15 + 35 * (i % 5);
        editor.lfoTabs[i] = makeTab(editor, kPage, CRect(x, y, x + 60, y + 16), kTabTexts[i]);
    }
    int bar = 0, textSwitch = 0;
    for (int j = 0; j < 10; ++j)
    {
        const Setting& s = kSettings[j];
        // "Speed", entry 9, is alone in the fourth column: x = 205 + 348 = 553, r = 0.
        const long x = 205 + 116 * (j / 3), r = j % 3;
        editor.lfoLabels[j] =
            makeLabel(editor, kPage, CRect(x, 14 + 58 * r, x + 100, 30 + 58 * r), s.label, kCenterText);
        const CRect small(x, 32 + 58 * r, x + 100, 48 + 58 * r);
        switch (s.kind)
        {
        case Kind::Menu:
            editor.lfoShapeMenu = makeMenu(editor, kPage, small, kShapeTexts, kShapeCount);
            break;
        case Kind::CentredBar:
        case Kind::PlainBar:
            // kSettings holds exactly seven bars and two switches. The refresher indexes without
            // this check, so another entry of either kind needs a larger field as well as a new
            // limit here.
            if (bar < 7)
                editor.lfoBars[bar++] =
                    makeBar(editor, kPage, x, 31 + 58 * r, s.base, s.kind == Kind::CentredBar);
            break;
        case Kind::Switch:
            if (textSwitch < 2)
            {
                // Anything other than the reset mode is taken to be the sync switch, with two
                // texts instead of three.
                const bool reset = s.base == kLfoResetModeBase;
                editor.lfoSwitches[textSwitch++] =
                    makeSwitch(editor, kPage, small, s.base, reset ? kResetTexts : kSyncTexts, reset ? 3 : 2,
                               reset ? -1 : 1);
            }
            break;
        }
    }
    // The refresher adds the amount bar and its label for the LFOs that have an amount.
    editor.lfoAmountBar = editor.own(new CVerticalBar(CRect(170, 29, 185, 171), &editor, kLfoAmountBase));
    // Registered as a control here but not listed for the page, so that the refresher alone
    // decides when it is visible.
    editor.addControl(editor.lfoAmountBar);
    editor.lfoAmountLabel = makeLabel(editor, kRefresherAdds, CRect(157, 11, 197, 27), "Amount", kCenterText);
    refreshLfoPage(editor);
}

bool routeLfoPage(SynthEditor& editor, CControl* control)
{
    SynthPlugin* plugin = editor.getPlugin();
    const int tab = tabIndex(editor.lfoTabs, kLfoSlotCount, control);
    if (tab >= 0)
    {
        editor.automate(kShownLfoParam, selectorValue(tab, kLfoFactor));
        return true;
    }
    // The menu is made only once a plugin has been found, which the dereference below relies on.
    if (control && control == editor.lfoShapeMenu)
    {
        const long entry = static_cast<const COptionMenu*>(control)->getCurrent();
        // An entry outside the six shapes is dropped without a write.
        if (entry >= 0 && entry < kShapeCount)
            editor.automate(kLfoShapeBase + selectedLfo(*plugin),
                            selectorValue(static_cast<int>(entry), kShapeFactor));
        return true;
    }
    return false;
}

void refreshLfoPage(SynthEditor& editor)
{
    SynthPlugin* plugin = editor.getPlugin();
    // The container is shared by the pages, so adding the amount bar while another page is open
    // would show it there. A refresh is therefore also needed once this page is open.
    if (!plugin || !editor.pageContainer || editor.currentPage != kPage)
        return;
    // One missing tab means the page is not fully built, so nothing is touched.
    for (CTextSelectButton* tab : editor.lfoTabs)
        if (!tab)
            return;
    const int k = selectedLfo(*plugin);
    lightTab(editor.lfoTabs, kLfoSlotCount, k);
    int bar = 0, textSwitch = 0;
    for (const Setting& s : kSettings)
    {
        // The counters advance only for their own kind, which reproduces the numbering used in
        // buildLfoPage.
        if (s.kind == Kind::Menu)
        {
            if (editor.lfoShapeMenu)
                editor.lfoShapeMenu->setCurrent(
                    selectorCode(plugin->getParameter(kLfoShapeBase + k), kShapeFactor));
        }
        else if (s.kind == Kind::Switch)
            editor.retagControl(editor.lfoSwitches[textSwitch++], s.base + k);
        else
            editor.retagControl(editor.lfoBars[bar++], s.base + k);
    }
    // Both views are taken out first, so moving from LFO 3 to LFO 4 does not add them twice. They
    // are added again later and must outlive the removal.
    editor.pageContainer->removeView(editor.lfoAmountBar, false);
    editor.pageContainer->removeView(editor.lfoAmountLabel, false);
    if (k >= kFirstLfoWithAmount && k < kLfoSlotCount)
    {
        if (editor.lfoAmountBar)
            editor.pageContainer->addView(editor.lfoAmountBar);
        if (editor.lfoAmountLabel)
            editor.pageContainer->addView(editor.lfoAmountLabel);
        editor.retagControl(editor.lfoAmountBar, kLfoAmountBase + k);
    }
    // The whole container is repainted, since a removed bar leaves its old picture behind.
    editor.pageContainer->setDirty(true);
}
} // namespace pages
