/*
 * Draws the standard controls and turns mouse, wheel and key input into values. Drawing calls
 * setDirty(false), which records the value as shown; knob drags and steps then test isDirty to
 * decide whether the listener must hear of a change. A knob drag and a held kick button run their
 * own loop until release, polling the pointer and calling doIdleStuff, all between beginEdit and
 * endEdit. Single steps and toggles go through reportEdit instead.
 */
#include "gui/Controls.h"

#include "gui/Bitmap.h"
#include "gui/Editor.h"
#include "gui/Frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kLinearRangePixels = 200.0f; // a linear knob drag over the whole range

void drawBackground(CView& view, CBitmap* bitmap, CDrawContext* context, const CRect& rect,
                    const CPoint& offset, bool transparent)
{
    if (!bitmap)
        return;
    if (transparent)
        bitmap->drawTransparent(context, rect, offset);
    else
        bitmap->draw(context, rect, offset);
    (void)view;
}
} // namespace

// ---- CParamDisplay

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* bitmap, const long displayStyle)
    : CControl(rect, nullptr, 0, bitmap), style(displayStyle)
{
}

void CParamDisplay::draw(CDrawContext* context)
{
    char text[256];
    if (stringConvert)
    {
        // Emptied first, so a converter that writes nothing shows an empty text.
        text[0] = 0;
        stringConvert(value, text);
        text[255] = 0;
    }
    else
        std::snprintf(text, sizeof text, "%2.2f", value);
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text)
{
    // Comes before the kNoDrawStyle exit, so that a display which paints nothing still counts as
    // drawn and does not stay dirty.
    setDirty(false);
    if (style & kNoDrawStyle)
        return;
    if (background)
        drawBackground(*this, background, context, size, backOffset, transparencyEnabled);
    else if (!transparencyEnabled)
    {
        context->setFillColor(backColor);
        context->fillRect(CRect(size.left - 1, size.top - 1, size.right, size.bottom));
        if (!(style & (k3DIn | k3DOut | kNoFrame)))
        {
            context->setFrameColor(frameColor);
            context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
        }
    }
    if (style & (k3DIn | k3DOut))
    {
        // Light and dark edges: the upper-left pair in one colour, the lower-right in the other.
        const CColor light = kWhiteCColor, dark = kGreyCColor;
        // A sunken frame has its dark edges at the upper left, a raised one its light edges. k3DIn
        // wins when both bits are set.
        context->setFrameColor((style & k3DIn) ? dark : light);
        context->moveTo(CPoint(size.left, size.bottom - 1));
        context->lineTo(CPoint(size.left, size.top));
        context->lineTo(CPoint(size.right, size.top));
        context->setFrameColor((style & k3DIn) ? light : dark);
        context->moveTo(CPoint(size.right - 1, size.top + 1));
        context->lineTo(CPoint(size.right - 1, size.bottom - 1));
        context->lineTo(CPoint(size.left, size.bottom - 1));
    }
    if (!(style & kNoTextStyle) && text)
    {
        context->setFont(fontID, 0, txtFace);
        if (style & kShadowText)
        {
            // The shadow goes first so that the text lands on top of it. With opaque text only
            // this pass paints the text background; a second fill in the pass below would wipe the
            // shadow out.
            CRect shadow = size;
            shadow.offset(1, 1);
            context->setFontColor(shadowColor);
            context->drawString(text, shadow, !textTransparencyEnabled, horiTxtAlign);
        }
        context->setFontColor(fontColor);
        context->setFillColor(backColor);
        context->drawString(text, size, !textTransparencyEnabled && !(style & kShadowText), horiTxtAlign);
    }
}

// ---- CTextLabel

CTextLabel::CTextLabel(const CRect& rect, const char* initialText, CBitmap* bitmap, const long displayStyle)
    : CParamDisplay(rect, bitmap, displayStyle)
{
    setText(initialText);
}

void CTextLabel::setText(const char* newText)
{
    std::snprintf(text, sizeof text, "%s", newText ? newText : "");
    // The text is not part of the value, so the value comparison cannot notice the change and the
    // flag has to be set explicitly.
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text);
}

