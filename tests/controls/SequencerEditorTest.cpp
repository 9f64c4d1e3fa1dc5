// The sequencer's step grid through a real instance: what each press writes (and nothing else),
// value drags with their fine and coarse scales, the menu's "Clear", and the grid's pictures.

#include "PlayViewsTestSupport.h"

#include "controls/SequencerEditor.h"
#include "params/ParameterIndices.h"

namespace
{
using namespace controlstest::pictures;

// The size is 595 by 164: a 35-pixel label column plus 16 step columns of 35 gives 17 * 35 = 595.
// Each of the two bands has four rows of 18 (72 pixels), and the second band starts 90 below the
// first.
const CRect kPlace(5, 20, 600, 184); // where the page puts the grid

// Adds the grid to the base fixture's editor, whose default window of 640 by 240 has room for
// kPlace. The tests press at window points from at() and compare parameters and host events before
// and after.
struct SequencerFixture : playviewstest::PlayViewFixture
{
    SequencerFixture()
    {
        // The host log is emptied once the view is in place, so a test's counts start at zero
        // whatever setting up has reported.
        grid = editor.add(new CSequencerEditor(kPlace));
        controlstest::hostEvents().clear();
    }
    // The window point inside step column c (0..15), x' pixels into it, of row r of band b.
    static CPoint at(long c, long r, long b, long xInColumn = 10, long yInRow = 9)
    {
        // The + 1 skips the label column. Step 21 is c 5 of band 1, so at(5, 2, 1) gives x 5 + 210
        // + 10 = 225 and y 20 + 90 + 36 + 9 = 155. The default x' of 10 falls in the Step half of
        // row 0.
        return CPoint(kPlace.left + 35 * (c + 1) + xInColumn, kPlace.top + 90 * b + 18 * r + yInRow);
    }
    CSequencerEditor* grid = nullptr;
};

// Pixel rectangles (view coordinates) of a step's cell text in row r.
CRect cellText(int step, long r)
{
    // There is no kPlace offset here, unlike at(), because the pictures start at the view's own
    // corner. The box begins 4 pixels into the column and 2 into the row and ends before the next
    // grid lines, so their colour never enters an ink count. Step 21 in row 1 gives (214, 110,
    // 244, 123).
    const long c = step % 16, b = step / 16;
    return CRect(39 + 35 * c, 2 + 18 * r + 90 * b, 69 + 35 * c, 15 + 18 * r + 90 * b);
}
} // namespace

