/*
 * Paints the arpeggiator's steps and turns mouse input into parameter writes, with the plug-in's
 * parameters as the one store of values. draw reads them afresh on each pass, so an edit, a menu
 * reset or a loaded file shows at the next redraw. mouse looks the point up in the same grid
 * description that draw uses and gets a row, a step and an offset in the column: the top row
 * toggles switches, the others hand over to a drag. Without a plug-in the empty grid and its
 * labels are still painted, and input does nothing.
 */
#include "controls/ArpStepEditor.h"

#include "controls/ArpeggioFile.h"
#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/PlayViewSupport.h"
#include "gui/Frame.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace
{
constexpr int kSteps = 32;
constexpr int kStepsPerPanel = 16;
constexpr long kColumnWidth = 35;
constexpr long kRowHeight = 15;
constexpr long kLowerPanelTop = 90;
constexpr long kGapTop = 80; // 76..80 still count as the upper panel's Len row
constexpr long kSlideSwitchLeft = 17;
constexpr long kRetriggerSwitchLeft = 24;
constexpr float kNoStepsSteps = 31.99f;
// Truncating value * 72.99 and taking off 36 gives -36..+36: 0 gives -36, 0.5 gives 36.495 and so
// +0, 1.0 gives +36.
constexpr float kTuneSteps = 72.99f;
constexpr int kTuneOffset = 36;
constexpr float kZoom = 100.0f;
constexpr float kFineZoom = 1000.0f;

const controls::StepGridLayout kGrid = {kColumnWidth, kStepsPerPanel, kLowerPanelTop, kGapTop, kRowHeight, 4};

const char* const kRowLabels[5] = {"Step", "Tune", "Vel", "Free", "Len"};
// The value lanes of rows 1..4.
const int kValueLanes[5] = {0, kArpTuneLaneBase, kArpVelocityLaneBase, kArpFreeLaneBase, kArpLengthLaneBase};

// The "as set" position of "Arp Length": the per-step lengths apply and show.
bool lengthsShown(float arpLength)
{
    // Truncation lets a small span above zero count too: 0.005 gives 0.5 and then 0, while 0.02 no
    // longer does.
    return static_cast<int>(arpLength * 100.0f) == 0;
}
} // namespace

CArpStepEditor::CArpStepEditor(const CRect& rect) : CControl(rect, nullptr, controls::kUnboundTag, nullptr) {}

void CArpStepEditor::draw(CDrawContext* context)
{
    const long L = size.left, T = size.top;
    controls::drawStepGrid(context, kGrid, L, T, size.right);
    context->setFont(kNormalFontSmall);
    context->setFontColor(controls::kLineColor);
    for (long panel = 0; panel < 2; ++panel)
        for (long r = 0; r < 5; ++r)
        {
            const long y = T + 2 + kRowHeight * r + kLowerPanelTop * panel;
            context->drawString(kRowLabels[r], CRect(L + 4, y, L + 34, y + 12), false, kLeftText);
        }

    if (SynthPlugin* plugin = controls::pluginOf(*this))
    {
        auto p = [plugin](int index) { return plugin->getParameter(index); };
        const int last = static_cast<int>(p(kArpNoStepsParam) * kNoStepsSteps);
        const bool showLengths = lengthsShown(p(kArpLengthParam));
        char text[32];
        for (int s = 0; s <= last && s < kSteps; ++s)
        {
            // s counts from 0: s = 20 is column 4 of the lower panel, so its text starts at L + 38
            // + 140 = L + 178, three pixels into the column.
            const long k = s % kStepsPerPanel, P = s >= kStepsPerPanel ? kLowerPanelTop : 0;
            const long x1 = L + 38 + kColumnWidth * k, x2 = L + 70 + kColumnWidth * k;
            auto band = [&](long row, long right)
            {
                const long y1 = T + 2 + kRowHeight * row + P;
                return CRect(x1, y1, right, y1 + 12);
            };
            // The lane marks rests, so a high value means off; 0.5 is also the threshold at which
            // a click flips it.
            const bool off = p(kArpRestLaneBase + s) >= 0.5f;
            context->setFontColor(off ? controls::kLineColor : controls::kHighlightColor);
            std::snprintf(text, sizeof text, "%d", s + 1);
            context->drawString(text, band(0, x2), false, kLeftText);
            if (off)
                continue;
            // Strictly above 0.5, so the 0.5 that the menu's "Default" writes shows dimmed.
            context->setFontColor(p(kArpSlideLaneBase + s) > 0.5f ? controls::kHighlightColor
                                                                  : controls::kLineColor);
            // Right-aligned, "S" ends 23 pixels into the column and "R" below ends at 32, which
            // puts each letter over its own click zone.
            context->drawString("S", band(0, x2 - 12), false, kRightText);
            context->setFontColor(p(kArpRetriggerLaneBase + s) > 0.5f ? controls::kHighlightColor
                                                                      : controls::kLineColor);
            context->drawString("R", band(0, x2 - 3), false, kRightText);
            context->setFontColor(controls::kHighlightColor);
            std::snprintf(text, sizeof text, "%+d",
                          static_cast<int>(p(kArpTuneLaneBase + s) * kTuneSteps) - kTuneOffset);
            context->drawString(text, band(1, x2), false, kLeftText);
            std::snprintf(text, sizeof text, "%.0f", p(kArpVelocityLaneBase + s) * 127.0f);
            context->drawString(text, band(2, x2), false, kLeftText);
            // Maps 0..1 to -100..100 percent, with 0.5 as 0%.
            std::snprintf(text, sizeof text, "%-.0f%%", p(kArpFreeLaneBase + s) * 200.0f - 100.0f);
            context->drawString(text, band(3, x2), false, kLeftText);
            if (showLengths)
            {
                std::snprintf(text, sizeof text, "%.0f%%", p(kArpLengthLaneBase + s) * 100.0f);
                context->drawString(text, band(4, x2), false, kLeftText);
            }
        }
    }
    setDirty(false);
}

