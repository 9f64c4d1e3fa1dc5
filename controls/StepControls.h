#pragma once
// Rows of 16 cells: a display of the step that plays, and a 16-step on/off pattern held in one
// parameter. Cell width w = (right - left) / 16 (integer division); cell i starts at left + i x w,
// and the columns past 16 w belong to no cell.

#include "gui/Controls.h"

// Shows which of 16 steps plays: a box with the current cell filled white. Tag 0, no listener.
class CStepPositionDisplay : public CParamDisplay
{
  public:
    // firstStep: the step number shown in the first cell (0 or 16).
    CStepPositionDisplay(const CRect& size, int firstStep);

    // Shows step (a step number; one outside firstStep .. firstStep + 15 shows no cell). Sets the
    // display dirty only when the shown cell changes.
    void setCurrentStep(int step);
    // -2 before the first setCurrentStep, -1 for none, else 0..15.
    int getCurrentCell() const { return currentCell; }
    int getFirstStep() const { return firstStep; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CStepPositionDisplay"; }

  private:
    int firstStep = 0;
    int currentCell = -2;
};

// A 16-step gate pattern: the value holds the mask m (bit i for cell i, bit 0 leftmost) as
// (m + 0.5) x 2^-16 and is read back as trunc(value x 65535.9), limited to 0..65535. Any button
// toggles the pressed cell's bit and reports to the listener; a press right of the last cell
// changes nothing.
class CStepPatternRow : public CControl
{
  public:
    static constexpr int kCells = 16;

    CStepPatternRow(const CRect& size, CControlListener* listener, long tag);

    // The mask the value stands for.
    unsigned pattern() const;
    // The value that stands for mask (its low 16 bits).
    static float valueForPattern(unsigned mask);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CStepPatternRow"; }
};
