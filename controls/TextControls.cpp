/*
 * Draws one-line texts over a picture or a plain box, and lets a click step through a table of
 * texts. The display, the label and the menu title copy their text into fixed buffers inside the
 * object, while the switch keeps only a pointer to its owner's table. The switch stores no index:
 * drawing and clicking both derive it from the control's value, and a click writes back a value
 * that decodes to the next index. All four draw the background first and the text over it.
 */
#include "controls/TextControls.h"

#include "controls/ControlStyle.h"
#include "controls/LineDrawing.h"
#include "gui/Bitmap.h"

#include <cmath>
#include <cstring>

namespace
{
// Copies at most maxLength characters of text (null as empty) into out, always terminated.
void copyCut(char* out, size_t maxLength, const char* text)
{
    // out needs room for maxLength + 1 bytes, since the terminator goes after the last character
    // kept. strnlen stops at maxLength, so a longer text is not scanned to its end.
    size_t n = text ? strnlen(text, maxLength) : 0;
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

void drawBackgroundOrBox(CView& view, CBitmap* background, CDrawContext* context, const CRect& rect,
                         const CPoint& offset, bool transparent, const CColor& boxOutline)
{
    // The outline colour matters only without a picture, the offset and the transparency flag only
    // with one.
    if (!background)
    {
        controls::drawBox(context, rect, boxOutline);
        return;
    }
    if (transparent)
        background->drawTransparent(context, rect, offset);
    else
        background->draw(context, rect, offset);
    (void)view;
}

// The scale of a selector of count entries: (count - 1) + 0.99, in single precision.
float selectorScale(int count)
{
    // Staying just below count makes the top value 1.0 truncate to the last index: 4 entries give
    // 3.99, hence index 3.
    return static_cast<float>(count - 1) + 0.99f;
}
} // namespace

// ---- CTextDisplay

CTextDisplay::CTextDisplay(const CRect& rect, CBitmap* bitmap) : CParamDisplay(rect, bitmap, 0)
{
    fontColor = controls::kLineColor;
    fontID = kNormalFont;
    horiTxtAlign = kLeftText;
    setDirty(true);
}

void CTextDisplay::setText(const char* newText)
{
    copyCut(text, kTextSize - 1, newText);
    setDirty(true);
}

void CTextDisplay::draw(CDrawContext* context)
{
    CRect textRect = size;
    drawBackgroundOrBox(*this, background, context, size, backOffset, transparencyEnabled, controls::kLineColor);
    if (!background)
    {
        textRect.left += 3;
        textRect.right -= 3;
    }
    // The buffer is public and may be filled directly, so the last byte is set again before the
    // text is drawn.
    text[kTextSize - 1] = 0;
    context->setFont(fontID, 0, txtFace);
    context->setFontColor(fontColor);
    context->setFillColor(backColor);
    context->drawString(text, textRect, !textTransparencyEnabled, horiTxtAlign);
    setDirty(false);
}

void CTextDisplay::mouse(CDrawContext*, CPoint&, long) {}

// ---- CStaticText

CStaticText::CStaticText(const CRect& rect, const char* initialText) : CParamDisplay(rect, nullptr, 0)
{
    copyCut(text, kMaxLength, initialText);
    fontColor = controls::kLineColor;
    fontID = kNormalFontSmall;
    horiTxtAlign = kLeftText;
}

void CStaticText::setText(const char* newText)
{
    copyCut(text, kMaxLength, newText);
    setDirty(true);
}

void CStaticText::draw(CDrawContext* context)
{
    // Without a picture: a flat panel-coloured box whose outline does not show.
    drawBackgroundOrBox(*this, background, context, size, backOffset, transparencyEnabled, controls::kPanelColor);
    text[kTextSize - 1] = 0;
    context->setFont(fontID, 0, txtFace);
    context->setFontColor(fontColor);
    context->setFillColor(backColor);
    context->drawString(text, size, !textTransparencyEnabled, horiTxtAlign);
    setDirty(false);
}

void CStaticText::mouse(CDrawContext*, CPoint&, long) {}

// ---- CTextSwitch

CTextSwitch::CTextSwitch(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap,
                         const char* const* textTable, int textCount, int highlightIndex)
    : CParamDisplay(rect, bitmap, 0), texts(textTable), count(textCount), highlight(highlightIndex)
{
    listener = controlListener;
    tag = controlTag;
    fontID = kNormalFontSmall;
}

void CTextSwitch::setTexts(const char* const* textTable, int textCount)
{
    texts = textTable;
    count = textCount;
    setDirty(true);
}

int CTextSwitch::textIndex() const
{
    if (count < 1)
        return 0;
    float v = value;
    // Written as a negated comparison so that NaN also falls to vmin; a plain v < vmin would let
    // it through to the integer conversion.
    if (!(v >= vmin))
        v = vmin;
    else if (v > vmax)
        v = vmax;
    if (!(v >= 0.0f))
        v = 0.0f;
    // With 3 texts the scale is 2.99, so 0.5 gives 1.495 and index 1. The limit below keeps the
    // index inside the table even when vmax is above 1.
    const int i = static_cast<int>(v * selectorScale(count));
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}

void CTextSwitch::draw(CDrawContext* context)
{
    // Brings the stored value itself into range. textIndex() limits its own copy as well, because
    // mouse() calls it without this step.
    bounceValue();
    const int i = textIndex();
    drawBackgroundOrBox(*this, background, context, size, backOffset, transparencyEnabled, controls::kLineColor);
    context->setFont(fontID, 0, txtFace);
    context->setFontColor(i == highlight ? controls::kHighlightColor : controls::kLineColor);
    // textIndex() returns 0 for an empty table too, so count must be tested before the entry is
    // read.
    if (texts && count >= 1 && texts[i])
        context->drawString(texts[i], size, false, horiTxtAlign);
    setDirty(false);
}

void CTextSwitch::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!mouseEnabled || buttons == 0 || !texts || count < 1)
        return;
    // Without a context, -1 stays as it is; it has all bits set, passes the button test below and
    // steps the switch.
    if (buttons == -1 && context)
        buttons = context->getMouseButtons();
    if (!(buttons & (kLButton | kMButton | kRButton)))
        return;
    int i = textIndex() + 1;
    if (i >= count)
        i = 0;
    // Aims at the middle of the entry's range, so rounding cannot move it to a neighbour: index 2
    // of 3 becomes 2.5 / 2.99, about 0.836, and textIndex() reads 2 again. The value is set before
    // the listener is called, which can therefore read the new one.
    setValue((static_cast<float>(i) + 0.5f) / selectorScale(count));
    doIdleStuff();
    if (listener)
        listener->valueChanged(context, this);
}

