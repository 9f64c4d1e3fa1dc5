/*
 * Draws the program names and the label strip from the plug-in's current state and turns a click
 * into a program number or a kick report. Drawing and hit test share the column and row sizes, so
 * the cell under the mouse is the one whose name is shown there. Program changes go through the
 * editor, found by way of PresetListHost, not straight to the plug-in.
 */
#include "controls/PresetList.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/PlayViewSupport.h"
#include "gui/Editor.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
constexpr long kColumnWidth = 125;
constexpr long kRowHeight = 16;
constexpr long kColumns = 4;
constexpr long kRows = 8;
constexpr long kHeadingHeight = 14; // the heading line above the grid
constexpr long kGridHeight = 128;   // 8 rows below the heading line
constexpr int kNameSize = 80;       // room for a name (at most 67 characters) and " <<<"
} // namespace

PresetListHost* PresetListHost::of(const CView& view)
{
    void* editor = view.getEditor();
    // A dynamic_cast cannot start from void*, so the pointer first becomes the AEffGUIEditor* that
    // it must have been stored as. An editor of another kind then gives null.
    return editor ? dynamic_cast<PresetListHost*>(static_cast<AEffGUIEditor*>(editor)) : nullptr;
}

CPresetList::CPresetList(const CRect& rect, CControlListener* controlListener)
    : CControl(rect, controlListener, controls::kUnboundTag, nullptr)
{
}

void CPresetList::presetLabel(SynthPlugin& plugin, char* out)
{
    int n = 0;
    for (int i = 0; i < kLabelLength; ++i)
    {
        // A value of 65/256 gives code 65, "A"; anything from 0 to just below 1/256 gives 0 and
        // ends the label.
        const int code = static_cast<int>(256.0f * plugin.getParameter(kPresetLabelBase + i));
        if (code == 0)
            break;
        if (code >= 32)
            out[n++] = static_cast<char>(code & 0xFF);
    }
    out[n] = 0;
}

void CPresetList::draw(CDrawContext* context)
{
    const long L = size.left, T = size.top, R = size.right, B = size.bottom;
    context->setFillColor(controls::kPanelColor);
    context->fillRect(size);
    context->setFont(kNormalFont);
    context->setFontColor(controls::kHighlightColor);
    context->drawString("Presets", CRect(L, T, R, T + 13), false, kLeftText);
    context->setFrameColor(controls::kLineColor);
    context->drawRect(CRect(L, T + 14, R - 1, B - 1));
    for (long c = 1; c < kColumns; ++c)
        context->drawLine(CPoint(L + kColumnWidth * c, T + 15), CPoint(L + kColumnWidth * c, T + 142));
    // Each line is the lower edge of its row: row 0 spans 14 to 30 below the top, matching the 14
    // pixels that mouse() subtracts.
    for (long j = 0; j < kRows; ++j)
        context->drawLine(CPoint(L + 1, T + 30 + kRowHeight * j), CPoint(L + 501, T + 30 + kRowHeight * j));

    if (SynthPlugin* plugin = controls::pluginOf(*this))
    {
        context->setFont(kNormalFontVerySmall);
        context->setFontColor(controls::kLineColor);
        char label[kLabelSize];
        presetLabel(*plugin, label);
        context->drawString(label, CRect(L + 3, T + 144, R - 3, T + 156), false, kLeftText);

        const int current = plugin->getProgram();
        // Written by the audio thread too (parameter writes from MIDI).
        const bool modified =
            std::atomic_ref<uint8_t>(plugin->files.programModified).load(std::memory_order_relaxed) != 0;
        for (long c = 0; c < kColumns; ++c)
            for (long r = 0; r < kRows; ++r)
            {
                // Programs run down the columns: column 2, row 3 is 19.
                const int index = static_cast<int>(kRows * c + r);
                char name[kNameSize] = "";
                plugin->getProgramNameIndexed(0, index, name);
                // Cuts the name to 75 characters, so that the four of " <<<" and the terminator
                // still fit in the 80 bytes.
                name[kNameSize - 5] = 0;
                const bool isCurrent = index == current;
                if (isCurrent && modified)
                    std::strcat(name, " <<<");
                context->setFontColor(isCurrent ? controls::kHighlightColor : controls::kLineColor);
                const long x = L + 3 + kColumnWidth * c, y = T + 16 + kRowHeight * r;
                context->drawString(name, CRect(x, y, x + 120, y + 12), false, kLeftText);
            }
    }
    setDirty(false);
}

void CPresetList::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftButton(context, buttons))
        return;
    const long x = where.h - size.left;
    // Measured from the grid's top, so a click on the heading is negative and does nothing, and
    // 128 or more is the strip.
    const long y = where.v - size.top - kHeadingHeight;
    if (y < 0)
        return;
    if (y < kGridHeight)
    {
        if (!getEditor())
            return;
        setDirty(true);
        // x 130 and y 40 give column 1 and row 2, program 10. The result is not limited here: x
        // from 500 on gives 32 and more.
        const int program = static_cast<int>((x / kColumnWidth) * kRows + y / kRowHeight);
        if (PresetListHost* host = PresetListHost::of(*this))
            host->selectProgram(program);
        return;
    }
    controls::reportKickPress(*this, context);
}
