/*
 * Shows one multi-point envelope of the plug-in and edits it with the mouse. draw picks the shown
 * envelope, repairs the order of its points and copies their times, levels and curves from the
 * parameters into member arrays. mouse hit-tests against those copies, so it relies on an earlier
 * draw for them, pointCount and envelopeIndex; it then sets a loop point, opens the menu, adds a
 * point or starts a drag. Edits are written as automated parameters, and a drag shows up through
 * the redraws that follow. An undo snapshot is taken before the first write of an edit.
 */
#include "controls/MultiEnvelopeEditor.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/LineDrawing.h"
#include "gui/Frame.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cmath>
#include <cstdlib>

// Each entry is the index for envelope 0; adding envelopeIndex gives the shown envelope's own.
// undoSettings follows this order.
const int CMultiEnvelopeEditor::kSettingBases[kSettingCount] = {
    kMultiEnvPointCountBase, kMultiEnvLoopStartBase, kMultiEnvLoopEndBase, kMenvLoopFirst,
    kMultiEnvLengthBase,     kMultiEnvSyncBase,      kMultiEnvReleaseBase, kMultiEnvKeyToEnvBase};

// Static, so all editors in the process share one clipboard. It has room for three values a point,
// then the settings.
float CMultiEnvelopeEditor::multiEnvelopeClipboard[3 * kPoints + kSettingCount] = {};
bool CMultiEnvelopeEditor::multiEnvelopeClipboardValid = false;

namespace
{
constexpr float kShownFactor = 3.999f;      // M-Env int(p1411 x 3.999)
constexpr float kPointReadFactor = 15.999f; // counts and point indices are read int(v x 15.999)
constexpr float kPointWriteScale = 15.99f;  // and written as (i + 0.5) / 15.99
constexpr float kDivisionFactor = 30.99f;   // sync division int(v x 30.99)
constexpr float kPixelTime = 0.001953125f;  // 1 / 512
constexpr float kLevelBottom = 157.0f;      // y of the level 0; the level 1 lies at 2
constexpr float kLevelSpan = 155.0f;
constexpr float kHitDistance = 10.0f;
constexpr float kOrderGap = 0.001f;
constexpr long kShiftClick = kLButton | kShift; // the word exactly

// Vertical beat-grid lines per length, by sync division.
constexpr float kGridCounts[31] = {0,  16,         8,  12, 10.666667f, 16, 24, 21.333334f, 8,
                                   12, 10.666667f, 16, 6,  10.666667f, 8,  12, 10.666667f, 16,
                                   24, 10.666667f, 16, 24, 21.333334f, 32, 24, 21.333334f, 32,
                                   24, 21.333334f, 32, 36};

// The bounds keep the result a valid index into kGridCounts. 1.0 gives 30.99, cut to 30; 0.5 gives
// 15.495, so division 15 with 12 lines.
int boundedDivision(float v)
{
    const int d = static_cast<int>(v * kDivisionFactor);
    return d < 0 ? 0 : (d > 30 ? 30 : d);
}
} // namespace

CMultiEnvelopeEditor::CMultiEnvelopeEditor(const CRect& size) : CControl(size, nullptr, controls::kUnboundTag)
{
}

CMultiEnvelopeEditor::~CMultiEnvelopeEditor() = default;

// Reads 0 without a plug-in. effect is only as fresh as the last call that fetched it, which is
// why draw, mouse, addPoint and takeUndoSnapshot fetch it again.
float CMultiEnvelopeEditor::param(int index) const
{
    return effect ? effect->getParameter(index) : 0.0f;
}

void CMultiEnvelopeEditor::write(int index, float value)
{
    if (effect)
        effect->setParameterAutomated(index, value);
}

// Reads the entry of the shown envelope, so envelopeIndex must be set first. The result is held to
// 0..15 and can index the point arrays directly.
int CMultiEnvelopeEditor::pointIndexAt(int base) const
{
    const int i = static_cast<int>(param(base + envelopeIndex) * kPointReadFactor);
    return i < 0 ? 0 : (i >= kPoints ? kPoints - 1 : i);
}