// ---- CKnob

CKnob::CKnob(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap,
             CBitmap* handleBitmap, const CPoint& bitmapOffset)
    : CControl(rect, controlListener, controlTag, bitmap), offset(bitmapOffset)
{
    setHandleBitmap(handleBitmap);
}

CKnob::~CKnob()
{
    if (handle)
        handle->forget();
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // Takes the new reference before dropping the old one, so that setting the same bitmap again
    // cannot release it in between. The destructor gives back the reference held here.
    if (bitmap)
        bitmap->remember();
    if (handle)
        handle->forget();
    handle = bitmap;
}

void CKnob::valueToPoint(CPoint& point) const
{
    const float range = vmax - vmin;
    const float fraction = range != 0 ? (value - vmin) / range : 0;
    const float alpha = startAngle + fraction * rangeAngle;
    const float radius = (size.width() < size.height() ? size.width() : size.height()) / 2.0f - insetValue;
    point.h = static_cast<CCoord>(std::lround(size.width() / 2.0f + std::cos(alpha) * radius));
    point.v = static_cast<CCoord>(std::lround(size.height() / 2.0f - std::sin(alpha) * radius));
}

// Inverse of valueToPoint that uses only the direction from the centre, not the distance. With the
// default angles a pointer directly to the right has travelled 5/4 pi out of 3/2 pi, which is
// fraction 5/6.
float CKnob::valueFromPoint(const CPoint& point) const
{
    const float dx = point.h - size.width() / 2.0f, dy = size.height() / 2.0f - point.v;
    float alpha = std::atan2(dy, dx);
    // The angle travelled from the start, in the knob's direction, in 0..2 pi.
    float travel = (alpha - startAngle) * (rangeAngle < 0 ? -1.0f : 1.0f);
    while (travel < 0)
        travel += 2 * kPi;
    while (travel >= 2 * kPi)
        travel -= 2 * kPi;
    const float span = std::fabs(rangeAngle);
    float fraction;
    if (travel <= span)
        fraction = span > 0 ? travel / span : 0;
    else
        fraction = (travel - span) < (2 * kPi - travel) ? 1.0f : 0.0f; // the gap: the nearer end
    // In the gap, a travel of 1.6 pi with a span of 1.5 pi is 0.1 pi past the end and 0.4 pi
    // before the start, so it snaps to vmax.
    return vmin + fraction * (vmax - vmin);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint where;
    valueToPoint(where);
    if (handle)
    {
        // Centres the picture on the point; the extra pixel on the right and bottom makes room for
        // the middle column and row of a picture with odd dimensions.
        const CCoord w = handle->getWidth() / 2, h = handle->getHeight() / 2;
        CRect r(size.left + where.h - w, size.top + where.v - h, size.left + where.h + w + 1,
                size.top + where.v + h + 1);
        handle->drawTransparent(context, r);
        return;
    }
    const CPoint centre(size.left + size.width() / 2, size.top + size.height() / 2);
    where.offset(size.left, size.top);
    context->setLineWidth(1);
    context->setFrameColor(colorShadowHandle);
    context->drawLine(CPoint(centre.h + 1, centre.v + 1), CPoint(where.h + 1, where.v + 1));
    context->setFrameColor(colorHandle);
    context->drawLine(centre, where);
}

void CKnob::draw(CDrawContext* context)
{
    drawBackground(*this, background, context, size, offset, transparencyEnabled);
    drawHandle(context);
    setDirty(false);
}

