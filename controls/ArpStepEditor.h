#pragma once
// The arpeggiator's step grid: 32 steps in two panels of 16 (steps 1..16 at y 0..75, 17..32 at
// y 90..165), each a label column of 35 pixels and 16 step columns of 35, five rows of 15: Step
// (the step number with its "S" and "R" switches), Tune, Vel, Free and Len (the length row only
// while "Arp Length" is at its "as set" position). Steps past "Arp No Steps" stay empty; a step
// that is off shows only its number, dimmed.
//
// The left button toggles a switch in the Step row (the step's own switch left of 17 pixels into
// its column, "S" at 17..23, "R" from 24) or drags a value in the other rows (100 pixels per full
// range, 1000 with shift held at the press; right and up raise it; a change of the button word
// with shift in it makes the rest of the drag ten times finer, without a jump). The right button
// opens the pattern menu "Default", "Load", "Save". Every write is setParameterAutomated.

#include "gui/Control.h"

class CArpStepEditor : public CControl
{
  public:
    // No listener, tag 9999.
    explicit CArpStepEditor(const CRect& size);
    ~CArpStepEditor() override = default;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // The pattern menu at the mouse: "Default" puts "Arp Mode" .. "Vel Key/Arp Mix" back to the
    // init template and every step to on, "R" on, velocity 127, tune +0, free 0%, "S" at 0.5
    // ("Arp Sync" and the step lengths stay); "Load" and "Save" run the arpeggio file dialogs
    // (controls/ArpeggioFile.h).
    void showArpPatternMenu(CDrawContext* context, CPoint& where);
    const char* getClassName() const override { return "CArpStepEditor"; }

    enum MenuEntry : long
    {
        kDefaultEntry = 0,
        kLoadEntry,
        kSaveEntry,
    };
};
