/*
 * Shows and edits the lanes of the step sequencer directly in the plug-in's parameters. draw() and
 * mouse() both go by lanePage and kGrid, so the row that shows a lane is also the row that edits
 * it. A left press is resolved to a cell, then to a lane base plus step, and ends either in a
 * toggle or in the modal drag. The right button leads to a menu that works on the whole sequence.
 */
#include "controls/SequencerEditor.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/PlayViewSupport.h"
#include "controls/SequenceFile.h"
#include "gui/Frame.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace
{
constexpr int kSteps = 32;
constexpr int kStepsPerBand = 16;
constexpr long kColumnWidth = 35;
constexpr long kRowHeight = 18;
constexpr long kBandHeight = 72;    // four rows
constexpr long kLowerBandTop = 90;  // the lower band's offset
constexpr long kGridWidth = 595;    // label column and 16 step columns
constexpr long kStepFlagWidth = 20; // row 0: the left part of a step column toggles the Step flag
constexpr long kPixelsPerRange = 100;
constexpr long kFinePixelsPerRange = 1000;
// Just under 32, so that the full parameter value gives last step index 31 and not 32; 0.5 gives
// 15, which shows 16 steps.
constexpr float kSeqLengthSteps = 31.99f;
// Gives 0..72 for values 0..1, and with the offset -36..+36. The middle value 0.5 makes 36.495,
// cut to 36, and is shown as +0.
constexpr float kTuneSteps = 72.99f;
constexpr int kTuneOffset = 36;

// The strip between the bands starts below y 80: 72..80 still counts as the upper band.
const controls::StepGridLayout kGrid = {kColumnWidth,    kStepsPerBand, kLowerBandTop,
                                        kBandHeight + 8, kRowHeight,    3};

// Indexed by page and row; the order has to match kActions, or a label would name a lane that its
// row does not edit.
const char* const kLabels[2][4] = {{"Step", "Tune", "Vol", "Slide"}, {"Step", "Filt A", "Filt B", "Free"}};

// The action of lanePage x 4 + row: a lane base and whether a click toggles it or a drag sets it.
struct LaneAction
{
    int laneBase;
    bool toggle;
};
// Page 1, row 2 is entry 6, Filt B. Row 0 is the Step flag on both pages, while row 3 toggles
// Slide on page 0 and drags Free on page 1.
const LaneAction kActions[8] = {
    {kSeqRestLaneBase, true},     {kSeqTuneLaneBase, false}, {kSeqVolumeLaneBase, false},
    {kSeqSlideLaneBase, true},    {kSeqRestLaneBase, true},  {kSeqFilterALaneBase, false},
    {kSeqFilterBLaneBase, false}, {kSeqFreeLaneBase, false},
};

bool isOn(float v)
{
    return v >= 0.5f;
}

// Maps 0..1 to -100%..+100%: 0.5 reads +0% and 0.75 reads +50%.
void bipolarText(char* text, size_t size, float v)
{
    std::snprintf(text, size, "%+.0f%%", v * 200.0f - 100.0f);
}
} // namespace

CSequencerEditor::CSequencerEditor(const CRect& rect)
    : CControl(rect, nullptr, controls::kUnboundTag, nullptr)
{
}

void CSequencerEditor::draw(CDrawContext* context)
{
    const long L = size.left, T = size.top;
    controls::drawStepGrid(context, kGrid, L, T, L + kGridWidth);

    const int page = lanePage == 0 ? 0 : 1;
    context->setFont(kNormalFontSmall);
    context->setFontColor(controls::kLineColor);
    for (long band = 0; band < 2; ++band)
        for (long r = 0; r < 4; ++r)
        {
            const long y = T + 2 + kRowHeight * r + kLowerBandTop * band;
            context->drawString(kLabels[page][r], CRect(L + 4, y, L + 34, y + 13), false, kLeftText);
        }

    SynthPlugin* plugin = controls::pluginOf(*this);
    if (plugin)
    {
        auto p = [plugin](int index) { return plugin->getParameter(index); };
        // Index of the last step shown, not a count, so at least step 1 is drawn whatever the
        // length.
        const int last = static_cast<int>(p(kSeqLengthParam) * kSeqLengthSteps);
        char text[32];
        for (int i = 0; i <= last && i < kSteps; ++i)
        {
            // Step index 20 falls in column 4 of the lower band.
            const long c = i % kStepsPerBand, b = i / kStepsPerBand;
            // 39 is the label column of 35 plus a margin of 4 pixels.
            const long x = L + 39 + kColumnWidth * c;
            auto cell = [&](long row)
            {
                const long y = T + 2 + kRowHeight * row + kLowerBandTop * b;
                return CRect(x, y, x + 30, y + 13);
            };
            const bool rest = isOn(p(kSeqRestLaneBase + i));
            context->setFontColor(rest ? controls::kLineColor : controls::kHighlightColor);
            std::snprintf(text, sizeof text, "%d", i + 1);
            context->drawString(text, cell(0), false, kLeftText);
            // The number is already drawn at this point; the flag and lane values of a rest stay
            // in the parameters and show again once the rest is switched off.
            if (rest)
                continue;
            const long ry = T + 2 + kLowerBandTop * b;
            context->setFontColor(p(kSeqRetriggerLaneBase + i) > 0.5f ? controls::kHighlightColor
                                                                      : controls::kLineColor);
            context->drawString("R", CRect(x, ry, x + 25, ry + 13), false, kRightText);
            context->setFontColor(controls::kHighlightColor);
            if (page == 0)
            {
                std::snprintf(text, sizeof text, "%+d",
                              static_cast<int>(p(kSeqTuneLaneBase + i) * kTuneSteps) - kTuneOffset);
                context->drawString(text, cell(1), false, kLeftText);
                std::snprintf(text, sizeof text, "%.0f%%", p(kSeqVolumeLaneBase + i) * 100.0f);
                context->drawString(text, cell(2), false, kLeftText);
                if (isOn(p(kSeqSlideLaneBase + i)))
                    context->drawString("X", cell(3), false, kLeftText);
            }
            else
            {
                const int lanes[3] = {kSeqFilterALaneBase, kSeqFilterBLaneBase, kSeqFreeLaneBase};
                for (long row = 1; row <= 3; ++row)
                {
                    bipolarText(text, sizeof text, p(lanes[row - 1] + i));
                    context->drawString(text, cell(row), false, kLeftText);
                }
            }
        }
    }
    setDirty(false);
}

