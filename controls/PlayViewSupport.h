#pragma once
// What the views of the playing and presets pages share (bank browser, preset list, sequencer and
// arpeggio step editors): the step editors' grid and value drag, and the kick-button report of a
// press that the listener hears at the press and after the release.

#include <functional>

class CControl;
class CDrawContext;
class CView;
class SynthPlugin;
struct CPoint;

namespace controls
{
// The geometry of a step editor's grid: two bands of stepsPerBand columns of columnWidth pixels
// after a label column as wide, the lower band from y lowerBandTop; y above stripTop up to the lower
// band hits nothing. Rows of rowHeight, the last row (lastRow) taking any y below it.
struct StepGridLayout
{
    long columnWidth;
    long stepsPerBand;
    long lowerBandTop;
    long stripTop;
    long rowHeight;
    long lastRow;
};
// A cell under the mouse: the step (0 .. 2 x stepsPerBand - 1), its row, and x within its column.
struct StepGridCell
{
    long step;
    long row;
    long inColumn;
};
// The cell at view point (x, y); false on the label column, the strip, or above or left of the
// view. A point right of the last column counts as in it.
bool stepGridCellAt(const StepGridLayout& grid, long x, long y, StepGridCell& cell);

// Paints a step editor's grid with its top left corner at (left, top): both bands in the panel
// colour from left to right, outlined, with the column lines and the lines between the rows (each
// band lastRow + 1 rows high) in the line colour.
void drawStepGrid(CDrawContext* context, const StepGridLayout& grid, long left, long top, long right);

// The modal value drag of the step editors from where (the press, button word buttons): parameter
// index of plugin follows the mouse by unit per pixel right or up, in an edit bracket, until the
// left button is up. When the button word changes, unitFor(word) gives the unit for the rest of the
// drag and the value under the mouse stays where it is. where ends at the last mouse position.
void dragStepValue(CControl& control, CDrawContext* context, CPoint& where, long buttons, SynthPlugin& plugin,
                   int index, float unit, const std::function<float(long word)>& unitFor);

// The report of a kick press: value 1 and a redraw, the listener told; the modal wait while the
// left button alone is held (the frame's idle work goes on); then value 0, a redraw, the listener
// told again.
void reportKickPress(CControl& control, CDrawContext* context);
} // namespace controls
