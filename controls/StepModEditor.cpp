/*
 * Edits one step modulator at a time directly in the plug-in's parameters, keeping no copy of the
 * values in the view. Drawing, painting, the menu and the readout each look up the selected
 * modulator first and then address its parameters by that number. A left press stays inside
 * mouse() until the button is released, writing a value whenever the pointer has moved. The
 * clipboard is static, so views in the same process share it.
 */
#include "controls/StepModEditor.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

float CStepModEditor::stepModClipboard[kClipboardSize] = {};
bool CStepModEditor::stepModClipboardValid = false;

namespace
{
constexpr float kShownFactor = 2.999f; // step modulator int(p1413 x 2.999)
constexpr float kStepFactor = 15.99f;  // first and end step int(v x 15.99)
constexpr long kBarPitch = 34;
constexpr long kBarLeft = 6, kBarRight = 31;
constexpr long kBarBottom = 159;
constexpr float kBarSpan = 154.0f;

int shownModulator(SynthPlugin& plugin)
{
    // Truncation splits 0..1 into three nearly equal parts: 0.33 gives 0, 0.34 gives 1 and 1.0
    // gives 2. The limit below keeps an out-of-range value from addressing parameters of no
    // modulator.
    const int s = static_cast<int>(plugin.getParameter(kShownStepModParam) * kShownFactor);
    return s < 0 ? 0 : (s >= kStepModCount ? kStepModCount - 1 : s);
}
} // namespace

CStepModEditor::CStepModEditor(const CRect& size) : CControl(size, nullptr, controls::kUnboundTag) {}

CStepModEditor::~CStepModEditor() = default;

// Step values lie in one block per modulator, while each setting has its own run with one entry
// per modulator; hence the step count times s above and a plain + s below. Copy, Paste and Clear
// all go through this mapping, so a change of order here changes what every clipboard slot means.
// Slot 17, for example, is kStepEndBase + s.
int CStepModEditor::clipboardParameter(int s, int i)
{
    if (i < kSteps)
        return kStepValueBase + kStepModStepCount * s + i;
    const int settings[5] = {kStepStartBase, kStepEndBase, kStepResetModeFirst, kStepSpeedBase,
                             kStepSmoothBase};
    return settings[i - kSteps] + s;
}

int CStepModEditor::stepAt(long x) const
{
    // Each column is 34 pixels wide and starts 2 pixels in, which leaves the same margin on both
    // sides of its bar. At left + 100 the result is 98 / 34 = 2; positions outside the columns go
    // to the first or last step, so a drag may leave the view.
    const long k = (x - size.left - 2) / kBarPitch;
    return k < 0 ? 0 : (k >= kSteps ? kSteps - 1 : static_cast<int>(k));
}

void CStepModEditor::draw(CDrawContext* context)
{
    using namespace controls;
    ScopedClip clip(context, size);
    const CCoord l = size.left, t = size.top;
    context->setFillColor(kPanelColor);
    context->setFrameColor(kPanelColor);
    context->fillRect(size);
    context->setFrameColor(kLineColor);
    context->drawRect(CRect(l, t, l + 547, t + 159));
    if (SynthPlugin* plugin = pluginOf(*this))
    {
        const int s = shownModulator(*plugin);
        const int first = static_cast<int>(plugin->getParameter(kStepStartBase + s) * kStepFactor);
        const int end = static_cast<int>(plugin->getParameter(kStepEndBase + s) * kStepFactor);
        context->setFillColor(kLineColor);
        for (int k = 0; k < kSteps; ++k)
        {
            // Bars grow upward from t + 159: a value of 0.5 gives h = 77 and a top at t + 82, a
            // value of 1 a top at t + 5.
            const long h = static_cast<long>(
                plugin->getParameter(kStepValueBase + kStepModStepCount * s + k) * kBarSpan);
            const CRect bar(l + kBarLeft + kBarPitch * k, t + kBarBottom - h, l + kBarRight + kBarPitch * k,
                            t + kBarBottom);
            context->drawRect(bar);
            // Both ends are included. When the first step lies after the end step, no bar is
            // filled.
            if (first <= k && k <= end)
                context->fillRect(bar);
        }
    }
    setDirty(false);
}

