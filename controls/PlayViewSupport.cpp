/*
 * Hit test and painting both work from a StepGridLayout, so cells and picture agree as long as the
 * caller passes the same layout to both. The two press handlers are modal: each polls the
 * context's mouse buttons in its own loop, runs the control's idle work between polls and returns
 * once its wait is over. Neither tests what started the press; their callers do that first.
 */
#include "controls/PlayViewSupport.h"

#include "controls/ControlStyle.h"
#include "gui/Control.h"
#include "gui/Controls.h"
#include "gui/Frame.h"
#include "plugin/SynthPlugin.h"

namespace controls
{
bool stepGridCellAt(const StepGridLayout& grid, long x, long y, StepGridCell& cell)
{
    if (y > grid.stripTop && y < grid.lowerBandTop)
        return false;
    // The division counts the label column as 0, hence the subtraction: with 35-pixel columns x 34
    // gives -1 and x 35 gives step column 0.
    long column = x / grid.columnWidth - 1;
    if (column > grid.stepsPerBand - 1)
        column = grid.stepsPerBand - 1;
    if (column < 0)
        return false; // the label column, or left of the view
    // Taken after the column limit, so a point right of the grid yields an inColumn larger than
    // the column width.
    cell.inColumn = x - grid.columnWidth * (column + 1);
    cell.step = column;
    if (y >= grid.lowerBandTop)
    {
        cell.step += grid.stepsPerBand;
        y -= grid.lowerBandTop;
    }
    // Tested before the division, which rounds toward zero and would put y -5 in row 0.
    if (y < 0)
        return false; // above the view
    cell.row = y / grid.rowHeight;
    if (cell.row > grid.lastRow)
        cell.row = grid.lastRow;
    return true;
}

void drawStepGrid(CDrawContext* context, const StepGridLayout& grid, long left, long top, long right)
{
    const long L = left, T = top, R = right;
    const long bandHeight = grid.rowHeight * (grid.lastRow + 1);
    const long gridWidth = grid.columnWidth * (grid.stepsPerBand + 1);
    // The fills come before the outlines and lines, which they would otherwise paint over.
    context->setFillColor(kPanelColor);
    context->fillRect(CRect(L, T, R, T + bandHeight));
    context->fillRect(CRect(L, T + grid.lowerBandTop, R, T + grid.lowerBandTop + bandHeight));
    context->setFrameColor(kLineColor);
    context->drawRect(CRect(L, T, R - 1, T + bandHeight));
    context->drawRect(CRect(L, T + grid.lowerBandTop, R - 1, T + grid.lowerBandTop + bandHeight));
    for (long band = 0; band < 2; ++band)
    {
        const long bandTop = T + band * grid.lowerBandTop;
        for (long k = 1; k <= grid.stepsPerBand; ++k)
            context->drawLine(CPoint(L + grid.columnWidth * k, bandTop),
                              CPoint(L + grid.columnWidth * k, bandTop + bandHeight));
        for (long r = 1; r <= grid.lastRow; ++r)
            context->drawLine(CPoint(L, bandTop + grid.rowHeight * r),
                              CPoint(L + gridWidth, bandTop + grid.rowHeight * r));
    }
}

void dragStepValue(CControl& control, CDrawContext* context, CPoint& where, long buttons, SynthPlugin& plugin,
                   int index, float unit, const std::function<float(long word)>& unitFor)
{
    const CPoint start = where;
    float base = plugin.getParameter(index);
    long lastWord = buttons;
    CPoint last = where;
    bool first = true;
    CFrame* frame = control.getFrame();
    if (frame)
        frame->beginEdit(index);
    long word = 0;
    do
    {
        word = context->getMouseButtons();
        // The first pass writes even when the mouse has not moved; later passes write only after a
        // move, so a changed button word takes effect with the next move.
        if (first || where != last)
        {
            first = false;
            last = where;
            // Right and up both add: 10 pixels right and 5 up make 15, while 10 right and 10 down
            // cancel out.
            const float delta = static_cast<float>((where.h - start.h) + (start.v - where.v));
            if (word != lastWord)
            {
                const float newUnit = unitFor(word);
                // Shifts the base so that base + delta x unit is the same before and after the
                // change. With base 0.2, delta 30 and the unit going from 0.01 to 0.001, the base
                // becomes 0.47, and 0.47 + 0.03 is still 0.5.
                base += (unit - newUnit) * delta;
                unit = newUnit;
                lastWord = word;
            }
            plugin.setParameterAutomated(index, base + delta * unit);
        }
        control.getMouseLocation(context, where);
        control.doIdleStuff();
    } while (word & kLButton);
    if (frame)
        frame->endEdit(index);
}

void reportKickPress(CControl& control, CDrawContext* context)
{
    CControlListener* listener = control.getListener();
    control.setValue(1);
    control.setDirty(true);
    if (listener)
        listener->valueChanged(context, &control);
    // The comparison is exact, so a further button or modifier in the word ends the wait as the
    // release does. Without a context there is no wait and the two reports follow each other
    // directly.
    while (context && context->getMouseButtons() == kLButton)
        control.doIdleStuff();
    control.setValue(0);
    control.setDirty(true);
    if (listener)
        listener->valueChanged(context, &control);
}
} // namespace controls
