#pragma once
// The Env page's picture of one envelope: the envelope slot that parameter 1417 selects, drawn from
// its settings as attack, hold, decay, a 72-pixel sustain segment and release, 360 x 128 pixels when
// every time is at its maximum. A press picks a setting by its x alone and drags it (0.01 per pixel,
// right and up raise it; shift picks the curves and the fade level); a right click opens "Copy",
// "Paste" and "Clear" for the slot's 14 settings. Every write goes through setParameterAutomated,
// inside an edit bracket of the dragged parameter; the view keeps no value of its own.

#include "gui/Control.h"

class SynthPlugin;

class CEnvelopeView : public CControl
{
  public:
    // The 14 settings of envelope slot e are kEnvelopeSettingBases[i] + e.
    static constexpr int kSettingCount = 14;
    static const int kEnvelopeSettingBases[kSettingCount];
    // Popup entries.
    enum MenuEntry : long
    {
        kCopyEntry = 0,
        kPasteEntry,
        kClearEntry,
    };

    explicit CEnvelopeView(const CRect& size);
    ~CEnvelopeView() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CEnvelopeView"; }

    // Tracks the mouse until the left button is up, writing parameter index = its value at the press
    // + 0.01 x ((x - x0) + (y0 - y)).
    void dragParameter(CDrawContext* context, int index);
    // The "Copy" / "Paste" / "Clear" popup at the mouse.
    void showEnvelopeMenu(CDrawContext* context, CPoint& where);
    // The parameter a press at x (view coordinates) edits, by the layout of the last draw.
    int parameterAt(long x, bool shift) const;

    // The layout of the last draw, in pixels from the view's left and top edges.
    int envelopeSlot = 0;
    int attackEndX = 0;
    int holdEndX = 0;
    int decayEndX = 0;
    int sustainEndX = 0;
    int sustainY = 0;
    int fadeY = 0;
    int releaseEndX = 0;

    // The clipboard of "Copy" / "Paste", one for the whole process.
    static float envelopeClipboard[kSettingCount];
    static bool envelopeClipboardValid;

  private:
    SynthPlugin* effect = nullptr;
};
