/*
 * Draws an envelope from the plug-in's parameters and edits those parameters with the mouse.
 * draw() reads the slot and its settings and stores the slot and the segment ends in fields;
 * parameterAt() and the menu rely on these, so a press is judged by the picture last drawn.
 * mouse() sends a right press to the menu and a left press to dragParameter(), which blocks until
 * the release. Edits go to the plug-in and come back into the picture through the next draw, which
 * setDirty() asks for.
 */
#include "controls/EnvelopeView.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/LineDrawing.h"
#include "gui/Frame.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cmath>

// The position in this table is also the position in the clipboard. A setting's values for
// successive slots lie at successive indices, hence base + slot.
const int CEnvelopeView::kEnvelopeSettingBases[kSettingCount] = {
    kPreDelayTimeBase,   kAttackTimeBase,   kAttackCurveBase,     kHoldTimeBase,        kDecayTimeBase,
    kDecayCurveBase,     kSustainLevelBase, kFadeLevelBase,       kReleaseTimeBase,     kReleaseCurveBase,
    kEnvelopeAmountBase, kKeyToSpeedBase,   kVelocityToSpeedBase, kEnvRetriggerTimeBase};

// Holds values without their slot, so settings copied from one envelope can be pasted into
// another.
float CEnvelopeView::envelopeClipboard[kSettingCount] = {};
bool CEnvelopeView::envelopeClipboardValid = false;

namespace
{
constexpr float kSlotFactor = 9.99f;     // envelope slot int(p1417 x 9.99)
constexpr float kTimeSpan = 68.0f;       // attack, decay and release: 4..72 pixels
constexpr float kHoldSpan = 71.0f;       // hold: 1..72 pixels
constexpr float kShortestSegment = 4.0f; // the 4 pixels of a time of 0
constexpr int kSustainWidth = 72;
// y grows downwards, so level 1 has the smaller y. kLevelSpan must stay kZeroY - kPeakY (127 - 2).
constexpr int kPeakY = 2;   // the level 1
constexpr int kZeroY = 127; // the level 0
constexpr int kLevelSpan = 125;
constexpr float kPixelStep = 0.01f; // drag rate: the control range over 100 pixels

// The curve exponent 2^(exponent) in double precision, kept as a float.
float power2(double exponent)
{
    return static_cast<float>(std::pow(2.0, exponent));
}

float powf64(float t, float p)
{
    return static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(p)));
}

// Lines from point to point: starts at (x, y) and follows every lineTo in view coordinates.
struct Polyline
{
    CDrawContext* context;
    CCoord left, top;
    float x, y;
    void lineTo(float nx, float ny)
    {
        drawAntialiasedLine(context, static_cast<float>(left) + x, static_cast<float>(top) + y,
                            static_cast<float>(left) + nx, static_cast<float>(top) + ny);
        x = nx;
        y = ny;
    }
};
} // namespace

CEnvelopeView::CEnvelopeView(const CRect& size) : CControl(size, nullptr, controls::kUnboundTag) {}

CEnvelopeView::~CEnvelopeView() = default;

// The tests run from left to right, and a boundary pixel belongs to the segment on its right. With
// all times at 0 the ends are 4, 5, 9 and 81: x = 4 picks hold, x = 80 sustain, and 81 or more
// release, even past the end of the curve. Hold has no curve, so shift changes nothing there.
int CEnvelopeView::parameterAt(long x, bool shift) const
{
    const int e = envelopeSlot;
    if (x < attackEndX)
        return (shift ? kAttackCurveBase : kAttackTimeBase) + e;
    if (x < holdEndX)
        return kHoldTimeBase + e;
    if (x < decayEndX)
        return (shift ? kDecayCurveBase : kDecayTimeBase) + e;
    if (x < sustainEndX)
        return (shift ? kFadeLevelBase : kSustainLevelBase) + e;
    return (shift ? kReleaseCurveBase : kReleaseTimeBase) + e;
}

