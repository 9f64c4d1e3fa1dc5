/*
 * Draws the modulation matrix as a table and turns presses and drags on it into parameter writes.
 * draw asks the plug-in for the cell texts at each redraw, so the view stores no matrix values,
 * just the page and the selected slot. mouse finds the slot and column under the pointer, then
 * opens a menu, resets the amount or calls dragAmount. dragAmount stays in its own loop until the
 * left button is up, with its writes between beginEdit and endEdit.
 */
#include "controls/ModMatrixView.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/LineDrawing.h"
#include "controls/ModMatrixMenus.h"
#include "gui/Frame.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace
{
constexpr long kHeadingBottom = 15;
constexpr long kRowsTop = 20;
constexpr long kRowHeight = 15;
constexpr long kTextIndent = 4;
constexpr int kCellTextSize = 64;
// Compared with the whole button word, so control + shift + left does not reset the amount but
// starts a drag.
constexpr long kDefaultClick = kControl | kLButton; // the word exactly
constexpr float kCentre = 0.5f;
const char* const kHeadings[4] = {"Slot", "Source", "Amount", "Destination"};
} // namespace

// The table covers many parameters, so it is bound to no tag and its writes name each index
// directly.
CModMatrixView::CModMatrixView(const CRect& size) : CControl(size, nullptr, controls::kUnboundTag) {}

CModMatrixView::~CModMatrixView() = default;

void CModMatrixView::draw(CDrawContext* context)
{
    using namespace controls;
    ScopedClip clip(context, size);
    const CCoord l = size.left, t = size.top;
    context->setFillColor(kPanelColor);
    context->setFrameColor(kPanelColor);
    context->fillRect(size);
    context->setFrameColor(kLineColor);
    context->drawRect(CRect(l, t, l + 639, t + kHeadingBottom));
    // 170 is the bottom of the last row: 20 + 10 x 15.
    context->drawRect(CRect(l, t + kRowsTop, l + 639, t + 170));
    context->setFontColor(kLineColor);
    context->setFont(kNormalFontSmall);
    for (int c = 0; c < 4; ++c)
    {
        context->drawString(
            kHeadings[c],
            CRect(l + kColumnEdges[c] + kTextIndent, t, l + kColumnEdges[c + 1], t + kHeadingBottom), false,
            kLeftText);
        if (c > 0)
        {
            drawLine(l + kColumnEdges[c], t, l + kColumnEdges[c], t + kHeadingBottom, context);
            drawLine(l + kColumnEdges[c], t + kRowsTop, l + kColumnEdges[c], t + size.height(), context);
        }
    }
    // Starts at 1 because the table's frame already draws the top edge of row 0.
    for (int r = 1; r < kRows; ++r)
    {
        const long y = t + kRowsTop + kRowHeight * r;
        drawLine(l, y, l + size.width(), y, context);
    }
    SynthPlugin* plugin = pluginOf(*this);
    // A page other than 1 counts as page 0. mouse applies the same rule, so a press hits the slot
    // that is drawn there.
    const int shownPage = page == 1 ? 1 : 0;
    for (int r = 0; r < kRows; ++r)
    {
        // On page 1, row 3 is slot 13 and is labelled "Slot 14".
        const int slot = kRows * shownPage + r;
        context->setFontColor(slot == selectedSlot ? kHighlightColor : kLineColor);
        // Zeroed, so without a plug-in the last three columns show empty text.
        char cells[4][kCellTextSize] = {};
        std::snprintf(cells[0], kCellTextSize, "Slot %d", slot + 1);
        if (plugin)
        {
            plugin->getParameterDisplay(kMatrixSourceBase + slot, cells[1]);
            plugin->getParameterDisplay(kMatrixAmountBase + slot, cells[2]);
            plugin->getParameterDisplay(kMatrixDestinationBase + slot, cells[3]);
        }
        const long top = t + kRowsTop + kRowHeight * r;
        for (int c = 0; c < 4; ++c)
        {
            cells[c][kCellTextSize - 1] = 0;
            context->drawString(
                cells[c],
                CRect(l + kColumnEdges[c] + kTextIndent, top, l + kColumnEdges[c + 1], top + kRowHeight),
                false, kLeftText);
        }
    }
    setDirty(false);
}

void CModMatrixView::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (buttons == -1)
        buttons = context->getMouseButtons();
    if (!getMouseEnabled() || buttons == 0)
        return;
    const long dy = where.v - size.top - kRowsTop, dx = where.h - size.left;
    SynthPlugin* plugin = controls::pluginOf(*this);
    // Tested before the division below, which rounds towards zero: a press 5 pixels above the rows
    // would give -5 / 15 = 0 and count as row 0.
    if (dy < 0 || !plugin)
        return;
    const long row = dy / kRowHeight;
    if (row >= kRows)
        return;
    const int slot = kRows * (page == 1 ? 1 : 0) + static_cast<int>(row);
    // Selection comes before the column is looked at, so a press in the "Slot" column, which does
    // nothing more, still selects.
    if (slot != selectedSlot)
    {
        selectedSlot = slot;
        setDirty(true);
    }
    if (dx < kColumnEdges[1])
        return;
    if (dx < kColumnEdges[2])
    {
        showModSourceMenu(*this, slot, context);
        return;
    }
    if (dx >= kColumnEdges[3])
    {
        showModDestinationMenu(*this, slot, context);
        return;
    }
    // What remains is the amount column, 260 to 449. The menus above open for other buttons too,
    // but an amount changes only with the left one.
    if (!(buttons & kLButton))
        return;
    if (buttons == kDefaultClick)
    {
        plugin->setParameterAutomated(kMatrixAmountBase + slot, kCentre);
        return;
    }
    dragAmount(context, slot, buttons);
}

void CModMatrixView::dragAmount(CDrawContext* context, int slot, long buttons)
{
    SynthPlugin* plugin = controls::pluginOf(*this);
    CFrame* frame = getFrame();
    if (!plugin || !frame)
        return;
    const int index = kMatrixAmountBase + slot;
    CPoint where;
    getMouseLocation(context, where);
    const CPoint start = where;
    float entry = plugin->getParameter(index);
    const float range = getMax() - getMin();
    float step = range / ((buttons & kShift) ? 1000.0f : 100.0f);
    frame->beginEdit(index);
    // A position the pointer is not expected to have, so the first pass counts as a move and
    // writes the starting value.
    CPoint last(-1, -1);
    long lastButtons = buttons;
    for (;;)
    {
        const long b = context->getMouseButtons();
        if (where != last)
        {
            last = where;
            const float delta = static_cast<float>((where.h - start.h) + (start.v - where.v));
            if (b != lastButtons)
            {
                // A new rate from here on, without a jump of the value.
                const float newStep = range / ((b & kShift) ? 1000.0f : 100.0f);
                // delta is counted from the press, so entry takes up the difference in rate. With
                // a range of 1, 40 pixels at 0.01 made 0.4; on pressing shift, entry gains 40 x
                // 0.009 = 0.36 and 40 x 0.001 adds 0.04, again 0.4.
                entry += delta * (step - newStep);
                step = newStep;
                lastButtons = b;
            }
            // Computed from the start of the drag and not from the last value, so rounding does
            // not build up.
            plugin->setParameterAutomated(index, entry + delta * step);
            setDirty(true);
        }
        getMouseLocation(context, where);
        doIdleStuff();
        // Tested at the end, so the pass that sees the release still applies the position read
        // before it.
        if (!(b & kLButton))
            break;
    }
    frame->endEdit(index);
}