void CKnob::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftButton(context, buttons))
        return;
    // Tested before beginEdit, so a reset click neither opens a bracket nor enters the drag loop.
    if (checkDefaultValue(context, buttons))
        return;
    beginEdit();
    const float entry = value;
    const CPoint first = where;
    long lastButtons = buttons;
    float range = kLinearRangePixels * ((buttons & kShift) ? zoomFactor : 1.0f);
    float base = entry;
    // A position the pointer normally does not have, so the first pass is evaluated even without
    // movement. In angle mode a plain click therefore moves the knob to the pointer, while in
    // linear mode the difference is 0 and the value stays.
    CPoint last(-1, -1);
    // Read once per press, so the drag keeps one mode until release.
    const bool linear = AEffGUIEditor::getKnobMode() == kLinearMode;
    do
    {
        buttons = context->getMouseButtons();
        if (where != last)
        {
            last = where;
            if (linear)
            {
                const float diff = static_cast<float>((first.v - where.v) + (where.h - first.h));
                if (buttons != lastButtons)
                {
                    // Example over 0..1 with zoomFactor 1.5: after 50 pixels, pressing shift
                    // changes range from 200 to 300. The base gains 50/200 - 50/300, about 0.083,
                    // and 50/300 is then added back, so the value remains 0.25 above the old base.
                    // Shift is noticed only once the pointer moves.
                    const float newRange = kLinearRangePixels * ((buttons & kShift) ? zoomFactor : 1.0f);
                    // Keep the value where it is when the rate changes.
                    base += diff * (vmax - vmin) / range - diff * (vmax - vmin) / newRange;
                    range = newRange;
                    lastButtons = buttons;
                }
                value = base + diff * (vmax - vmin) / range;
            }
            else
                value = valueFromPoint(CPoint(where.h - size.left, where.v - size.top));
            // Limits the value but not base or the drag distance, so in linear mode a pointer that
            // overshot the end must come back the same way before the value moves again.
            bounceValue();
            if (isDirty() && listener)
                listener->valueChanged(context, this);
        }
        getMouseLocation(context, where);
        // The loop does not return until the button is released, so idle processing has to be
        // driven from here.
        doIdleStuff();
    } while (context->getMouseButtons() & kLButton);
    endEdit();
}

bool CKnob::onWheel(CDrawContext* context, const CPoint&, float distance)
{
    if (!mouseEnabled)
        return false;
    // Without a context the modifier state is not read and the step is a coarse one.
    const long buttons = context ? context->getMouseButtons() : 0;
    stepValue(context, distance, (buttons & kShift) != 0);
    return true;
}

long CKnob::onKeyDown(VstKeyCode& key)
{
    float distance;
    switch (key.virt)
    {
    case VKEY_UP:
    case VKEY_RIGHT:
        distance = 1;
        break;
    case VKEY_DOWN:
    case VKEY_LEFT:
        distance = -1;
        break;
    default:
        // -1 tells the caller that the key was not used; a handled key returns 1.
        return -1;
    }
    // Keys come without a context, so the listener's valueChanged receives a null one on this
    // path.
    stepValue(nullptr, distance, (key.modifier & MODIFIER_SHIFT) != 0);
    return 1;
}

void CKnob::stepValue(CDrawContext* context, float distance, bool fine)
{
    // wheelInc is in units of the value, not a fraction of the range: by default a step is 0.1, or
    // 0.01 when fine, whatever vmin and vmax are.
    value += (fine ? 0.1f : 1.0f) * distance * wheelInc;
    bounceValue();
    // A step against the end of the range is limited back to the value already drawn, so it sends
    // no edit unless the control was dirty for another reason.
    if (isDirty())
        reportEdit(context);
}

// ---- CAnimKnob

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* controlListener, long controlTag, long count,
                     CCoord imageHeight, CBitmap* bitmap, const CPoint& bitmapOffset)
    : CKnob(rect, controlListener, controlTag, bitmap, nullptr, bitmapOffset), subPixmaps(count),
      heightOfOneImage(imageHeight)
{
}

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap,
                     const CPoint& bitmapOffset)
    : CKnob(rect, controlListener, controlTag, bitmap, nullptr, bitmapOffset), heightOfOneImage(rect.height())
{
    // The division drops an incomplete image at the bottom of the strip. Without a bitmap, or with
    // a height of 0, the count keeps its default of 1 and getImageIndex returns 0.
    if (bitmap && heightOfOneImage > 0)
        subPixmaps = bitmap->getHeight() / heightOfOneImage;
}