void CEnvelopeView::draw(CDrawContext* context)
{
    using namespace controls;
    effect = pluginOf(*this);
    ScopedClip clip(context, size);
    drawBox(context, size, kPanelColor);
    const CCoord l = size.left, t = size.top;
    context->setFrameColor(kLineColor);
    drawLine(l, t + size.height() - 1, l + size.width(), t + size.height() - 1, context);
    if (!effect)
    {
        // Only the background and base line are drawn; the layout fields keep their earlier
        // values.
        setDirty(false);
        return;
    }

    SynthPlugin& p = *effect;
    // The factor just under 10 makes a parameter of 1 give slot 9 and not 10; 0.5 gives int(4.995)
    // = 4. The clamp below keeps every base + slot index within its setting's group.
    envelopeSlot = static_cast<int>(p.getParameter(kShownEnvelopeParam) * kSlotFactor);
    if (envelopeSlot < 0 || envelopeSlot >= kEnvelopeSlotCount)
        envelopeSlot = envelopeSlot < 0 ? 0 : kEnvelopeSlotCount - 1;
    const int e = envelopeSlot;
    auto value = [&](int base) { return p.getParameter(base + e); };
    const float wA = kTimeSpan * value(kAttackTimeBase) + kShortestSegment;
    const float wH = kHoldSpan * value(kHoldTimeBase) + 1.0f;
    const float wD = kTimeSpan * value(kDecayTimeBase) + kShortestSegment;
    const float wR = kTimeSpan * value(kReleaseTimeBase) + kShortestSegment;
    const float sustain = value(kSustainLevelBase);
    // The ends are cut from the float sums, so rounding does not add up. With attack and hold at
    // 0.01 the widths are 4.68 and 1.71: the hold ends at int(6.39) = 6, where cutting each width
    // first would give 5.
    attackEndX = static_cast<int>(wA);
    holdEndX = static_cast<int>(wA + wH);
    decayEndX = static_cast<int>(wA + wH + wD);
    sustainEndX = decayEndX + kSustainWidth;
    releaseEndX = static_cast<int>(static_cast<float>(kSustainWidth) + wA + wH + wD + wR);
    // A sustain of 0.5 gives 127 - int(62.5) = 65.
    sustainY = kZeroY - static_cast<int>(static_cast<float>(kLevelSpan) * sustain);
    // The fade setting scales the sustain level by 0 to 2, so 0.5 keeps the line flat. With
    // sustain and fade both at 1, fadeY is 127 - 250 = -123, above the view's top edge.
    fadeY =
        kZeroY - static_cast<int>(2.0f * sustain * value(kFadeLevelBase) * static_cast<float>(kLevelSpan));

    // The dividers are drawn first so that the curves lie over them.
    context->setFrameColor(kDividerColor);
    drawLine(l + attackEndX, t + kPeakY, l + attackEndX, t + kZeroY, context);
    drawLine(l + holdEndX, t + kPeakY, l + holdEndX, t + kZeroY, context);
    drawLine(l + decayEndX, t + sustainY, l + decayEndX, t + kZeroY, context);
    drawLine(l + sustainEndX, t + fadeY, l + sustainEndX, t + kZeroY, context);

    context->setFrameColor(kCurveColor);
    const float peak = static_cast<float>(kPeakY), zero = static_cast<float>(kZeroY);
    const float span = static_cast<float>(kLevelSpan);
    // Attack.
    if (wA - kShortestSegment >= 1.0f)
    {
        // Settings 0, 0.5 and 1 give exponents 16, 1 (a straight line) and 1/16. The sign is
        // opposite to decay and release because this curve rises: in all three segments a higher
        // setting keeps the curve higher.
        const float power = power2(4.0 - 8.0 * value(kAttackCurveBase));
        Polyline line{context, l, t, 0.0f, zero};
        for (int i = 0; i <= attackEndX; ++i)
        {
            // The added 0.001 keeps u just below 1 at the last pixel.
            const float u = static_cast<float>(i) / (static_cast<float>(attackEndX) + 0.001f);
            line.lineTo(static_cast<float>(i), zero - span * powf64(u, power));
        }
    }
    else
    {
        // For attack times below 1/68, where attackEndX is 4: a nearly upright stroke and a short
        // top line that meets the hold replace the curve.
        Polyline{context, l, t, 2.0f, zero}.lineTo(1.0f, peak);
        Polyline{context, l, t, 2.0f, peak}.lineTo(4.0f, peak);
    }
    // Hold.
    Polyline{context, l, t, static_cast<float>(attackEndX), peak}.lineTo(static_cast<float>(holdEndX), peak);
    // Decay.
    const float holdX = static_cast<float>(holdEndX), sY = static_cast<float>(sustainY);
    if (wD - kShortestSegment >= 1.0f)
    {
        const float power = power2(8.0 * value(kDecayCurveBase) - 4.0);
        Polyline line{context, l, t, holdX, peak};
        for (int i = holdEndX; i <= decayEndX; ++i)
        {
            const float u =
                static_cast<float>(i - holdEndX) / (static_cast<float>(decayEndX - holdEndX) + 0.001f);
            // Blends from the peak to the sustain level: with sY = 65 and exponent 1, the middle
            // of the segment lies at 2 + 63 * 0.5 = 33.5.
            line.lineTo(static_cast<float>(i), peak + (sY - peak) * powf64(u, power));
        }
    }
    else
    {
        // A very short decay is drawn as a vertical drop and then a flat piece as wide as a time
        // of 0.
        Polyline line{context, l, t, holdX, peak};
        line.lineTo(holdX, sY);
        line.lineTo(holdX + kShortestSegment, sY);
    }
    // Sustain, towards the fade level.
    const float sustainX = static_cast<float>(sustainEndX), fY = static_cast<float>(fadeY);
    Polyline{context, l, t, static_cast<float>(decayEndX), sY}.lineTo(sustainX, fY);
    // Release.
    if (wR - kShortestSegment >= 1.0f)
    {
        const float power = power2(8.0 * value(kReleaseCurveBase) - 4.0);
        Polyline line{context, l, t, sustainX, fY};
        for (int i = sustainEndX; i <= releaseEndX; ++i)
        {
            const float u = static_cast<float>(i - sustainEndX) /
                            (static_cast<float>(releaseEndX - sustainEndX) + 0.001f);
            // The release starts from the fade level, where the sustain line ended, and not from
            // the sustain level.
            line.lineTo(static_cast<float>(i), fY + (zero - fY) * powf64(u, power));
        }
    }
    else
        Polyline{context, l, t, sustainX, fY}.lineTo(sustainX, zero);

    // Segment names.
    context->setFont(kNormalFontSmall);
    context->setFontColor(kLineColor);
    struct Label
    {
        const char* text;
        int x, y;
    };
    // Steps of 20 in y keep the 10-pixel-high names apart even when short segments put their x
    // values almost together.
    const Label labels[] = {{"Att", 0, 10},
                            {"Hold", attackEndX, 30},
                            {"Decay", holdEndX, 50},
                            {"Sustain", decayEndX, 70},
                            {"Release", sustainEndX, 90}};
    for (const Label& label : labels)
        context->drawString(label.text,
                            CRect(l + label.x + 3, t + label.y, l + label.x + 43, t + label.y + 10), false,
                            kLeftText);
    setDirty(false);
}