// Each case puts one parameter at a known value, clicks once, then compares the host's log and the
// complete parameter set with what that single write should leave.
TEST_F(SequencerFixture, EachClickTogglesTheFlagItHitsAndWritesNothingElse)
{
    struct Case
    {
        int lanePage;
        CPoint where;
        int index;     // the parameter written, or -1 for none
        float before;  // its value before the click
        float written; // the value written
    };
    // Written values are exactly 0 or 1 whatever the flag held before: 0.3 counts as off and
    // becomes 1. A lane's index is its base + 16 * band + column, so the last column of the lower
    // band is + 31.
    const Case cases[] = {
        {0, at(0, 0, 0, 5), kSeqRestLaneBase + 0, 0.0f, 1.0f},         // Step flag: x' 0..19
        {0, at(0, 0, 0, 19), kSeqRestLaneBase + 0, 0.5f, 0.0f},        // exactly 0.5 counts as on
        {1, at(3, 0, 0, 20), kSeqRetriggerLaneBase + 3, 0.3f, 1.0f},   // R flag: x' 20..34
        {0, at(15, 0, 1, 34), kSeqRetriggerLaneBase + 31, 1.0f, 0.0f}, // lower band, last step
        {0, at(4, 3, 0), kSeqSlideLaneBase + 4, 0.3f, 1.0f},           // Slide on page 0
        {0, CPoint(kPlace.left + 35 * 5 + 10, kPlace.top + 76), kSeqSlideLaneBase + 4, 1.0f,
         0.0f},                                                    // y 76: row 3
        {0, CPoint(kPlace.left + 20, kPlace.top + 10), -1, 0, 0},  // label column
        {0, CPoint(kPlace.left + 100, kPlace.top + 85), -1, 0, 0}, // the strip between the bands
        {0, CPoint(kPlace.right - 1, kPlace.top + 5), kSeqRetriggerLaneBase + 15, 0.0f, 1.0f}, // x 594
    };
    for (const Case& c : cases)
    {
        grid->lanePage = c.lanePage;
        if (c.index >= 0)
            plugin().setParameter(c.index, c.before);
        // The snapshot comes after the starting value is set and the log is cleared last, so every
        // difference found below stems from the click.
        const std::vector<float> before = allParameters();
        controlstest::hostEvents().clear();
        gui::testing::click(editor.window(), c.where);
        const auto heard = automated();
        // These cases must leave the loop here, since -1 cast to size_t would index far outside
        // expected.
        if (c.index < 0)
        {
            EXPECT_TRUE(heard.empty()) << c.where.h << "," << c.where.v;
            EXPECT_EQ(allParameters(), before);
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.index;
        EXPECT_EQ(heard.begin()->first, c.index);
        EXPECT_EQ(heard.begin()->second, c.written) << c.index;
        // automated() keeps one entry per parameter, so only this count would reveal the same
        // value being written twice.
        EXPECT_EQ(automationCount(), 1);
        EXPECT_TRUE(brackets().empty()) << "a toggle has no edit bracket";
        std::vector<float> expected = before;
        expected[static_cast<size_t>(c.index)] = c.written;
        EXPECT_EQ(allParameters(), expected) << c.index;
    }
}

// Travel right and travel up both add, at 0.01 a pixel, and shift divides that by ten: 50 right
// gives 0.5, 50 right with 50 down cancels out, and 50 right with shift gives 0.05.
TEST_F(SequencerFixture, DragsSetTheValueLaneOfTheRowAtTheirScale)
{
    struct Case
    {
        const char* name;
        int lanePage;
        long row;
        int laneBase;
        long modifiers; // held from the press
        CPoint move;    // mouse travel
        float change;
    };
    // Rows 1 to 3 change lanes with the page. Row 3 is a value lane on page 1 only; on page 0 it
    // holds the Slide flag, which the click test covers.
    const Case cases[] = {
        {"Vol 50 right", 0, 2, kSeqVolumeLaneBase, 0, CPoint(50, 0), 0.5f},
        {"Vol 50 right and 50 down", 0, 2, kSeqVolumeLaneBase, 0, CPoint(50, 50), 0.0f},
        {"Vol 30 up", 0, 2, kSeqVolumeLaneBase, 0, CPoint(0, -30), 0.3f},
        {"Vol 50 right with shift", 0, 2, kSeqVolumeLaneBase, kShift, CPoint(50, 0), 0.05f},
        {"Tune 20 left", 0, 1, kSeqTuneLaneBase, 0, CPoint(-20, 0), -0.2f},
        {"Filt A", 1, 1, kSeqFilterALaneBase, 0, CPoint(10, 0), 0.1f},
        {"Filt B", 1, 2, kSeqFilterBLaneBase, 0, CPoint(10, 0), 0.1f},
        {"Free on page 1 row 3", 1, 3, kSeqFreeLaneBase, 0, CPoint(10, 0), 0.1f},
    };
    for (const Case& c : cases)
    {
        grid->lanePage = c.lanePage;
        // Step 21 is column 5 of the lower band, so a mix-up of band and column would move the
        // wrong parameter. From the start of 0.4 the cases end between 0.2 and 0.9, clear of the
        // limits.
        const int step = 21;
        const int index = c.laneBase + step;
        plugin().setParameter(index, 0.4f);
        const std::vector<float> before = allParameters();
        controlstest::hostEvents().clear();
        const CPoint from = at(step - 16, c.row, 1);
        const CPoint to(from.h + c.move.h, from.v + c.move.v);
        gui::testing::drag(editor.window(), from, to, 5, c.modifiers);
        EXPECT_NEAR(plugin().getParameter(index), 0.4f + c.change, 1e-6f) << c.name;
        const auto heard = automated();
        // The host must hear of the parameter even in the case whose travel cancels out to no
        // change.
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard.begin()->first, index) << c.name;
        std::vector<float> expected = before;
        // The value has already been checked within a tolerance; taking it from the plug-in lets
        // the exact comparison below concern the other parameters only.
        expected[static_cast<size_t>(index)] = plugin().getParameter(index);
        EXPECT_EQ(allParameters(), expected) << c.name;
        // One begin and one end cover the whole drag, however many moves it is made of.
        const std::vector<std::pair<VstInt32, VstInt32>> bracket = {{audioMasterBeginEdit, index},
                                                                    {audioMasterEndEdit, index}};
        EXPECT_EQ(brackets(), bracket) << c.name;
    }
}