// Anything that leads to no edit returns early: a disabled view, a press without the left button
// (the right one alone opens the menu), a missing plug-in or context, and a point outside the
// cells.
void CSequencerEditor::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!mouseEnabled)
        return;
    // -1 is the default argument and means that the caller passed no button word, so the context
    // is asked.
    if (buttons == -1)
        buttons = context ? context->getMouseButtons() : 0;
    if (!(buttons & kLButton))
    {
        if (buttons & kRButton)
            showSequenceMenu(context, where);
        return;
    }
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin || !context)
        return;

    getMouseLocation(context, where);
    controls::StepGridCell cell;
    if (!controls::stepGridCellAt(kGrid, where.h - size.left, where.v - size.top, cell))
        return;
    const long row = cell.row, inColumn = cell.inColumn, step = cell.step;
    const long action = (lanePage == 0 ? 0 : 4) + row;
    // Page values other than 0 and 1 are not editable, although draw() shows them like page 1.
    if (lanePage != 0 && lanePage != 1)
        return;
    int index = kActions[action].laneBase + static_cast<int>(step);
    // Only the index changes. The action stays that of row 0, a toggle, which suits R as well. At
    // view point (95, 95) the column is 1 with 25 pixels into it and the band is the lower one, so
    // the click flips R of step 18.
    if (row == 0 && inColumn >= kStepFlagWidth)
        index = kSeqRetriggerLaneBase + static_cast<int>(step);

    if (kActions[action].toggle)
    {
        // Writes the exact end values, so an in-between 0.7 counts as on and goes to 0, and 0.3
        // goes to 1.
        plugin->setParameterAutomated(index, isOn(plugin->getParameter(index)) ? 0.0f : 1.0f);
        return;
    }

    // The value follows the mouse from the press; a new button word sets the scale afresh from the
    // value under the mouse, so shift pressed or released mid-drag makes no jump.
    getMouseLocation(context, where);
    // With a range of 1 a drag of 50 pixels changes the value by 0.5, or by 0.05 with shift.
    const float range = vmax - vmin;
    auto unitFor = [range](long word)
    { return range / static_cast<float>((word & kShift) ? kFinePixelsPerRange : kPixelsPerRange); };
    controls::dragStepValue(*this, context, where, buttons, *plugin, index, unitFor(buttons), unitFor);
}

void CSequencerEditor::showSequenceMenu(CDrawContext* context, CPoint&)
{
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin)
        return;
    // The popup's result is compared with MenuEntry, so the entries must stay in the order of that
    // enum.
    const char* const entries[] = {"Clear", "Load", "Save"};
    switch (controls::runEntryPopup(*this, context, controls::kPopupSize, entries, 3))
    {
    case kClearEntry:
    {
        const int lanes[8] = {kSeqRestLaneBase,    kSeqRetriggerLaneBase, kSeqTuneLaneBase,
                              kSeqVolumeLaneBase,  kSeqSlideLaneBase,     kSeqFilterALaneBase,
                              kSeqFilterBLaneBase, kSeqFreeLaneBase};
        // Only the lanes are reset; length, speed, swing and the other settings keep their values.
        // The template is indexed by parameter number, like the parameters themselves.
        for (int i = 0; i < kSteps; ++i)
            for (const int lane : lanes)
                plugin->setParameterAutomated(lane + i, plugin->parameters.initTemplate[lane + i]);
        break;
    }
    case kLoadEntry:
        controls::loadSequence(*plugin);
        break;
    case kSaveEntry:
        controls::saveSequence(*plugin);
        break;
    default:
        break;
    }
    doIdleStuff();
    // Marked for redraw after each choice, even a cancelled one, so the outcome of the load dialog
    // need not be looked at.
    setDirty(true);
}