void CMultiEnvelopeEditor::writePointIndex(int base, int point)
{
    // The half survives the slightly different read factor: point 15 is stored as 15.5 / 15.99 =
    // 0.96936, and 0.96936 x 15.999 = 15.509 reads back as 15.
    write(base + envelopeIndex, (static_cast<float>(point) + 0.5f) / kPointWriteScale);
}

void CMultiEnvelopeEditor::draw(CDrawContext* context)
{
    using namespace controls;
    effect = pluginOf(*this);
    ScopedClip clip(context, size);
    const CCoord left = size.left, top = size.top, right = size.right, bottom = size.bottom;
    context->setFillColor(kPanelColor);
    context->fillRect(size);
    // Without a plug-in only the empty frame is drawn, and the point copies keep their last
    // content.
    if (!effect)
    {
        context->setFrameColor(kLineColor);
        context->drawRect(CRect(left, top, right - 1, bottom - 1));
        setDirty(false);
        return;
    }
    // Sets the member before pointIndexAt is called below, since that reads through envelopeIndex.
    // A parameter of 1.0 gives 3.999, cut to 3.
    int e = static_cast<int>(param(kShownMultiEnvParam) * kShownFactor);
    envelopeIndex = e = e < 0 ? 0 : (e >= kMenvCount ? kMenvCount - 1 : e);
    // The count is stored less one, so 0..15 stands for 1 to 16 points.
    const int n = pointIndexAt(kMultiEnvPointCountBase) + 1;
    pointCount = n;
    // Each envelope owns a run of kMultiEnvPointCount parameters in each of the three lanes, so e
    // is multiplied by that stride.
    const int timeBase = kMultiEnvPointTimeBase + kMultiEnvPointCount * e;
    const int levelBase = kMultiEnvPointLevelBase + kMultiEnvPointCount * e;
    const int curveBase = kMultiEnvCurveBase + kMultiEnvPointCount * e;

    // Beat grid while the length follows the tempo.
    context->setFrameColor(kDividerColor);
    if (param(kMultiEnvSyncBase + e) < 0.5f)
    {
        const float g = kGridCounts[boundedDivision(param(kMultiEnvLengthBase + e))];
        // Division 0 has a count of 0: it gets no vertical lines, and the test keeps the next line
        // from dividing by zero.
        if (g > 0.0f)
        {
            // On a width of 512, a count of 10.666667 gives a step of 48 and lines at 48, 96 and
            // so on up to 480. With a whole count the last line would fall on the right edge,
            // where the break leaves it out.
            const float step = static_cast<float>(right - left) / g;
            for (int j = 1; j <= static_cast<int>(g); ++j)
            {
                const long x = static_cast<long>(static_cast<float>(j) * step);
                if (left + x >= right - 1)
                    break;
                drawLine(left + x, top + 1, left + x, bottom - 1, context);
            }
        }
        const float hstep = static_cast<float>(bottom - top) / 10.0f;
        for (int j = 1; j <= 9; ++j)
        {
            const long y = static_cast<long>(static_cast<float>(j) * hstep);
            drawLine(left, top + y, right, top + y, context);
        }
    }
    context->setFrameColor(kLineColor);
    context->drawRect(CRect(left, top, right - 1, bottom - 1));

    // The loop lines sit at the times the loop points had before the order repair.
    const int loopStart = pointIndexAt(kMultiEnvLoopStartBase), loopEnd = pointIndexAt(kMultiEnvLoopEndBase);
    // Taken here because the repair below may change these times.
    const long startX = static_cast<long>(param(timeBase + loopStart) * kWidth);
    const long endX = static_cast<long>(param(timeBase + loopEnd) * kWidth);

    // Order repair of the inner points but the one before the last: a point at or past its right
    // neighbour goes 0.001 before it, one at or before its left neighbour 0.001 after that. A repair
    // is written only when it puts the point between its neighbours: where they lie too close (or out
    // of order themselves) it would move the point back and forth at every draw, and each draw would
    // send the host another automation value.
    if (n > 3)
        for (int i = 1; i <= n - 3; ++i)
        {
            // Read from the parameters at each turn, so a repair just made to the left neighbour
            // is already taken into account.
            const float t = param(timeBase + i), previous = param(timeBase + i - 1),
                        next = param(timeBase + i + 1);
            float repaired = t;
            if (t >= next)
                repaired = next - kOrderGap;
            // Runs second and overrides the test above, so a point that breaks both rules is
            // placed after its left neighbour.
            if (t <= previous)
                repaired = previous + kOrderGap;
            // Between 0.2 and 0.5, a point at 0.5 goes to 0.499. Between 0.5 and 0.5005, a point
            // at 0.5 would go to 0.501, past its right neighbour, so it stays.
            if (repaired != t && previous < repaired && repaired < next)
                write(timeBase + i, repaired);
        }

    // Copies all 16 points, not just the n in use, because takeUndoSnapshot saves the whole
    // arrays.
    for (int k = 0; k < kPoints; ++k)
    {
        pointTimes[k] = param(timeBase + k);
        pointLevels[k] = param(levelBase + k);
        pointCurves[k] = param(curveBase + k);
    }

    const float fl = static_cast<float>(left), ft = static_cast<float>(top);
    for (int i = 0; i < n; ++i)
    {
        const long x = static_cast<long>(pointTimes[i] * kWidth);
        const float y = kLevelBottom - pointLevels[i] * kLevelSpan;
        const long yi = static_cast<long>(y);
        context->setFrameColor(kLineColor);
        // Only inner points get a vertical line down to the bottom.
        if (i > 0 && i < n - 1)
            drawLine(left + x, top + yi, left + x, bottom - 1, context);
        if (i < n - 1)
        {
            // The segment to the next point, with a one-pixel lead-in at its start level.
            context->setFrameColor(kCurveColor);
            long x1 = static_cast<long>(pointTimes[i + 1] * kWidth);
            // Two points on the same pixel column would make the divisor of u zero; the segment is
            // given a width of one pixel instead.
            if (x1 == x)
                x1 = x + 1;
            const float l0 = pointLevels[i], l1 = pointLevels[i + 1];
            // A curve of 0.5 gives the power 1, a straight line; 0 gives 1/64 and 1 gives 64. A
            // rising segment takes the inverse, so a larger curve value bends the line upwards
            // whether the segment rises or falls.
            double power = std::pow(2.0, 12.0 * static_cast<double>(pointCurves[i]) - 6.0);
            if (l0 < l1)
                power = 1.0 / power;
            float px = fl + static_cast<float>(x - 1), py = ft + 0.5f + y;
            for (long c = x; c <= x1; ++c)
            {
                // Runs from 0 at this point to 1 at the next, so the curve meets both levels
                // whatever the power.
                const double u = static_cast<double>(c - x) / static_cast<double>(x1 - x);
                const float shaped = static_cast<float>(std::pow(u, power));
                const float vx = fl + static_cast<float>(c);
                const float vy = ft + 0.5f + kLevelBottom - (l0 + (l1 - l0) * shaped) * kLevelSpan;
                drawAntialiasedLine(context, px, py, vx, vy);
                px = vx;
                py = vy;
            }
        }
        context->setFrameColor(kLineColor);
        const long sx = left + x, sy = top + yi;
        context->moveTo(CPoint(sx - 5, sy - 5));
        context->lineTo(CPoint(sx + 5, sy - 5));
        context->lineTo(CPoint(sx + 5, sy + 5));
        context->lineTo(CPoint(sx - 5, sy + 5));
        context->lineTo(CPoint(sx - 5, sy - 5));
    }

    context->setFrameColor(kLineColor);
    drawLine(left + startX, top, left + startX, bottom, context);
    drawLine(left + endX, top, left + endX, bottom, context);

    context->setFont(kNormalFontSmall);
    // The labels are dimmed while the envelope's loop switch is off, that is below 0.5.
    context->setFontColor(param(kMenvLoopFirst + e) >= 0.5f ? kLineColor : kDividerColor);
    // The label stands right of its line, except at the full width, where it would fall outside
    // the view.
    const CRect startLabel = startX < kWidth
                                 ? CRect(left + startX + 5, top + 5, left + startX + 30, top + 15)
                                 : CRect(left + startX - 30, top + 5, left + startX - 5, top + 15);
    context->drawString("Start", startLabel, false, kCenterText);
    const CRect endLabel = endX < 100 ? CRect(left + endX + 5, top + 18, left + endX + 25, top + 28)
                                      : CRect(left + endX - 25, top + 18, left + endX - 5, top + 28);
    context->drawString("End", endLabel, false, kCenterText);
    setDirty(false);
}