void CStepModEditor::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!getMouseEnabled())
        return;
    if (buttons == -1)
        buttons = context->getMouseButtons();
    if (!(buttons & kLButton))
    {
        if (buttons & kRButton)
            showStepModMenu(context, where);
        return;
    }
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin || !(context->getMouseButtons() & kLButton))
        return;
    // Read once before the loop, so the whole drag writes to the same modulator even if the
    // selection changes meanwhile.
    const int s = shownModulator(*plugin);
    // A start position that the pointer does not normally have makes the first pass write too, so
    // a click without movement sets a value.
    CPoint last(-1, -1);
    for (;;)
    {
        getMouseLocation(context, where);
        if (where != last)
        {
            // The inverse of the bar height in draw(): 6 pixels below the top gives 1, 83 gives
            // 0.5 and 160 gives 0. Positions above or below are limited, and the step is looked up
            // anew so that one drag can cross several bars.
            const int k = stepAt(where.h);
            const float value =
                controls::limitUnit(1.0f - static_cast<float>(where.v - size.top - 6) / kBarSpan);
            plugin->setParameterAutomated(kStepValueBase + kStepModStepCount * s + k, value);
            setDirty(true);
            last = where;
        }
        // Runs on every pass, moved or not, so that idle work goes on while this loop holds the
        // mouse.
        doIdleStuff();
        if (!(context->getMouseButtons() & kLButton))
            break;
    }
}

void CStepModEditor::showStepModMenu(CDrawContext* context, CPoint& where)
{
    using namespace controls;
    SynthPlugin* plugin = pluginOf(*this);
    if (!plugin || !getFrame())
        return;
    const int s = shownModulator(*plugin);
    const char* const entries[] = {"Copy", "Paste", "Clear"};
    const long choice = runEntryPopup(*this, context, kPopupSize, entries, 3);
    switch (choice)
    {
    case kCopyEntry:
        // The slots hold values without their modulator number, so a copy from modulator 0 can be
        // pasted into modulator 2: slot 17 is read from kStepEndBase + 0 and written to
        // kStepEndBase + 2.
        for (int i = 0; i < kClipboardSize; ++i)
            stepModClipboard[i] = plugin->getParameter(clipboardParameter(s, i));
        stepModClipboardValid = true;
        break;
    case kPasteEntry:
        // Without this flag, a Paste before the first Copy would write the array's initial zeros
        // over all 21 parameters.
        if (stepModClipboardValid)
            for (int i = 0; i < kClipboardSize; ++i)
                plugin->setParameterAutomated(clipboardParameter(s, i), stepModClipboard[i]);
        setDirty(true);
        break;
    case kClearEntry:
        for (int i = 0; i < kClipboardSize; ++i)
        {
            // Clear takes each parameter's own entry in the init template rather than zero, so the
            // settings return to their initial values along with the steps.
            const int index = clipboardParameter(s, i);
            plugin->setParameterAutomated(index, plugin->parameters.initTemplate[index]);
        }
        setDirty(true);
        break;
    default:
        break;
    }
    doIdleStuff();
    setDirty(true);
}

void CStepModEditor::getStepReadout(char* text, size_t capacity, long x, long y)
{
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin || !text || capacity == 0)
        return;
    const int s = shownModulator(*plugin);
    const int k = stepAt(x);
    const float v = plugin->getParameter(kStepValueBase + kStepModStepCount * s + k);
    // Modulator and step are shown as a letter and a number from 1. With s = 1, k = 4 and v = 0.5
    // the text is "Step Seq B-5: 50.0 % 6.0 sm"; snprintf cuts it to capacity and terminates it.
    std::snprintf(text, capacity, "Step Seq %c-%d: %.1f %% %.1f sm", 'A' + s, k + 1,
                  static_cast<double>(v * 100.0f), static_cast<double>(v * 12.0f));
}