void CEnvelopeView::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!getMouseEnabled())
        return;
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    if (buttons == -1)
        buttons = context->getMouseButtons();
    where.offset(-size.left, -size.top);
    // Tested before the left button, so a press with both opens the menu.
    if (buttons & kRButton)
    {
        showEnvelopeMenu(context, where);
        return;
    }
    if (!(buttons & kLButton))
        return;
    dragParameter(context, parameterAt(where.h, (buttons & kShift) != 0));
}

void CEnvelopeView::dragParameter(CDrawContext* context, int index)
{
    effect = controls::pluginOf(*this);
    // The edit bracket is opened on the frame with an explicit index, since this view's own tag
    // names no parameter.
    CFrame* frame = getFrame();
    if (!effect || !frame)
        return;
    // Both ends of the drag come from getMouseLocation(), and not from the view coordinates in
    // mouse(), so their difference is consistent.
    CPoint start;
    getMouseLocation(context, start);
    const float startValue = effect->getParameter(index);
    const float step = (getMax() - getMin()) * kPixelStep;
    // The bracket names the parameter being written, so the host groups the drag as one gesture.
    frame->beginEdit(index);
    CPoint where = start, last(0, 0);
    bool first = true;
    for (;;)
    {
        // Read before the write but tested at the end of the pass: the pass that sees the release
        // still writes the position fetched just before it.
        const long word = context->getMouseButtons();
        // The first pass writes even without movement, so a plain click sends the current value
        // once.
        if (first || where != last)
        {
            first = false;
            last = where;
            // Always measured from the press, never added up, so moving back to the start restores
            // the start value. With a control range of 1, 10 pixels right and 5 up give 15 * 0.01
            // = +0.15.
            const float d = static_cast<float>((start.v - where.v) + (where.h - start.h));
            effect->setParameterAutomated(index, startValue + d * step);
            setDirty(true);
        }
        getMouseLocation(context, where);
        doIdleStuff();
        if (!(word & kLButton))
            break;
    }
    frame->endEdit(index);
}

void CEnvelopeView::showEnvelopeMenu(CDrawContext* context, CPoint& where)
{
    using namespace controls;
    effect = pluginOf(*this);
    if (!effect || !getFrame())
        return;
    const char* const entries[] = {"Copy", "Paste", "Clear"};
    // The order of entries must match MenuEntry, as the result is compared with those constants. A
    // result outside them changes no setting.
    const long choice = runEntryPopup(*this, context, kPopupSize, entries, 3);
    const int e = envelopeSlot;
    for (int i = 0; i < kSettingCount; ++i)
    {
        const int index = kEnvelopeSettingBases[i] + e;
        switch (choice)
        {
        case kCopyEntry:
            envelopeClipboard[i] = effect->getParameter(index);
            envelopeClipboardValid = true;
            break;
        case kPasteEntry:
            if (envelopeClipboardValid)
                effect->setParameterAutomated(index, envelopeClipboard[i]);
            break;
        case kClearEntry:
            // Each setting takes the template value at its own index, so the result can differ
            // from slot to slot.
            effect->setParameterAutomated(index, effect->parameters.initTemplate[index]);
            break;
        default:
            break;
        }
    }
    doIdleStuff();
    setDirty(true);
}
