#pragma once
// The Mods page's table of the modulation matrix: ten of the twenty slots at a time (page 0: slots
// 1 to 10, page 1: 11 to 20) as rows of "Slot", "Source", "Amount" and "Destination", each cell the
// plug-in's own display text. A press on a row highlights its slot; in the source or destination
// column it opens that column's menu (ModMatrixMenus.h); a left drag in the amount column changes the
// amount (0.01 per pixel, 0.001 with shift; right and up raise it), control + left click puts it
// back to 0.5. Writes go through setParameterAutomated.

#include "gui/Control.h"

class CModMatrixView : public CControl
{
  public:
    static constexpr int kRows = 10;
    static constexpr long kColumnEdges[5] = {0, 70, 260, 450, 640};

    explicit CModMatrixView(const CRect& size);
    ~CModMatrixView() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CModMatrixView"; }

    // Which ten slots are shown (0 or 1; the page tabs set it) and the highlighted slot (0..19).
    int page = 0;
    int selectedSlot = 0;

  private:
    void dragAmount(CDrawContext* context, int slot, long buttons);
};