long CAnimKnob::getImageIndex() const
{
    if (subPixmaps <= 1 || heightOfOneImage <= 0)
        return 0;
    const float range = vmax - vmin;
    float fraction = range != 0 ? (value - vmin) / range : 0;
    if (inverseBitmap)
        fraction = 1 - fraction;
    // Works in strip pixels and rounds down to a whole image. With 11 images of 30 pixels,
    // fraction 0.55 gives position 165 and index 5; the last image, 10, appears only when the
    // fraction reaches 1.
    const float position = fraction * static_cast<float>(heightOfOneImage * (subPixmaps - 1));
    long index = static_cast<long>(position) / heightOfOneImage;
    if (!(position >= 0))
        index = 0;
    // setValue does not clamp, so a value outside the range can arrive here; the limit keeps the
    // drawing offset inside the strip.
    return index < 0 ? 0 : (index >= subPixmaps ? subPixmaps - 1 : index);
}

void CAnimKnob::draw(CDrawContext* context)
{
    const CPoint where(offset.h, offset.v + getImageIndex() * heightOfOneImage);
    drawBackground(*this, background, context, size, where, transparencyEnabled);
    setDirty(false);
}

// ---- CKickButton

CKickButton::CKickButton(const CRect& rect, CControlListener* controlListener, long controlTag,
                         CCoord imageHeight, CBitmap* bitmap, const CPoint& bitmapOffset)
    : CControl(rect, controlListener, controlTag, bitmap), offset(bitmapOffset), heightOfOneImage(imageHeight)
{
}

CKickButton::CKickButton(const CRect& rect, CControlListener* controlListener, long controlTag,
                         CBitmap* bitmap, const CPoint& bitmapOffset)
    : CKickButton(rect, controlListener, controlTag, rect.height(), bitmap, bitmapOffset)
{
}

void CKickButton::draw(CDrawContext* context)
{
    const CPoint where(offset.h, offset.v + (value >= 0.5f ? heightOfOneImage : 0));
    drawBackground(*this, background, context, size, where, transparencyEnabled);
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftButton(context, buttons))
        return;
    const float entryState = value;
    beginEdit();
    // The comparison is exact: a press with a modifier or a second button skips the tracking loop,
    // and such a change while holding ends it.
    if (context->getMouseButtons() == kLButton)
    {
        do
        {
            // Computed from the value at the press, not the current one, so moving in and out of
            // the button switches between the same two states.
            value = size.pointInside(where) ? (entryState >= 0.5f ? 0.0f : 1.0f) : entryState;
            if (isDirty() && listener)
                listener->valueChanged(context, this);
            getMouseLocation(context, where);
            doIdleStuff();
        } while (context->getMouseButtons() == kLButton);
    }
    else
    {
        // The untracked press is reported at once, without a dirty test, and the release below
        // follows directly.
        value = entryState >= 0.5f ? 0.0f : 1.0f;
        if (listener)
            listener->valueChanged(context, this);
    }
    // The button springs back wherever the pointer was released, and the listener is told even if
    // the value was already 0.
    value = 0.0f;
    if (listener)
        listener->valueChanged(context, this);
    endEdit();
}

// ---- COnOffButton

COnOffButton::COnOffButton(const CRect& rect, CControlListener* controlListener, long controlTag,
                           CBitmap* bitmap, long updateStyle)
    : CControl(rect, controlListener, controlTag, bitmap), style(updateStyle)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    // The lower half of the picture is the on state: an 80 pixel high bitmap is drawn from row 40
    // once the value reaches 0.5.
    const CCoord off = (value >= 0.5f && background) ? background->getHeight() / 2 : 0;
    drawBackground(*this, background, context, size, CPoint(0, off), transparencyEnabled);
    setDirty(false);
}

void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesLeftButton(context, buttons))
        return;
    value = value >= 0.5f ? 0.0f : 1.0f;
    if (style == kPreListenerUpdate)
        reportEdit(context);
    // Idle processing sits between the two possible reports, and the style selects which side of
    // it the listener is called on. Any other style toggles the value without reporting it.
    doIdleStuff();
    if (style == kPostListenerUpdate)
        reportEdit(context);
}
