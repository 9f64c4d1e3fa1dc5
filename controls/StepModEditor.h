#pragma once
// The Step Seq page's bar editor of one step modulator (Step Seq A to C, as parameter 1413
// selects): its 16 step values as vertical bars, the steps from the first to the end step filled,
// the others outlined. A left drag paints the value under the pointer into the step under it; the
// right button opens "Copy", "Paste" and "Clear" for the whole modulator (its 16 values, first and
// end step, reset mode, speed and smoothing). Writes go through setParameterAutomated.

#include "gui/Control.h"

#include <cstddef>

class CStepModEditor : public CControl
{
  public:
    static constexpr int kSteps = 16;
    // The clipboard: the 16 step values, then the first step, end step, reset mode, speed and
    // smoothing (one for the whole process).
    static constexpr int kClipboardSize = kSteps + 5;
    enum MenuEntry : long
    {
        kCopyEntry = 0,
        kPasteEntry,
        kClearEntry,
    };

    explicit CStepModEditor(const CRect& size);
    ~CStepModEditor() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CStepModEditor"; }

    void showStepModMenu(CDrawContext* context, CPoint& where);
    // "Step Seq %c-%d: %.1f %% %.1f sm" for the step under x (the coordinates of the view's
    // rectangle; y is not used) into text (capacity bytes); untouched without a plug-in.
    void getStepReadout(char* text, size_t capacity, long x, long y);
    // The step under x (coordinates of the view's rectangle), 0..15.
    int stepAt(long x) const;

    // The 21 parameters of step modulator s in clipboard order.
    static int clipboardParameter(int s, int i);

    static float stepModClipboard[kClipboardSize];
    static bool stepModClipboardValid;
};
