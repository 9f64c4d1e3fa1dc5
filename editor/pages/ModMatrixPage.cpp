// Page 7 (Mods): the modulation matrix view, which shows ten of the twenty slots at a time, and the
// two "Page %d" tabs that choose which ten (the view's own page, not a parameter). The view writes
// its parameters itself, so nothing here is registered.

#include "controls/Buttons.h"
#include "controls/ModMatrixView.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"

#include <cstdio>

namespace pages
{
namespace
{
constexpr int kPage = 7;

int shownMatrixPage(SynthEditor& editor)
{
    if (auto* view = static_cast<CModMatrixView*>(editor.modMatrixView))
        return view->page;
    return 0;
}
} // namespace

void buildModMatrixPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    editor.modMatrixView = editor.ownOnPage(kPage, new CModMatrixView(CRect(10, 9, 650, 180)));
    for (int i = 0; i < 2; ++i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "Page %d", i + 1);
        const long y = 13 + 20 * i;
        editor.matrixPageTabs[i] = makeTab(editor, kPage, CRect(665, y, 770, y + 16), text);
    }
    lightTab(editor.matrixPageTabs, 2, shownMatrixPage(editor));
}

bool routeModMatrixPage(SynthEditor& editor, CControl* control)
{
    const int tab = tabIndex(editor.matrixPageTabs, 2, control);
    if (tab < 0)
        return false;
    if (CTextSelectButton* other = editor.matrixPageTabs[1 - tab])
        other->setValue(0);
    if (auto* view = static_cast<CModMatrixView*>(editor.modMatrixView))
    {
        view->page = tab;
        view->setDirty(true);
    }
    return true;
}
} // namespace pages