TEST_F(SequencerFixture, ShiftDuringADragChangesTheScaleWithoutAJumpAndPastTheEndsTheValueWaits)
{
    const int index = kSeqVolumeLaneBase + 2;
    plugin().setParameter(index, 0.2f);
    const CPoint p = at(2, 2, 0);
    // dx is measured from the press point, not from the previous step, so repeating a dx with
    // other buttons changes shift without moving the mouse.
    auto step = [&](long dx, long buttons) { return gui::PointerStep{CPoint(p.h + dx, p.v), buttons, 10}; };
    // 20 coarse pixels (+0.2), shift pressed in place, 20 fine (+0.02), shift released in place,
    // 10 coarse (+0.1).
    gui::testing::press(editor.window(), p, kLButton,
                        {step(10, kLButton), step(20, kLButton), step(20, kLButton | kShift),
                         step(30, kLButton | kShift), step(40, kLButton | kShift), step(40, kLButton),
                         step(50, kLButton)});
    // Travel made before shift keeps its coarse scale. Were the whole distance rescaled when shift
    // goes down, the value would fall from 0.4 to 0.22 at that moment.
    EXPECT_NEAR(plugin().getParameter(index), 0.2f + 0.2f + 0.02f + 0.1f, 1e-6f);

    // 90 pixels right from 0.5 reach the top after 50; 40 back leave it at 1, 60 back reach 0.9.
    plugin().setParameter(index, 0.5f);
    // The value follows the full distance from the press, not the limited value: 90 pixels would
    // mean 1.4, and returning to 50 gives exactly 1. Counting back from the limit would give 0.6
    // instead.
    gui::testing::press(editor.window(), p, kLButton, {step(90, kLButton), step(50, kLButton)});
    EXPECT_EQ(plugin().getParameter(index), 1.0f);
    plugin().setParameter(index, 0.5f);
    gui::testing::press(editor.window(), p, kLButton, {step(90, kLButton), step(40, kLButton)});
    EXPECT_NEAR(plugin().getParameter(index), 0.9f, 1e-6f);
}

