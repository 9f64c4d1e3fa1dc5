#pragma once
// The sequencer's step grid: the eight lanes of the 32 steps in two bands of 16 (steps 1..16 at
// y 0..72, steps 17..32 at y 90..162), each band a label column of 35 pixels and 16 step columns of
// 35, four rows of 18. Row 0 shows the step number and its "R" flag; rows 1..3 show Tune, Vol,
// Slide (lanePage 0) or Filt A, Filt B, Free (lanePage 1). Steps past "Seq Length" are left empty,
// a rest step (Step flag on) shows only its number, dimmed.
//
// The left button toggles a flag (Step: the left 20 pixels of row 0, R: the rest of it, Slide)
// or drags a value (100 pixels per full range, 1000 with shift; right and up raise it), written
// with setParameterAutomated; the right button opens the menu "Clear", "Load", "Save". It reads
// the plug-in's parameters at each redraw and keeps no values of its own.

#include "gui/Control.h"

class CSequencerEditor : public CControl
{
  public:
    // No listener, tag 9999.
    explicit CSequencerEditor(const CRect& size);
    ~CSequencerEditor() override = default;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // The right-button menu at the mouse: "Clear" writes the init template's values to the 256 lane
    // parameters, "Load" and "Save" run the sequence file dialogs (controls/SequenceFile.h).
    void showSequenceMenu(CDrawContext* context, CPoint& where);
    const char* getClassName() const override { return "CSequencerEditor"; }

    enum MenuEntry : long
    {
        kClearEntry = 0,
        kLoadEntry,
        kSaveEntry,
    };

    // 0: Tune, Vol, Slide; 1: Filt A, Filt B, Free. Set by the page's tabs, which redraw the view.
    int lanePage = 0;
};
