#pragma once
// The PD/WS page's editor of an oscillator's shaper curve (the oscillator parameter 1429 selects):
// its 65 points (710 + 65 osc + k) in a 512 x 160 box, 8 pixels per point, painted with the left
// button; "Copy", "Paste" and "Clear" (the straight line k / 64) on the right button; and two
// 64 x 64 previews of the oscillator's wave, after phase distortion and after waveshaping with the
// curve. Writes go through setParameterAutomated.

#include "gui/Control.h"

class SynthPlugin;

// The curve point an input u (0..1) falls on, without interpolation: the value of point
// int(u x 64.99) of the curve at base (65 x oscillator), the index kept within 0..64.
float shaperCurveValue(float u, int base, SynthPlugin& plugin);

// The wave-table slot an oscillator's wave code value reads: int(v x 199.99) as the engine bounds
// it, so a code past the 100 slots reads the empty slot 99, as the oscillator then plays.
int shaperPreviewSlot(float waveCodeValue);

class CShaperCurveView : public CControl
{
  public:
    static constexpr int kPoints = 65;
    enum MenuEntry : long
    {
        kCopyEntry = 0,
        kPasteEntry,
        kClearEntry,
    };

    explicit CShaperCurveView(const CRect& size);
    ~CShaperCurveView() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CShaperCurveView"; }
    void showShaperMenu(CDrawContext* context, CPoint& where);

    // In the coordinates of the view's rectangle.
    CRect curveRect;
    CRect pdPreviewRect;
    CRect wsPreviewRect;

    static float shaperClipboard[kPoints];
    static bool shaperClipboardValid;
};