// ---- CTextOptionMenu

CTextOptionMenu::CTextOptionMenu(const CRect& rect, CControlListener* controlListener, long controlTag,
                                 CBitmap* bitmap, CBitmap* bitmapWhenClicked, const long displayStyle)
    : COptionMenu(rect, controlListener, controlTag, bitmap, bitmapWhenClicked, displayStyle)
{
}

void CTextOptionMenu::setTitle(const char* text)
{
    copyCut(title, kTitleSize - 1, text);
    setDirty(true);
}

void CTextOptionMenu::draw(CDrawContext* context)
{
    char shown[256] = "";
    const char* t = title;
    // Without a title, a current entry is needed to have something to show; otherwise t stays on
    // the empty title and no text appears.
    if (!title[0] && getNbEntries() > 0 && getCurrent() >= 0)
    {
        getEntry(getCurrent(), shown);
        t = shown;
    }
    drawBackgroundOrBox(*this, background, context, size, backOffset, transparencyEnabled, controls::kLineColor);
    context->setFont(fontID, 0, txtFace);
    context->setFontColor(controls::kLineColor);
    // The test is on the text being shown, so an entry that begins with '>' gets the arrow too
    // when there is no title.
    if (t[0] == '>')
    {
        // An arrow title: a small arrow pointing right, then the rest of the title, centred together.
        const char* rest = t + 1;
        const long w = context->getStringWidth(rest);
        // The 8 pixels are 6 for the arrow and 2 for the gap. In a box 100 wide with w = 42, d is
        // 25: the arrow covers 25 to 31 and the text, right-aligned in 25 to 75, begins at 33.
        const long d = (size.right - size.left - (w + 8)) / 2;
        const float x = static_cast<float>(size.left + d);
        const float bottom = static_cast<float>(size.bottom);
        const float y = bottom - 7.5f;
        context->setFrameColor(controls::kLineColor);
        // The shaft comes first, then the two halves of the head, which run from the tip 3 pixels
        // back and 3 pixels up or down.
        drawAntialiasedLine(context, x, y, x + 6, y);
        drawAntialiasedLine(context, x + 6, y, x + 3, bottom - 10.5f);
        drawAntialiasedLine(context, x + 6, y, x + 3, bottom - 4.5f);
        const long left = size.left + d;
        context->drawString(rest, CRect(left, size.top, left + w + 8, size.bottom), false, kRightText);
    }
    else
        context->drawString(t, size, false, horiTxtAlign);
    setDirty(false);
}
