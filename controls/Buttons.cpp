/*
 * Draws the framed-text and picture buttons and turns mouse presses into reports to the listener.
 * mouse() sets value and draw() picks the look from it. Except on the select button, an accepted
 * press is one blocking call: it loops over doIdleStuff() until the left button alone is no longer
 * held, and value is back at 0 when it returns. The state and repeat buttons share
 * runRepeatPress(), which times its repeats by the frame's ticks.
 */
#include "controls/Buttons.h"

#include "controls/ControlStyle.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int32_t kFirstRepeatMs = 300;
constexpr int32_t kFirstIntervalMs = 150;
// Reached after 1700 ms of holding: 150 - (1700 - 300) / 10 = 10.
constexpr int32_t kShortestIntervalMs = 10;

// size must be at least 1, because size - 1 would wrap around for 0. Null text gives an empty
// string.
void copyText(char* out, size_t size, const char* text)
{
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

// The framed text of both text buttons: white while down (or selected), else in the line colour.
void drawTextButton(CDrawContext* context, const CRect& rect, const char* text, float value)
{
    controls::drawBox(context, rect);
    context->setFontColor(value >= 0.5f ? controls::kHighlightColor : controls::kLineColor);
    context->setFont(kNormalFontSmall, 0, kNormalFace);
    context->drawString(text, CRect(rect.left, rect.top + 1, rect.right - 1, rect.bottom), false, kCenterText);
}

void report(CControl& control, CDrawContext* context)
{
    if (CControlListener* listener = control.getListener())
        listener->valueChanged(context, &control);
}

// Without a context no button counts as held, so the hold loops end at once.
long currentButtons(CDrawContext* context)
{
    return context ? context->getMouseButtons() : 0;
}

// Without a frame the clock stands at 0: a held button then never reaches its first repeat, but
// its loop still ends with the release.
uint32_t ticksOf(const CControl& control)
{
    const CFrame* frame = control.getFrame();
    return frame ? frame->getTicks() : 0;
}
} // namespace

// ---- CTextKickButton

CTextKickButton::CTextKickButton(const CRect& rect, CControlListener* controlListener, const char* initialText)
    : CControl(rect, controlListener, controls::kUnboundTag, nullptr)
{
    copyText(text, kTextSize, initialText);
}

void CTextKickButton::draw(CDrawContext* context)
{
    drawTextButton(context, size, text, value);
    setDirty(false);
}

void CTextKickButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesLeftButton(context, buttons))
        return;
    setValue(1);
    setDirty(true);
    report(*this, context);
    // Down for as long as the left button alone is held.
    while (currentButtons(context) == kLButton)
        doIdleStuff();
    setValue(0);
    setDirty(true);
    report(*this, context);
}

// ---- CTextSelectButton

CTextSelectButton::CTextSelectButton(const CRect& rect, CControlListener* controlListener,
                                     const char* initialText)
    : CControl(rect, controlListener, controls::kUnboundTag, nullptr)
{
    copyText(text, kTextSize, initialText);
}

void CTextSelectButton::draw(CDrawContext* context)
{
    drawTextButton(context, size, text, value);
    setDirty(false);
}

void CTextSelectButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!mouseEnabled || value == 1.0f)
        return;
    // -1 has every bit set and would pass the mask test below, so it is replaced by the real
    // button state first.
    if (buttons == -1)
        buttons = currentButtons(context);
    // A mask test, not a comparison: modifier keys held with the button do not stop the selection.
    if (!(buttons & (kLButton | kMButton | kRButton)))
        return;
    setValue(1);
    setDirty(true);
    report(*this, context);
}

// ---- the auto-repeat press

void runRepeatPress(CControl& button, CDrawContext* context, long buttons)
{
    if (!button.takesLeftButton(context, buttons))
        return;
    if (currentButtons(context) == kLButton)
    {
        button.beginEdit();
        const uint32_t t0 = ticksOf(button);
        uint32_t next = t0 + kFirstRepeatMs;
        button.setValue(1);
        report(button, context);
        do
        {
            const uint32_t t = ticksOf(button);
            // Tick differences are taken modulo 2^32, so a clock wrap during the hold does no harm.
            if (static_cast<int32_t>(t - next) > 0)
            {
                // value is still 1 here, so a listener has to act on each report and not on a
                // change of value.
                report(button, context);
                const int32_t held = static_cast<int32_t>(t - t0);
                // At 800 ms the next wait is 150 - (800 - 300) / 10 = 100 ms.
                int32_t interval = kFirstIntervalMs - (held - kFirstRepeatMs) / 10;
                if (interval <= kShortestIntervalMs)
                    interval = kShortestIntervalMs;
                // Counted from now and not from the missed deadline, so a slow idle pass is not
                // followed by a burst of late repeats.
                next = t + static_cast<uint32_t>(interval);
            }
            button.doIdleStuff();
        } while (currentButtons(context) == kLButton);
        // The bracket closes before value returns to 0, which keeps the release report outside the
        // edit.
        button.endEdit();
    }
    button.setValue(0);
    report(button, context);
}

// ---- CStateButton

CStateButton::CStateButton(const CRect& rect, CControlListener* controlListener, CBitmap* bitmap)
    : CControl(rect, controlListener, controls::kUnboundTag, bitmap)
{
}

void CStateButton::draw(CDrawContext* context)
{
    const CCoord h = size.height();
    // With a height of 20 the image starts at 0 (dimmed), 20 (up) or 40 (down). dimmed wins over
    // value, but runRepeatPress() does not look at it.
    const CCoord offset = dimmed ? 0 : (value != 0 ? 2 * h : h);
    if (background)
        background->draw(context, size, CPoint(0, offset));
    setDirty(false);
}

void CStateButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    runRepeatPress(*this, context, buttons);
}

// ---- CRepeatButton

CRepeatButton::CRepeatButton(const CRect& rect, CControlListener* controlListener, CCoord heightOfOneImage,
                             CBitmap* bitmap, const CPoint& bitmapOffset)
    : CKickButton(rect, controlListener, controls::kUnboundTag, heightOfOneImage, bitmap, bitmapOffset)
{
}

void CRepeatButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    runRepeatPress(*this, context, buttons);
}