TEST_F(SequencerFixture, ClearPutsTheLanesBackToTheTemplateAndLeavesTheSettings)
{
    // The eight lanes of 32 steps lie one after another from the rest lane to the free lane, 256
    // parameters in all, so one loop covers them.
    for (int i = kSeqRestLaneBase; i < kSeqFreeLaneBase + 32; ++i)
        plugin().setParameter(i, 0.37f);
    // Length and speed lie outside the lanes. They get values of their own here, and expected
    // starts as a copy of before, so Clear has to leave them alone.
    plugin().setParameter(kSeqLengthParam, 0.6f);
    plugin().setParameter(kSeqSpeedParam, 0.3f);
    const std::vector<float> before = allParameters();
    controlstest::hostEvents().clear();

    const CPoint where = at(5, 1, 0);
    chooseFromMenu(where, CSequencerEditor::kClearEntry);
    ASSERT_EQ(chooser.seen.size(), 1u);
    const std::vector<std::string> entries = {"Clear", "Load", "Save"};
    EXPECT_EQ(chooser.seen[0].entries, entries);
    EXPECT_EQ(chooser.seen[0].tag, controls::kUnboundTag);
    EXPECT_TRUE(chooser.seen[0].style & kPopupStyle);
    EXPECT_TRUE(chooser.seen[0].style & kNoDrawStyle);
    // The anchor is a 20-pixel square centred on the click, in window coordinates: a click at
    // (225, 47) gives (215, 37, 235, 57).
    EXPECT_EQ(chooser.seen[0].anchor, CRect(where.h - 10, where.v - 10, where.h + 10, where.v + 10));

    const auto heard = automated();
    EXPECT_EQ(heard.size(), 256u);
    // 256 different parameters in 256 events means that each was reported exactly once.
    EXPECT_EQ(automationCount(), 256);
    std::vector<float> expected = before;
    for (int i = kSeqRestLaneBase; i < kSeqFreeLaneBase + 32; ++i)
    {
        // The expected values are read from the instance's own template, so the test holds no copy
        // of the defaults.
        expected[static_cast<size_t>(i)] = plugin().parameters.initTemplate[i];
        EXPECT_EQ(heard.count(i), 1u) << i;
    }
    EXPECT_EQ(allParameters(), expected);
    EXPECT_EQ(editor.window().getNbViews(), 1) << "the popup is removed again";

    // Dismissed: nothing is written.
    controlstest::hostEvents().clear();
    // expected still describes the state after Clear, so the dismissed menu must leave exactly
    // that.
    chooseFromMenu(where, -1);
    EXPECT_EQ(automationCount(), 0);
    EXPECT_EQ(allParameters(), expected);
}

