#pragma once
// The controls that edit one parameter each, the one their tag names: the rotary learn knob, the
// horizontal bar slider and the vertical bar slider. They share two gestures besides the drag:
// control + left click (the mouse word exactly 0x11) puts the default back (the init template's
// value of the control's current tag, read through the editor; the control's own default value
// without one) and reports it when that changed the value, and a right click opens the editor's
// MIDI learn menu.

#include "gui/Controls.h"

// Film-strip knob of 65 images, each as high as the knob. A left drag moves the value linearly from
// the press point: 1/100 of the range per pixel up or right, 1/1000 with shift; pressing or
// releasing shift during the drag changes the rate from there on without a jump. One edit bracket
// per drag. The kit's knob draws it and handles the wheel and keys.
class CLearnKnob : public CAnimKnob
{
  public:
    static constexpr long kImageCount = 65;

    CLearnKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background);

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CLearnKnob"; }
};

// The 100 x 19 bar slider, drawn on its bar picture: the fill spans 96 columns from 2 pixels right
// of the left edge. A press jumps to the pressed column; the drag then moves relatively, 96 pixels
// for the whole range (960 with shift). A centred bar fills from its centre column towards the
// value, for parameters whose middle means zero.
class CHorizontalBar : public CControl
{
  public:
    static constexpr int kTravelPixels = 96;

    CHorizontalBar(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                   bool centred = false);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CHorizontalBar"; }

    bool centred = false;
};

// A vertical bar on a box, filled from the bottom: h = trunc((height - 4) x value) rows. A press
// jumps to the pressed row; the drag then moves relatively (up increases), ten times finer with
// shift.
class CVerticalBar : public CControl
{
  public:
    CVerticalBar(const CRect& size, CControlListener* listener, long tag);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CVerticalBar"; }
};

// The gesture choice the three share, before their drag: true when the press was handled here (a
// disabled control, a right click for the learn menu, another button, or the default click) and
// the control must not drag.
bool handleLearnGesture(CControl& control, CDrawContext* context, CPoint& where, long buttons);
