#include "controls/LearnControls.h"

#include "controls/ControlStyle.h"
#include "controls/MidiLearnMenu.h"
#include "gui/Bitmap.h"

namespace
{
constexpr long kDefaultClick = kControl | kLButton; // the mouse word exactly
constexpr float kKnobPixelsPerRange = 100.0f;
constexpr float kFineFactor = 10.0f;

void report(CControl& control, CDrawContext* context)
{
    if (CControlListener* listener = control.getListener())
        listener->valueChanged(context, &control);
}

float limit01(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// The relative drag both bars run after the press has set v: each pass adds the pointer's move
// along the bar (delta returns it, in pixels, positive towards larger values) divided by
// pixelsPerRange, ten times finer with shift. A value the listener has not heard of when the
// button comes up (released before the first pass saw it held) is reported then, so the parameter
// never stays behind the bar; before is the value the listener knew at the press.
template <class Delta>
void dragBar(CControl& bar, CDrawContext* context, CPoint& where, float before, float pixelsPerRange,
             Delta delta)
{
    float v = bar.getValue();
    float reportedValue = before;
    for (;;)
    {
        const long word = context->getMouseButtons();
        if (!(word & kLButton))
            break;
        const float step = static_cast<float>(delta(where)) / pixelsPerRange;
        v = limit01(v + ((word & kShift) ? step / kFineFactor : step));
        bar.setValue(v);
        if (bar.isDirty() && bar.getListener())
        {
            report(bar, context);
            reportedValue = v;
        }
        bar.getMouseLocation(context, where);
        bar.doIdleStuff();
    }
    if (bar.getListener() && reportedValue != bar.getValue())
        report(bar, context);
}
} // namespace

bool handleLearnGesture(CControl& control, CDrawContext* context, CPoint& where, long buttons)
{
    if (!control.getMouseEnabled())
        return true;
    if (buttons == -1)
        buttons = context ? context->getMouseButtons() : 0;
    if (!(buttons & kLButton))
    {
        if (buttons & kRButton)
            if (MidiLearnHost* host = MidiLearnHost::of(control))
                host->showMidiLearnMenu(context, &control, where);
        return true;
    }
    if (buttons == kDefaultClick)
    {
        // The default of the parameter the control is bound to now: a control given another tag
        // (a page showing another LFO or envelope) restores that parameter's default, not the one
        // it was registered with.
        float value = control.getDefaultValue();
        if (const MidiLearnHost* host = MidiLearnHost::of(control))
            host->templateValue(control.getTag(), value);
        control.setValue(value);
        if (control.isDirty())
            report(control, context);
        return true;
    }
    return false;
}

// ---- CLearnKnob

CLearnKnob::CLearnKnob(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap)
    : CAnimKnob(rect, controlListener, controlTag, kImageCount, rect.height(), bitmap)
{
    insetValue = 0;
    setWantsFocus(true);
}

void CLearnKnob::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (handleLearnGesture(*this, context, where, buttons))
        return;
    if (buttons == -1)
        buttons = context->getMouseButtons();

    // Linear from the press point, whatever the kit's knob mode: up and right increase.
    float entry = value;
    const CPoint first = where;
    const float range = vmax - vmin;
    float coef = range / ((buttons & kShift) ? kKnobPixelsPerRange * kFineFactor : kKnobPixelsPerRange);
    beginEdit();
    CPoint last(-1, -1);
    long lastWord = buttons;
    long word;
    do
    {
        word = context->getMouseButtons();
        if (where != last)
        {
            last = where;
            const float diff = static_cast<float>((first.v - where.v) + (where.h - first.h));
            if (word != lastWord)
            {
                // A new rate from here on; the value stays where it is.
                const float coef2 =
                    range / ((word & kShift) ? kKnobPixelsPerRange * kFineFactor : kKnobPixelsPerRange);
                entry = entry + diff * (coef - coef2);
                coef = coef2;
                lastWord = word;
            }
            value = entry + diff * coef;
            bounceValue();
            if (isDirty() && listener)
                listener->valueChanged(context, this);
        }
        getMouseLocation(context, where);
        doIdleStuff();
    } while (word & kLButton);
    endEdit();
}

// ---- CHorizontalBar

CHorizontalBar::CHorizontalBar(const CRect& rect, CControlListener* controlListener, long controlTag,
                               CBitmap* bitmap, bool centredBar)
    : CControl(rect, controlListener, controlTag, bitmap), centred(centredBar)
{
}

void CHorizontalBar::draw(CDrawContext* context)
{
    bounceValue();
    const float v = value >= 0.0f ? value : 0.0f; // NaN draws as 0
    const long w = static_cast<long>(v * kTravelPixels);
    if (background)
        background->draw(context, size, CPoint(0, 0));
    const long l = size.left, t = size.top, b = size.bottom;
    context->setFillColor(controls::kLineColor);
    if (!centred)
        context->fillRect(CRect(l + 1, t + 4, l + w + 2, b - 5));
    else if (v >= 0.5f)
        context->fillRect(CRect(l + 49, t + 4, l + w + 2, b - 5));
    else
        context->fillRect(CRect(l + w + 1, t + 4, l + 50, b - 5));
    setDirty(false);
}

void CHorizontalBar::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (handleLearnGesture(*this, context, where, buttons))
        return;
    const float before = value;
    beginEdit();
    // The press jumps to the pressed column; the range starts 2 pixels right of the left edge.
    getMouseLocation(context, where);
    setValue(static_cast<float>(where.h - size.left - 2) / kTravelPixels);
    bounceValue();
    long lastX = where.h;
    dragBar(*this, context, where, before, kTravelPixels,
            [&lastX](const CPoint& p)
            {
                const long dx = p.h - lastX;
                lastX = p.h;
                return dx;
            });
    endEdit();
}

// ---- CVerticalBar

CVerticalBar::CVerticalBar(const CRect& rect, CControlListener* controlListener, long controlTag)
    : CControl(rect, controlListener, controlTag, nullptr)
{
}

void CVerticalBar::draw(CDrawContext* context)
{
    controls::drawBox(context, size);
    bounceValue();
    const float v = value >= 0.0f ? value : 0.0f;
    const long h = static_cast<long>(static_cast<float>(size.height() - 4) * v);
    context->setFillColor(controls::kLineColor);
    context->fillRect(CRect(size.left + 1, size.bottom - 3 - h, size.right - 2, size.bottom - 2));
    setDirty(false);
}

void CVerticalBar::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (handleLearnGesture(*this, context, where, buttons))
        return;
    // Rows of travel: the bar's height less its frame; at least one so a tiny bar cannot divide by 0.
    const long travel = size.height() - 3 > 0 ? size.height() - 3 : 1;
    const float before = value;
    beginEdit();
    setValue(static_cast<float>(size.bottom - where.v + 2) / static_cast<float>(travel));
    bounceValue();
    long lastY = where.v;
    dragBar(*this, context, where, before, static_cast<float>(travel),
            [&lastY](const CPoint& p)
            {
                const long dy = lastY - p.v;
                lastY = p.v;
                return dy;
            });
    endEdit();
}