TEST_F(SequencerFixture, TheGridShowsActiveStepsTheirFlagsAndTheLanesOfItsPage)
{
    SynthPlugin& p = plugin();
    // Flags sit at exactly 0.5 on some steps to probe the drawing limits, and Slide (off on step
    // 1) differs from Free (full everywhere) so that the two pages can be told apart in row 3.
    for (int i = 0; i < 32; ++i)
    {
        p.setParameter(kSeqRestLaneBase + i, 0);
        p.setParameter(kSeqRetriggerLaneBase + i, i % 2 ? 1.0f : 0.5f);
        p.setParameter(kSeqTuneLaneBase + i, i / 31.0f);
        p.setParameter(kSeqVolumeLaneBase + i, 1.0f);
        p.setParameter(kSeqSlideLaneBase + i, i % 3 == 0 ? 0.5f : 0.0f);
        p.setParameter(kSeqFilterALaneBase + i, 0.5f);
        p.setParameter(kSeqFilterBLaneBase + i, 0.0f);
        p.setParameter(kSeqFreeLaneBase + i, 1.0f);
    }
    p.setParameter(kSeqRestLaneBase + 5, 1.0f); // a rest step
    p.setParameter(kSeqLengthParam, 1.0f);      // all 32 steps
    gui::PixelBuffer all = renderKept(*grid, "sequencer-grid-page0");

    // The frame, grid lines and the bands' fill; nothing between the bands.
    EXPECT_EQ(pixelAt(all, 0, 0), kLineColor);
    // A band's four rows end on the line at y 72. The next begins at 90 and ends at 162, so y 80
    // and y 163 below show the untouched black background.
    EXPECT_EQ(pixelAt(all, 594, 72), kLineColor);
    EXPECT_EQ(pixelAt(all, 35, 40), kLineColor);
    EXPECT_EQ(pixelAt(all, 20, 18), kLineColor);
    EXPECT_EQ(pixelAt(all, 20, 80), kBlackCColor);
    EXPECT_EQ(pixelAt(all, 100, 163), kBlackCColor);
    EXPECT_EQ(pixelAt(all, 37, 17), kPanelColor);

    // Step numbers white, the rest step's number dimmed and nothing else shown for it.
    EXPECT_GT(countInk(all, cellText(0, 0), kHighlightColor, kPanelColor), 3);
    EXPECT_EQ(countInk(all, cellText(5, 0), kHighlightColor, kPanelColor), 0);
    EXPECT_GT(countInk(all, cellText(5, 0), kLineColor, kPanelColor), 3);
    for (long r = 1; r < 4; ++r)
        EXPECT_EQ(countInk(all, cellText(5, r), kHighlightColor, kPanelColor), 0) << r;
    // "R" (right part of row 0): white when above 0.5, line colour at exactly 0.5.
    const CRect rOf1(39 + 35 + 14, 2, 39 + 35 + 25, 15), rOf0(39 + 14, 2, 39 + 25, 15);
    // Both rectangles start 14 pixels into the text box to leave out the step number, whose white
    // would spoil the zero count for step 0.
    EXPECT_GT(countInk(all, rOf1, kHighlightColor, kPanelColor), 3);
    EXPECT_EQ(countInk(all, rOf0, kHighlightColor, kPanelColor), 0);
    EXPECT_GT(countInk(all, rOf0, kLineColor, kPanelColor), 3);
    // Slide "X" where the flag is 0.5 or more (steps 0, 3, ...), nothing for step 1.
    EXPECT_GT(countInk(all, cellText(3, 3), kHighlightColor, kPanelColor), 3);
    EXPECT_EQ(countInk(all, cellText(1, 3), kHighlightColor, kPanelColor), 0);
    // Lower band: step 32's values are drawn.
    EXPECT_GT(countInk(all, cellText(31, 1), kHighlightColor, kPanelColor), 3);

    // Page 1: other labels and lanes, the same row 0.
    grid->lanePage = 1;
    gui::PixelBuffer page1 = renderKept(*grid, "sequencer-grid-page1");
    const CRect labelsRow1(4, 20, 34, 33);
    long differentRow0 = 0, differentRow1 = 0;
    for (long y = 0; y < 18; ++y)
        for (long x = 0; x < 595; ++x)
            differentRow0 += pixelAt(all, int(x), int(y)) != pixelAt(page1, int(x), int(y));
    // Only the label column of row 1 is compared, so the difference must come from the label and
    // not from the lane's values.
    for (long y = labelsRow1.top; y < labelsRow1.bottom; ++y)
        for (long x = labelsRow1.left; x < labelsRow1.right; ++x)
            differentRow1 += pixelAt(all, int(x), int(y)) != pixelAt(page1, int(x), int(y));
    EXPECT_EQ(differentRow0, 0);
    EXPECT_GT(differentRow1, 10) << "\"Tune\" becomes \"Filt A\"";
    // The same cell had no white on page 0, where Slide is off for step 1.
    EXPECT_GT(countInk(page1, cellText(1, 3), kHighlightColor, kPanelColor), 3) << "Free +100%";

    // "Seq Length" at 0: only step 1.
    grid->lanePage = 0;
    // The lowest length still leaves one step active, not none.
    p.setParameter(kSeqLengthParam, 0.0f);
    gui::PixelBuffer one = renderKept(*grid, "sequencer-grid-one-step");
    EXPECT_GT(countInk(one, cellText(0, 0), kHighlightColor, kPanelColor), 3);
    EXPECT_GT(countInk(one, cellText(0, 1), kHighlightColor, kPanelColor), 3);
    for (int i = 1; i < 32; ++i)
        for (long r = 0; r < 4; ++r)
        {
            const CRect cell = cellText(i, r);
            // Steps past the length show no text in either colour, unlike a rest step, which keeps
            // its dimmed number.
            EXPECT_EQ(countInk(one, cell, kHighlightColor, kPanelColor) +
                          countInk(one, cell, kLineColor, kPanelColor),
                      0)
                << i << " row " << r;
        }
    // Drawing has to clear the redraw request, or the view would go on asking to be painted.
    EXPECT_FALSE(grid->isDirty());
}