void CMultiEnvelopeEditor::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!getMouseEnabled())
        return;
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    if (buttons == -1)
        buttons = context->getMouseButtons();
    where.offset(-size.left, -size.top);
    // where is now relative to the view's top left corner. It stays so for the caller, and
    // addPoint relies on it.
    const float x = static_cast<float>(where.h), y = static_cast<float>(where.v);
    const int n = pointCount;

    // The segment is named by the point at its left end. When no point lies right of the pointer,
    // the last point is used.
    int segment = n - 1;
    for (int k = 0; k < n; ++k)
        if (static_cast<long>(pointTimes[k] * kWidth) > where.h)
        {
            segment = k - 1;
            break;
        }
    // The loop gives -1 when even point 0 lies right of the pointer, and a count of 0 gives -1 as
    // well.
    if (segment < 0)
        segment = 0;

    int hit = -1;
    float nearest = 0.0f;
    // Goes from the last point down and replaces the hit only for a smaller distance, so of two
    // points at the same place the later one is taken.
    for (int k = n - 1; k >= 0; --k)
    {
        // The distance is the sum of both offsets: 4 across and 5 down make 9, a hit, while 6 and
        // 6 make 12, a miss.
        const float d = std::fabs(pointTimes[k] * kWidth - x) +
                        std::fabs((kLevelBottom - y) - pointLevels[k] * kLevelSpan);
        if (hit < 0 || d < nearest)
        {
            hit = k;
            nearest = d;
        }
    }
    if (!(nearest <= kHitDistance))
        hit = -1;

    // Alt and control are tested before the right button, so a right press on a point with either
    // held sets a loop point and opens no menu.
    if (hit >= 0 && (buttons & kAlt))
    {
        setLoopStart(hit);
        return;
    }
    if (hit >= 0 && (buttons & kControl))
    {
        setLoopEnd(hit);
        return;
    }
    if (buttons & kRButton)
    {
        showMultiEnvelopeMenu(context, where, hit);
        return;
    }
    if (hit < 0)
    {
        if (buttons == kShiftClick || isDoubleClick())
        {
            // Must come before addPoint, which changes the copies that the snapshot is made from.
            // dragPoint is told of it below, so adding and dragging undo as one step.
            takeUndoSnapshot();
            addPoint(where);
            // With 16 points nothing was added; the point after the segment is dragged when it exists.
            const int dragged = segment + 1;
            if (dragged < kPoints && dragged < pointCount)
                dragPoint(context, dragged, buttons, true);
        }
        else
            dragCurve(context, segment, buttons);
        return;
    }
    dragPoint(context, hit, buttons, false);
}

