/*
 * Keeps a control's value, its dirty state and the reporting of user edits to the listener.
 * Dirtiness comes from comparing value with oldValue as well as from the view's own flag, so
 * setDirty keeps both in step. Edits are bracketed by beginEdit and endEdit, which do nothing
 * without a frame.
 */
#include "gui/Control.h"

#include "gui/Bitmap.h"
#include "gui/Frame.h"

CControl::CControl(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap)
    : CView(rect), listener(controlListener), tag(controlTag)
{
    if (bitmap)
        setBackground(bitmap);
    // Clears just the flag; value starts at 0 and oldValue at 1, so isDirty still returns true.
    dirty = false;
}

void CControl::bounceValue()
{
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

bool CControl::checkDefaultValue(CDrawContext* context, long button)
{
    if (button != (kControl | kLButton))
        return false;
    value = defaultValue;
    if (isDirty() && listener)
        listener->valueChanged(context, this);
    return true;
}

bool CControl::isDirty() const
{
    return oldValue != value || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // Picks an oldValue that differs from value: -1, or 0 when value is itself -1.
    if (state)
        oldValue = value != -1.0f ? -1.0f : 0.0f;
    else
        oldValue = value;
}

void CControl::beginEdit()
{
    if (parentFrame)
    {
        parentFrame->setFocusView(this);
        parentFrame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (parentFrame)
        parentFrame->endEdit(tag);
}

void CControl::reportEdit(CDrawContext* context)
{
    if (!listener)
        return;
    beginEdit();
    listener->valueChanged(context, this);
    endEdit();
}

bool CControl::isDoubleClick()
{
    const long ticks = parentFrame ? static_cast<long>(parentFrame->getTicks()) : 0;
    if (lastTicks >= 0 && ticks - lastTicks < delta)
    {
        // Forgetting the press keeps a third quick one from counting: presses at 1000, 1300 and
        // 1500 give false, true, false.
        lastTicks = -1;
        return true;
    }
    lastTicks = ticks;
    return false;
}

void CControl::doIdleStuff()
{
    if (parentFrame)
        parentFrame->doIdleStuff();
}

bool CControl::takesLeftButton(CDrawContext* context, long& buttons) const
{
    if (!mouseEnabled)
        return false;
    if (buttons == -1)
        buttons = context->getMouseButtons();
    return (buttons & kLButton) != 0;
}
