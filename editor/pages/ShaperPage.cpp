// Page 3 (PD/WS): six tabs that select the oscillator (1429), the shaper curve view of the selected
// oscillator, and the labels beside the view's two previews. The refresh of 1429 lights the tab of
// the selected oscillator; the view writes its parameters itself.

#include "controls/Buttons.h"
#include "controls/ShaperCurveView.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"

#include <cstdio>

namespace pages
{
namespace
{
constexpr int kPage = 3;
constexpr float kShownOscFactor = 5.99f;
} // namespace

void buildShaperPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    for (int i = 0; i < kOscCount; ++i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "Osc %c", 'A' + i);
        const long y = 13 + 20 * i;
        editor.shaperOscTabs[i] = makeTab(editor, kPage, CRect(10, y, 71, y + 16), text);
    }
    editor.shaperView = editor.ownOnPage(kPage, new CShaperCurveView(CRect(75, 13, 661, 174)));
    editor.shaperPdLabel =
        makeLabel(editor, kPage, CRect(666, 35, 766, 55), "Osc After PD", kLeftText, kNormalFont);
    editor.shaperWsLabel =
        makeLabel(editor, kPage, CRect(666, 131, 766, 151), "Osc After WS", kLeftText, kNormalFont);
}

bool routeShaperPage(SynthEditor& editor, CControl* control)
{
    const int tab = tabIndex(editor.shaperOscTabs, kOscCount, control);
    if (tab < 0)
        return false;
    editor.automate(kShownShaperOscParam, selectorValue(tab, kShownOscFactor));
    return true;
}
} // namespace pages