void CMultiEnvelopeEditor::setLoopStart(int point)
{
    takeUndoSnapshot();
    writePointIndex(kMultiEnvLoopStartBase, point);
    // The end is pulled along, so it does not lie before the start: with the end at 3, a start set
    // to 5 moves the end to 5.
    if (point > pointIndexAt(kMultiEnvLoopEndBase))
        writePointIndex(kMultiEnvLoopEndBase, point);
}

void CMultiEnvelopeEditor::setLoopEnd(int point)
{
    takeUndoSnapshot();
    writePointIndex(kMultiEnvLoopEndBase, point);
    // The mirror case: an end set before the start takes the start with it.
    if (point < pointIndexAt(kMultiEnvLoopStartBase))
        writePointIndex(kMultiEnvLoopStartBase, point);
}

// Changes time and level together until the left button is released. snapshotTaken tells that the
// caller already saved the state before its own change.
void CMultiEnvelopeEditor::dragPoint(CDrawContext* context, int point, long buttons, bool snapshotTaken)
{
    CFrame* frame = getFrame();
    // Only points of the shown M-Env: an index past its 16 would name the next M-Env's points.
    if (!frame || point < 0 || point >= kPoints)
        return;
    const int e = envelopeIndex;
    const int timeIndex = kMultiEnvPointTimeBase + kMultiEnvPointCount * e + point;
    const int levelIndex = kMultiEnvPointLevelBase + kMultiEnvPointCount * e + point;
    // Both edits are opened before the first write and closed after the loop, also when the left
    // button is not down and the loop is skipped.
    frame->beginEdit(timeIndex);
    frame->beginEdit(levelIndex);
    if (buttons & kLButton)
    {
        CPoint last(-1, -1), p;
        for (;;)
        {
            getMouseLocation(context, p);
            const long word = context->getMouseButtons();
            if (p != last)
            {
                const float x = static_cast<float>(p.h - size.left), y = static_cast<float>(p.v - size.top);
                const int n = pointCount;
                float time;
                // The first and last points stay at times 0 and 1, so a drag changes only their
                // level.
                if (point == 0)
                    time = 0.0f;
                else if (point >= n - 1)
                    time = 1.0f;
                else
                {
                    const float t = x * kPixelTime;
                    // A point dragged past a neighbour stops 0.001 short of it, so the order of
                    // times is kept. Both neighbours exist, as the end points were handled above.
                    if (t < pointTimes[point - 1])
                        time = pointTimes[point - 1] + kOrderGap;
                    else if (t > pointTimes[point + 1])
                        time = pointTimes[point + 1] - kOrderGap;
                    else
                        time = t;
                }
                // y = 3 gives the level 1 and y = 158 gives 0; limitUnit takes care of positions
                // beyond them.
                const float level = controls::limitUnit(1.0f - (y - 3.0f) / kLevelSpan);
                // Saved once, just before the first write, while the copies still hold the points
                // as they were.
                if (!snapshotTaken)
                {
                    takeUndoSnapshot();
                    snapshotTaken = true;
                }
                write(timeIndex, time);
                write(levelIndex, level);
                setDirty(true);
                last = p;
            }
            // Every pass idles: the host and the frame run, and the view redraws from the parameters.
            doIdleStuff();
            // word was read together with p, so the position found at the release is still written
            // before the loop ends.
            if (!(word & kLButton))
                break;
        }
    }
    frame->endEdit(timeIndex);
    frame->endEdit(levelIndex);
}

