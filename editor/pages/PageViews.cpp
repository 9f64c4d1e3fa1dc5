// The common view kinds of the page builders.

#include "editor/pages/PageViews.h"

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "plugin/SynthPlugin.h"

namespace pages
{
namespace
{
// Both sizes are in pixels. A bar placed at (671, 50) therefore covers the rectangle from there to
// (771, 69).
constexpr long kBarWidth = 100;
constexpr long kBarHeight = 19;

// Hands the new view to the editor and returns it with its concrete type, so that the helpers
// below can go on configuring it. Only kRefresherAdds (-1) takes the unlisted path; any other page
// value goes to ownOnPage.
template <class View> View* keep(SynthEditor& editor, int page, View* view)
{
    return page == kRefresherAdds ? editor.own(view) : editor.ownOnPage(page, view);
}
} // namespace

CStaticText* makeLabel(SynthEditor& editor, int page, const CRect& rect, const char* text,
                       CHoriTxtAlign align, CFont font)
{
    auto* label = keep(editor, page, new CStaticText(rect, text));
    label->setFont(font);
    label->setHoriAlign(align);
    return label;
}

CStaticText* makeNameLabel(SynthEditor& editor, int page, const CRect& rect, long tag)
{
    // Zero-filled, so that without a plug-in the label is made with an empty text.
    char name[128] = {};
    if (SynthPlugin* plugin = editor.getPlugin())
        plugin->getParameterName(static_cast<VstInt32>(tag), name);
    // Ends the text inside the array even when the name reached its last byte.
    name[sizeof name - 1] = 0;
    return makeLabel(editor, page, rect, name);
}

CHorizontalBar* makeBarOn(SynthEditor& editor, int page, long x, long y, long tag, bool centredPicture,
                          bool centredFill)
{
    // The picture follows centredPicture alone; centredFill goes to the bar unchanged, so the two
    // can differ.
    CBitmap* picture = centredPicture ? editor.bipolarBarBitmap : editor.unipolarBarBitmap;
    auto* bar = keep(
        editor, page,
        new CHorizontalBar(CRect(x, y, x + kBarWidth, y + kBarHeight), &editor, tag, picture, centredFill));
    editor.addControl(bar);
    return bar;
}

CHorizontalBar* makeBar(SynthEditor& editor, int page, long x, long y, long tag, bool centred)
{
    return makeBarOn(editor, page, x, y, tag, centred, centred);
}

CTextSwitch* makeSwitch(SynthEditor& editor, int page, const CRect& rect, long tag, const char* const* texts,
                        int count, int highlight)
{
    auto* textSwitch =
        keep(editor, page, new CTextSwitch(rect, &editor, tag, nullptr, texts, count, highlight));
    textSwitch->setFont(kNormalFontSmall);
    editor.addControl(textSwitch);
    return textSwitch;
}

CTextOptionMenu* makeMenu(SynthEditor& editor, int page, const CRect& rect, const char* const* texts,
                          int count)
{
    // With the unbound tag the menu is not registered here. A page's routing has to recognise it
    // by its pointer and write the parameter itself, as routeSequencerPage does for the
    // arpeggiator menus.
    auto* menu =
        keep(editor, page,
             new CTextOptionMenu(rect, &editor, controls::kUnboundTag, nullptr, nullptr, kPopupStyle));
    // Index -1 appends, so entry i is texts[i]. Routing turns that position into a parameter
    // value, so the order of the table matters, and count must not exceed its length.
    for (int i = 0; i < count; ++i)
        menu->addEntry(texts[i], -1);
    menu->setFont(kNormalFontSmall);
    return menu;
}

CTextSelectButton* makeTab(SynthEditor& editor, int page, const CRect& rect, const char* text)
{
    return keep(editor, page, new CTextSelectButton(rect, &editor, text));
}

CTextKickButton* makeButton(SynthEditor& editor, int page, const CRect& rect, const char* text)
{
    return keep(editor, page, new CTextKickButton(rect, &editor, text));
}

// An index outside 0 to count - 1, such as the -1 from tabIndex, switches all the tabs off.
void lightTab(CTextSelectButton* const* tabs, int count, int on)
{
    for (int i = 0; i < count; ++i)
        if (tabs[i])
            tabs[i]->setValue(i == on ? 1.0f : 0.0f);
}

int tabIndex(CTextSelectButton* const* tabs, int count, const CControl* control)
{
    // The test of control keeps a null control from matching a tab slot that is still null.
    for (int i = 0; i < count; ++i)
        if (control && tabs[i] == control)
            return i;
    return -1;
}
} // namespace pages
