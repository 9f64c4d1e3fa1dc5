// The 16-cell rows: the step display's current cell, and the gate pattern row's cells drawn from
// its mask and toggled by clicks into its parameter.

#include "ControlsTestSupport.h"

#include "controls/StepControls.h"

#include <cmath>

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;

constexpr VstInt32 kGateRow = 64; // FX A's first gate pattern
} // namespace

TEST(StepPositionDisplay, ItShowsTheCellOfTheStepWithinItsSixteen)
{
    CStepPositionDisplay display(CRect(0, 0, 320, 12), 16);
    EXPECT_EQ(display.getCurrentCell(), -2);
    const std::pair<int, int> cases[] = {{16, 0}, {31, 15}, {0, -1}, {15, -1}, {32, -1}, {20, 4},
                                         {-2147483647 - 1, -1}, {2147483647, -1}};
    for (const auto& [step, cell] : cases)
    {
        display.setCurrentStep(step);
        EXPECT_EQ(display.getCurrentCell(), cell) << step;
    }
    // The same step again does not ask for a redraw.
    display.setCurrentStep(20);
    renderKept(display, "step-display");
    EXPECT_FALSE(display.isDirty());
    display.setCurrentStep(20);
    EXPECT_FALSE(display.isDirty());
    display.setCurrentStep(21);
    EXPECT_TRUE(display.isDirty());
}

TEST(StepPositionDisplay, TheCurrentCellIsPaintedWhiteInsideItsColumns)
{
    CStepPositionDisplay fresh(CRect(0, 0, 560, 14), 0);
    gui::PixelBuffer p = renderKept(fresh, "step-display-fresh");
    EXPECT_EQ(countColour(p, CRect(0, 0, 560, 14), kHighlightColor), 0) << "no cell before the first step";
    EXPECT_EQ(countColour(p, CRect(1, 1, 559, 13), kPanelColor), 558 * 12);

    // 560 pixels: cells of 35; cell 3 is white over columns 107 to 137, rows 2 to 11.
    fresh.setCurrentStep(3);
    p = renderKept(fresh, "step-display-cell3");
    EXPECT_EQ(countColour(p, CRect(107, 2, 138, 12), kHighlightColor), 31 * 10);
    EXPECT_EQ(countColour(p, CRect(0, 0, 560, 14), kHighlightColor), 31 * 10);
    EXPECT_EQ(pixelAt(p, 0, 0), kLineColor);
}

TEST(StepPatternRow, CellsShowTheMaskAndClicksToggleThem)
{
    TestEditor editor(400, 100);
    auto* row = editor.add(new CStepPatternRow(CRect(10, 10, 300, 30), &editor, kGateRow));
    const gui::PixelBuffer off = renderKept(*row, "pattern-row-off");
    // 290 pixels: cells of 18; each cell's inside (columns x + 1 .. x + 15) is panel-coloured.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(countColour(off, CRect(i * 18 + 1, 1, i * 18 + 16, 19), kPanelColor), 15 * 18) << i;

    gui::testing::click(editor.window(), CPoint(12, 20));
    EXPECT_FLOAT_EQ(row->getValue(), 1.5f / 65536);
    EXPECT_EQ(row->pattern(), 1u);
    EXPECT_FLOAT_EQ(editor.instance().getParameter(kGateRow), 1.5f / 65536);
    const gui::PixelBuffer on = renderKept(*row, "pattern-row-cell0");
    EXPECT_EQ(countColour(on, CRect(1, 1, 16, 19), kLineColor), 15 * 18);
    EXPECT_EQ(countColour(on, CRect(19, 1, 34, 19), kPanelColor), 15 * 18);
    // The column between two boxes stays as it was (the black of the test's background).
    EXPECT_EQ(pixelAt(on, 17, 10), kBlackCColor);

    gui::testing::click(editor.window(), CPoint(12, 20), kRButton);
    EXPECT_FLOAT_EQ(row->getValue(), 0.5f / 65536);
    EXPECT_EQ(row->pattern(), 0u);

    // Right of the last cell (288 and 289 pixels in) nothing changes and nothing is reported.
    const size_t reports = editor.reports.size();
    gui::testing::click(editor.window(), CPoint(10 + 288, 20));
    gui::testing::click(editor.window(), CPoint(10 + 289, 20));
    EXPECT_EQ(editor.reports.size(), reports);
    EXPECT_EQ(row->pattern(), 0u);

    // All on: a click in cell 15 leaves the other 15.
    row->setValue(1);
    EXPECT_EQ(row->pattern(), 65535u);
    gui::testing::click(editor.window(), CPoint(10 + 15 * 18 + 3, 20));
    EXPECT_EQ(row->pattern(), 32767u);
}

TEST(StepPatternRow, EveryMaskReadsBackFromTheValueItIsStoredAs)
{
    CStepPatternRow row(CRect(0, 0, 160, 10), nullptr, 0);
    for (unsigned m = 0; m <= 0xFFFF; ++m)
    {
        row.setValue(CStepPatternRow::valueForPattern(m));
        ASSERT_EQ(row.pattern(), m);
    }
    // Values out of range read as no step or every step.
    const std::pair<float, unsigned> odd[] = {{-0.5f, 0u}, {2.0f, 65535u}, {std::nanf(""), 0u}};
    for (const auto& [value, mask] : odd)
    {
        row.setValue(value);
        EXPECT_EQ(row.pattern(), mask) << value;
    }
}