// Bends the segment that starts at this point. Moving right or up raises the curve value, and
// shift makes the change ten times finer.
void CMultiEnvelopeEditor::dragCurve(CDrawContext* context, int segment, long buttons)
{
    CFrame* frame = getFrame();
    if (!frame || segment < 0 || segment >= kPoints)
        return;
    const int index = kMultiEnvCurveBase + kMultiEnvPointCount * envelopeIndex + segment;
    CPoint p0;
    getMouseLocation(context, p0);
    float start = param(index);
    const float range = getMax() - getMin();
    float step = range / ((buttons & kShift) ? 1000.0f : 100.0f);
    frame->beginEdit(index);
    // p starts at the press position and differs from last, so the first pass takes the snapshot
    // and writes the unchanged value.
    CPoint last(-1, -1), p = p0;
    long remembered = buttons;
    bool snapshotTaken = false;
    for (;;)
    {
        const long word = context->getMouseButtons();
        if (p != last)
        {
            last = p;
            const float delta = static_cast<float>((p.h - p0.h) - (p.v - p0.v));
            if (word != remembered)
            {
                // A new rate from here on, without a jump of the value.
                const float newStep = range / ((word & kShift) ? 1000.0f : 100.0f);
                // With a range of 1, 30 pixels at 0.001 made 0.03. On releasing shift, start
                // changes by -0.009 x 30 = -0.27 and 0.01 x 30 adds 0.3, which again makes 0.03.
                start += (step - newStep) * delta;
                step = newStep;
                remembered = word;
            }
            if (!snapshotTaken)
            {
                takeUndoSnapshot();
                snapshotTaken = true;
            }
            write(index, start + step * delta);
            setDirty(true);
        }
        getMouseLocation(context, p);
        doIdleStuff();
        if (!(word & kLButton))
            break;
    }
    frame->endEdit(index);
}