void CArpStepEditor::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!mouseEnabled)
        return;
    // -1 is the default argument and means that the caller passed no button word; without a
    // context it becomes 0 and the click is dropped.
    if (buttons == -1)
        buttons = context ? context->getMouseButtons() : 0;
    // The right button counts only while the left is up; with both down the left one wins.
    if (!(buttons & kLButton))
    {
        if (buttons & kRButton)
            showArpPatternMenu(context, where);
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
    const int s = static_cast<int>(step);

    if (row == 0)
    {
        // Offset 10 picks the step's own switch, 17 already picks "S", and 24 picks "R".
        const int index = inColumn < kSlideSwitchLeft       ? kArpRestLaneBase + s
                          : inColumn < kRetriggerSwitchLeft ? kArpSlideLaneBase + s
                                                            : kArpRetriggerLaneBase + s;
        // Writes a full 0 or 1, so a value in between, such as 0.7 from a file, goes to 0 on the
        // first click.
        plugin->setParameterAutomated(index, plugin->getParameter(index) >= 0.5f ? 0.0f : 1.0f);
        return;
    }

    // Row 0 has returned above, so the 0 that fills its place in kValueLanes is not used as a
    // lane.
    const int index = kValueLanes[row] + s;
    float zoom = (buttons & kShift) ? kFineZoom : kZoom;
    const float range = vmax - vmin;
    // Shift in a new button word makes the rest of the drag finer; releasing it keeps that scale.
    controls::dragStepValue(*this, context, where, buttons, *plugin, index, range / zoom,
                            [&zoom, range](long word)
                            {
                                // zoom is captured by reference, so the factor builds up over
                                // calls: a drag begun at 100 goes to 1000, and a further call with
                                // shift takes it to 10000.
                                if (word & kShift)
                                    zoom *= 10.0f;
                                return range / zoom;
                            });
}

void CArpStepEditor::showArpPatternMenu(CDrawContext* context, CPoint&)
{
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin)
        return;
    // The order must match MenuEntry, because the popup's result is compared with those values;
    // any other result changes no parameter.
    const char* const entries[] = {"Default", "Load", "Save"};
    switch (controls::runEntryPopup(*this, context, controls::kPopupSize, entries, 3))
    {
    case kDefaultEntry:
        for (int i = kArpModeParam; i <= kVelKeyArpMixParam; ++i)
            plugin->setParameterAutomated(i, plugin->parameters.initTemplate[i]);
        // The steps get fixed values instead of the template's. The length lane is left out, so
        // the lengths survive a reset.
        for (int s = 0; s < kSteps; ++s)
        {
            plugin->setParameterAutomated(kArpRetriggerLaneBase + s, 1.0f);
            plugin->setParameterAutomated(kArpRestLaneBase + s, 0.0f);
            plugin->setParameterAutomated(kArpVelocityLaneBase + s, 1.0f);
            plugin->setParameterAutomated(kArpTuneLaneBase + s, 0.5f);
            plugin->setParameterAutomated(kArpFreeLaneBase + s, 0.5f);
            plugin->setParameterAutomated(kArpSlideLaneBase + s, 0.5f);
        }
        break;
    case kLoadEntry:
        controls::loadArpeggio(*plugin);
        break;
    case kSaveEntry:
        controls::saveArpeggio(*plugin);
        break;
    default:
        break;
    }
    doIdleStuff();
    setDirty(true);
}
