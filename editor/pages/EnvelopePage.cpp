// Page 4 (Env): the envelope view of the selected envelope slot (1417), nine slot tabs ("Osc A" to
// "Filter B" from the top, "Volume" below them) and fifteen bars: five along the bottom, six time
// and level bars in the right column and four curve or fade bars beside them. The bars are made for
// slot 0; the refresher re-tags them to the selected slot and shows either the velocity bar (the
// volume envelope) or the amount bar (the oscillator envelopes) in the bottom row.

#include "controls/Buttons.h"
#include "controls/EnvelopeView.h"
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
constexpr int kPage = 4;
constexpr float kSlotFactor = 9.999f;   // how the slot is read
constexpr float kSlotTabFactor = 9.99f; // how a tab writes it
constexpr int kSlotTabs = 9;            // slot 9 has no tab
constexpr int kVelocityBar = 0;         // shown for the volume envelope only
constexpr int kAmountBar = 4;           // shown for the oscillator envelopes only

struct EnvelopeBar
{
    int base;
    const char* label; // null: the bar shares the label of its row
    bool centred;
};
constexpr EnvelopeBar kBars[15] = {
    {kVelocityParam, "Velocity > Vol", false},
    {kEnvRetriggerTimeBase, "Envelope Retrigger", false},
    {kKeyToSpeedBase, "Key > Speed", true},
    {kVelocityToSpeedBase, "Vel > Speed", true},
    {kEnvelopeAmountBase, "Amount", false},
    {kPreDelayTimeBase, "Pre-Delay Time", false},
    {kAttackTimeBase, "Attack Time / Curve", false},
    {kHoldTimeBase, "Hold Time", false},
    {kDecayTimeBase, "Decay Time / Curve", false},
    {kSustainLevelBase, "Sustain / Fade", false},
    {kReleaseTimeBase, "Release Time / Curve", false},
    {kAttackCurveBase, nullptr, true},
    {kDecayCurveBase, nullptr, true},
    {kFadeLevelBase, nullptr, true},
    {kReleaseCurveBase, nullptr, true},
};
constexpr long kCurveBarTop[4] = {30, 74, 96, 118};
constexpr const char* kTabTexts[kSlotTabs] = {"Volume", "Osc A", "Osc B",    "Osc C",   "Osc D",
                                              "Osc E",  "Osc F", "Filter A", "Filter B"};

// Whether bar i is listed for setPage: the velocity and amount bars and their labels are added by
// the refresher.
int pageOf(int i)
{
    return i == kVelocityBar || i == kAmountBar ? kRefresherAdds : kPage;
}
} // namespace

void buildEnvelopePage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    editor.envelopeView = editor.ownOnPage(kPage, new CEnvelopeView(CRect(86, 8, 446, 136)));
    for (int k = 1; k < kSlotTabs; ++k)
    {
        const long y = 8 + 19 * (k - 1);
        editor.envelopeTabs[k] = makeTab(editor, kPage, CRect(10, y, 71, y + 16), kTabTexts[k]);
    }
    editor.envelopeTabs[0] = makeTab(editor, kPage, CRect(10, 160, 71, 176), kTabTexts[0]);
    for (int i = 0; i <= 4; ++i)
    {
        const long x = 92 + 140 * i;
        editor.envelopeBars[i] = makeBar(editor, pageOf(i), x, 158, kBars[i].base, kBars[i].centred);
        editor.envelopeLabels[i] =
            makeLabel(editor, pageOf(i), CRect(x, 143, x + 100, 159), kBars[i].label, kCenterText);
    }
    for (int i = 5; i <= 10; ++i)
    {
        const long y = 8 + 22 * (i - 5);
        editor.envelopeBars[i] = makeBar(editor, kPage, 560, y, kBars[i].base, false);
        editor.envelopeLabels[i] =
            makeLabel(editor, kPage, CRect(450, y + 1, 560, y + 17), kBars[i].label, kLeftText);
    }
    for (int i = 11; i <= 14; ++i)
        editor.envelopeBars[i] = makeBar(editor, kPage, 670, kCurveBarTop[i - 11], kBars[i].base, true);
    refreshEnvelopePage(editor);
}

bool routeEnvelopePage(SynthEditor& editor, CControl* control)
{
    const int tab = tabIndex(editor.envelopeTabs, kSlotTabs, control);
    if (tab < 0)
        return false;
    editor.automate(kShownEnvelopeParam, selectorValue(tab, kSlotTabFactor));
    return true;
}

void refreshEnvelopePage(SynthEditor& editor)
{
    SynthPlugin* plugin = editor.getPlugin();
    CViewContainer* container = editor.pageContainer;
    if (!plugin || !container)
        return;
    const int e = selectorCode(plugin->getParameter(kShownEnvelopeParam), kSlotFactor);
    lightTab(editor.envelopeTabs, kSlotTabs, e); // slot 9 lights no tab
    if (editor.currentPage == kPage)
    {
        for (CView* view : {static_cast<CView*>(editor.envelopeBars[kVelocityBar]),
                            static_cast<CView*>(editor.envelopeBars[kAmountBar]),
                            static_cast<CView*>(editor.envelopeLabels[kVelocityBar]),
                            static_cast<CView*>(editor.envelopeLabels[kAmountBar])})
            container->removeView(view, false);
        // The velocity bar edits the one velocity setting; for the other slots it is re-tagged
        // below like every bar but stays hidden.
        const int shown = e == kEnvelopeSlotVolume                                   ? kVelocityBar
                          : (e == kEnvelopeSlotFilterA || e == kEnvelopeSlotFilterB) ? -1
                                                                                     : kAmountBar;
        if (shown >= 0 && editor.envelopeBars[shown] && editor.envelopeLabels[shown])
        {
            container->addView(editor.envelopeBars[shown]);
            container->addView(editor.envelopeLabels[shown]);
        }
    }
    for (int i = 0; i < 15; ++i)
        editor.retagControl(editor.envelopeBars[i], kBars[i].base + e);
    if (e == editor.lastEnvelopeSlot)
    {
        if (editor.envelopeView)
            editor.envelopeView->setDirty(true);
    }
    else
    {
        editor.lastEnvelopeSlot = e;
        container->setDirty(true);
    }
}
} // namespace pages