// Expects where relative to the view and takes no snapshot; the caller does that beforehand.
void CMultiEnvelopeEditor::addPoint(const CPoint& where)
{
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    const float t = controls::limitUnit(static_cast<float>(where.h) * kPixelTime);
    const float level = controls::limitUnit(1.0f - (static_cast<float>(where.v) - 3.0f) / kLevelSpan);
    const int n = pointCount;
    // A full envelope is left as it is and pointCount stays 16, which mouse uses to see whether
    // there is a point to drag.
    if (n >= kPoints)
        return;
    // The new point goes before the first one with a later time. At an equal time it goes after
    // the existing point, and past the last one it is appended at n.
    int pos = n;
    for (int k = 0; k < n; ++k)
        if (t < pointTimes[k])
        {
            pos = k;
            break;
        }
    const int e = envelopeIndex;
    const int lanes[3] = {kMultiEnvPointTimeBase + kMultiEnvPointCount * e,
                          kMultiEnvPointLevelBase + kMultiEnvPointCount * e,
                          kMultiEnvCurveBase + kMultiEnvPointCount * e};
    float* copies[3] = {pointTimes, pointLevels, pointCurves};
    // Goes from the top down, so each value is moved before its place is overwritten. With n = 4
    // and pos = 2, point 3 goes to 4, then point 2 to 3.
    for (int j = n; j > pos; --j)
        for (int lane = 0; lane < 3; ++lane)
        {
            const float v = param(lanes[lane] + j - 1);
            write(lanes[lane] + j, v);
            copies[lane][j] = v;
        }
    // The curve of 0.5 makes the new segment a straight line.
    const float inserted[3] = {t, level, 0.5f};
    for (int lane = 0; lane < 3; ++lane)
    {
        write(lanes[lane] + pos, inserted[lane]);
        copies[lane][pos] = inserted[lane];
    }
    const int loopStart = pointIndexAt(kMultiEnvLoopStartBase), loopEnd = pointIndexAt(kMultiEnvLoopEndBase);
    // Loop points at or after the new one move up by one and so stay on the same envelope points:
    // a start at 3 becomes 4 after an insertion at 2.
    if (pos <= loopStart)
        writePointIndex(kMultiEnvLoopStartBase, loopStart + 1);
    if (pos <= loopEnd)
        writePointIndex(kMultiEnvLoopEndBase, loopEnd + 1);
    // Stored less one, so the new count n + 1 is written as n.
    writePointIndex(kMultiEnvPointCountBase, n);
    // Set at once and not left to the next draw, because mouse and dragPoint read it right after
    // this call.
    pointCount = n + 1;
}

// Must run before an edit writes anything: the points come from the copies made by draw, but the
// settings are read from the live parameters.
void CMultiEnvelopeEditor::takeUndoSnapshot()
{
    effect = controls::pluginOf(*this);
    // Records which envelope the values belong to, as another one may be shown later.
    undoEnvelope = envelopeIndex;
    for (int k = 0; k < kPoints; ++k)
    {
        // Time, level and curve of a point lie side by side: point 2 fills entries 6, 7 and 8.
        undoPoints[3 * k] = pointTimes[k];
        undoPoints[3 * k + 1] = pointLevels[k];
        undoPoints[3 * k + 2] = pointCurves[k];
    }
    for (int i = 0; i < kSettingCount; ++i)
        undoSettings[i] = param(kSettingBases[i] + envelopeIndex);
}
