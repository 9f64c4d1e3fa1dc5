/*
 * Helpers that let views reach their plug-in, narrow the drawing clip and run popup menus. A popup
 * goes through makePopupMenu, runPopupMenu and closePopupMenu in that order, and the menu pointer
 * that runPopupMenu returns must be used before the close; runEntryPopup wraps all three for a
 * flat list.
 */
#include "controls/GraphicalViewSupport.h"

#include "controls/ControlStyle.h"
#include "gui/Editor.h"
#include "gui/Frame.h"
#include "gui/OptionMenu.h"
#include "plugin/SynthPlugin.h"

namespace controls
{
SynthPlugin* pluginOf(const CView& view)
{
    void* editor = view.getEditor();
    if (!editor)
        return nullptr;
    return dynamic_cast<SynthPlugin*>(static_cast<AEffGUIEditor*>(editor)->getEffect());
}

float limitUnit(float v)
{
    // Negated so that NaN, which fails every ordered comparison, lands here too.
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

ScopedClip::ScopedClip(CDrawContext* context, const CRect& rect) : context(context)
{
    context->getClipRect(saved);
    CRect clip = rect;
    // Intersected with the clip in force, so a nested clip can only shrink it.
    clip.bound(saved);
    context->setClipRect(clip);
}

ScopedClip::~ScopedClip()
{
    context->setClipRect(saved);
}

COptionMenu* makePopupMenu(const CRect& rect)
{
    return new COptionMenu(rect, nullptr, kUnboundTag, nullptr, nullptr, kPopupStyle | kNoDrawStyle);
}

CRect popupRectAtMouse(const CView& view, long size)
{
    CPoint at;
    if (CFrame* frame = view.getFrame())
        frame->getCurrentLocation(at);
    // A size of 20 at (100, 50) gives 90 to 110 across and 40 to 60 down.
    const long half = size / 2;
    return CRect(at.h - half, at.v - half, at.h - half + size, at.v - half + size);
}

COptionMenu* runPopupMenu(const CView& view, COptionMenu* menu, CDrawContext* context, long& index)
{
    index = -1;
    CFrame* frame = view.getFrame();
    if (!frame || !menu)
        return nullptr;
    frame->addView(menu);
    CRect r;
    menu->getViewSize(r);
    CPoint where(r.left, r.top);
    menu->mouse(context, where, -1);
    frame->looseFocus(context);
    long counted = -1;
    COptionMenu* chosen = menu->getLastItemMenu(counted);
    if (!chosen || counted < 0)
        return nullptr;
    // The index as the menu's getCurrent counts it without separators.
    long separators = 0;
    // With one separator at position 2, position 5 is reported as index 4.
    for (long i = 0; i < counted; ++i)
        separators += chosen->isSeparator(i) ? 1 : 0;
    index = counted - separators;
    return chosen;
}

void closePopupMenu(const CView& view, COptionMenu* menu)
{
    if (!menu)
        return;
    // A menu that never entered the frame, as when runPopupMenu found none, still has to be
    // released directly.
    if (CFrame* frame = view.getFrame(); frame && frame->isChild(menu))
        frame->removeView(menu, true);
    else
        menu->forget();
}

long runEntryPopup(const CView& view, CDrawContext* context, long size, const char* const* entries, int count)
{
    COptionMenu* menu = makePopupMenu(popupRectAtMouse(view, size));
    for (int i = 0; i < count; ++i)
        menu->addEntry(entries[i]);
    long choice = -1;
    runPopupMenu(view, menu, context, choice);
    closePopupMenu(view, menu);
    return choice;
}
} // namespace controls
