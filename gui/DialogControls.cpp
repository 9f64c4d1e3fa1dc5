/*
 * Draws the button, the text field and the file list of a dialog, and turns presses and keys into
 * calls of the listener's valueChanged. A handler that changes what is shown marks the control
 * dirty; draw then paints the whole control anew and clears the mark. The listener reads state
 * back from the control, so a value such as the picked row has to be stored before the call.
 */
#include "gui/DialogControls.h"

#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/WindowDialogs.h"

#include <algorithm>

namespace gui
{
namespace
{
// fillRect leaves out the left column and top row of its rectangle, while drawRect also paints the
// right column and bottom row, hence the two different shifts. With a one-pixel pen and r = (0, 0,
// 60, 20), the fill covers columns 0 to 59 and rows 0 to 19, and the outline lies on columns 0 and
// 59 and rows 0 and 19.
void drawBox(CDrawContext* c, const CRect& r, const CColor& fill, const CColor& line)
{
    c->setFillColor(fill);
    c->fillRect(CRect(r.left - 1, r.top - 1, r.right, r.bottom));
    c->setFrameColor(line);
    c->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
}
} // namespace

// ---- TextButton

TextButton::TextButton(const CRect& r, CControlListener* l, long t, const char* label)
    : CControl(r, l, t), text(label)
{
}

void TextButton::draw(CDrawContext* c)
{
    drawBox(c, size, value >= 0.5f ? kDialogLine : kDialogBack, kDialogLine);
    c->setFont(kNormalFontSmall);
    c->setFontColor(value >= 0.5f ? kDialogDeep : kDialogLine);
    c->drawString(text.c_str(), size, false, kCenterText);
    setDirty(false);
}

void TextButton::mouse(CDrawContext* c, CPoint& where, long buttons)
{
    if (!takesLeftButton(c, buttons))
        return;
    value = 1;
    setDirty(true);
    // The press stays inside this call until the left button is up.
    while (c->getMouseButtons() & kLButton)
    {
        doIdleStuff();
        getMouseLocation(c, where);
    }
    getMouseLocation(c, where);
    value = 0;
    setDirty(true);
    if (listener)
        listener->valueChanged(c, this);
}

// ---- TextField

TextField::TextField(const CRect& r, CControlListener* l, size_t limit)
    : CControl(r, l, kDialogField), maxLength(limit)
{
}

void TextField::draw(CDrawContext* c)
{
    drawBox(c, size, kDialogDeep, kDialogLine);
    c->setFont(kNormalFontSmall);
    c->setFontColor(kDialogLit);
    // Shows the end of a text too long for the field.
    size_t first = 0;
    // Drops bytes from the front until the rest fits, at the latest when nothing is left. In a
    // field 100 wide the text takes at most 90 pixels and starts at left + 4, so the caret stands
    // no further than left + 94, inside inner, which ends at left + 97.
    while (first < text.size() && c->getStringWidth(text.c_str() + first) > size.width() - 10)
        ++first;
    CRect inner(size.left + 3, size.top, size.right - 3, size.bottom);
    c->drawString(text.c_str() + first, inner, false, kLeftText);
    // The 1 matches the pixel drawString leaves before left-aligned text, so the caret follows the
    // last glyph.
    const long caret = inner.left + 1 + c->getStringWidth(text.c_str() + first);
    c->setFrameColor(kDialogLine);
    c->drawLine(CPoint(caret, size.top + 3), CPoint(caret, size.bottom - 3));
    setDirty(false);
}

void TextField::mouse(CDrawContext*, CPoint&, long)
{
    if (parentFrame)
        parentFrame->setFocusView(this);
}

long TextField::onKeyDown(VstKeyCode& key)
{
    // The result is 1 for a key that was used and -1 for one that was not. Backspace counts as
    // used even on empty text; a character that comes when text already holds maxLength bytes does
    // not.
    if (key.virt == VKEY_BACK)
    {
        if (!text.empty())
            text.pop_back();
    }
    else if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER || key.virt == VKEY_ESCAPE)
    {
        // A temporary control carries the tag. It is gone after this branch, so the listener must
        // not keep the pointer, and it must accept a null context.
        CControl pseudo(CRect(), nullptr, key.virt == VKEY_ESCAPE ? kDialogCancel : kDialogOk);
        if (listener)
            listener->valueChanged(nullptr, &pseudo);
        return 1;
    }
    else if (key.virt == 0 && key.character >= 32 && key.character < 256 && text.size() < maxLength)
        text.push_back(static_cast<char>(key.character));
    else
        return -1;
    setDirty(true);
    return 1;
}

// ---- FileList

FileList::FileList(const CRect& r, CControlListener* l) : CControl(r, l, kDialogList) {}

long FileList::rows() const
{
    // The 2 takes off the frame lines above and below, and a row that fits only in part is not
    // counted: a height of 152 gives 10 rows, 150 gives 9.
    return (size.height() - 2) / kRowHeight;
}

void FileList::draw(CDrawContext* c)
{
    drawBox(c, size, kDialogDeep, kDialogLine);
    c->setFont(kNormalFontSmall);
    for (long i = 0; i < rows() && firstRow + i < static_cast<long>(entries.size()); ++i)
    {
        const auto& e = entries[static_cast<size_t>(firstRow + i)];
        CRect row(size.left + 1, size.top + 1 + i * kRowHeight, size.right - 1,
                  size.top + 1 + (i + 1) * kRowHeight);
        if (firstRow + i == picked)
        {
            c->setFillColor(kDialogBack);
            c->fillRect(CRect(row.left - 1, row.top - 1, row.right, row.bottom));
        }
        c->setFontColor(e.isDirectory ? kDialogLine : kDialogLit);
        const std::string label = e.isDirectory ? e.name + "/" : e.name;
        c->drawString(label.c_str(), CRect(row.left + 3, row.top, row.right, row.bottom), false, kLeftText);
    }
    setDirty(false);
}

void FileList::mouse(CDrawContext* c, CPoint& where, long buttons)
{
    if (!takesLeftButton(c, buttons))
        return;
    const long row = (where.v - size.top - 1) / kRowHeight;
    // The test against the top is needed because division truncates toward zero: a press on the
    // frame line gives -1 / 15 = 0, which would pass for the first row.
    if (where.v < size.top + 1 || row >= rows() || firstRow + row >= static_cast<long>(entries.size()))
        return;
    picked = firstRow + row;
    setDirty(true);
    if (listener)
        listener->valueChanged(c, this);
}

bool FileList::onWheel(CDrawContext*, const CPoint&, float distance)
{
    scroll(distance > 0 ? -3 : 3);
    return true;
}

void FileList::scroll(long delta)
{
    const long maxFirst = std::max(0L, static_cast<long>(entries.size()) - rows());
    // With 25 entries and 10 rows the last start is 15, so scrolling by 3 from 14 stops at 15. A
    // list shorter than its rows stays at 0.
    firstRow = std::clamp(firstRow + delta, 0L, maxFirst);
    setDirty(true);
}
} // namespace gui
