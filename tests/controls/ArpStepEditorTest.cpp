// The arpeggiator's step grid through a real instance: the switches of the Step row, value drags
// with their scales, the pattern menu's "Default", and the grid's pictures.

#include "PlayViewsTestSupport.h"

#include "controls/ArpStepEditor.h"
#include "params/ParameterIndices.h"

#include <algorithm>

namespace
{
using namespace controlstest::pictures;

// 595 by 170 pixels, placed off the origin so that mixing up window and view coordinates shows:
// `at` adds this corner for the mouse, while `band` leaves it out for pictures.
const CRect kPlace(5, 17, 600, 187);

// Puts one step grid into the editor of a live plug-in, so a test can drive it with the mouse and
// read the result from the parameters, the host events or a picture.
struct ArpFixture : playviewstest::PlayViewFixture
{
    ArpFixture()
    {
        grid = editor.add(new CArpStepEditor(kPlace));
        // Drops whatever the host heard during set-up, so a test starts with an empty record.
        controlstest::hostEvents().clear();
    }
    // The window point xr pixels into the column of step s (0..31), in row r.
    static CPoint at(int s, long r, long xr = 10, long yInRow = 7)
    {
        // Sixteen steps per panel, the lower panel 90 pixels down; columns are 35 wide after a
        // label column of the same width, and rows are 15 high. For at(20, 0, 24), k is 4 and P is
        // 90, giving x = 5 + 175 + 24 = 204 and y = 17 + 90 + 7 = 114.
        const long k = s % 16, P = s >= 16 ? 90 : 0;
        return CPoint(kPlace.left + 35 * (k + 1) + xr, kPlace.top + P + 15 * r + yInRow);
    }
    CArpStepEditor* grid = nullptr;
};

// A step's text band of row r (view coordinates), from x1 to x2.
CRect band(int s, long r)
{
    // Starts three pixels into the column and stays inside the grid lines, so they aren't counted
    // as ink. Step 0 in row 0 gives 38..70 by 2..14; for step 31 the right edge would be 595 and
    // is cut to 594.
    const long k = s % 16, P = s >= 16 ? 90 : 0;
    // The last column's band reaches the outline at x 594.
    return CRect(38 + 35 * k, 2 + 15 * r + P, std::min(70 + 35 * k, 594L), 14 + 15 * r + P);
}
} // namespace

// Checks where the three switches of a column meet, which values count as on, and that one click
// writes one parameter.
TEST_F(ArpFixture, StepRowClicksToggleTheSwitchUnderTheMouseAndNothingElse)
{
    struct Case
    {
        CPoint where;
        int index; // -1: nothing
        float before;
        float written;
    };
    // The x offsets pin the borders: 3 and 16 hit rest, 17 and 23 slide, 24 and 34 retrigger. The
    // start values pin the threshold: 0.2 still counts as off and writes 1, while 0.5 already
    // counts as on and writes 0.
    const Case cases[] = {
        {at(0, 0, 3), kArpRestLaneBase + 0, 0.0f, 1.0f},
        {at(0, 0, 16), kArpRestLaneBase + 0, 1.0f, 0.0f},
        {at(7, 0, 17), kArpSlideLaneBase + 7, 0.5f, 0.0f}, // after "Default": 0.5 writes 0
        {at(7, 0, 23), kArpSlideLaneBase + 7, 0.0f, 1.0f},
        {at(20, 0, 24), kArpRetriggerLaneBase + 20, 0.2f, 1.0f},
        {at(31, 0, 34), kArpRetriggerLaneBase + 31, 0.9f, 0.0f},
        {CPoint(kPlace.left + 10, kPlace.top + 5), -1, 0, 0},   // label column
        {CPoint(kPlace.left + 100, kPlace.top + 85), -1, 0, 0}, // the gap
        {CPoint(kPlace.left + 100, kPlace.top + 81), -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The instance is shared by all cases, so each sets its own start value. The snapshot and
        // the clearing follow this, leaving only the click's effects to compare.
        if (c.index >= 0)
            plugin().setParameter(c.index, c.before);
        const std::vector<float> before = allParameters();
        controlstest::hostEvents().clear();
        gui::testing::click(editor.window(), c.where);
        const auto heard = automated();
        std::vector<float> expected = before;
        if (c.index < 0)
            EXPECT_TRUE(heard.empty());
        else
        {
            // ASSERT stops the test here, because begin() must not be read when nothing was heard.
            ASSERT_EQ(heard.size(), 1u) << c.index;
            EXPECT_EQ(heard.begin()->first, c.index);
            EXPECT_EQ(heard.begin()->second, c.written);
            expected[static_cast<size_t>(c.index)] = c.written;
        }
        // Compares the whole parameter set, so a stray write to another step or lane fails too;
        // for the dead areas expected is still the untouched snapshot.
        EXPECT_EQ(allParameters(), expected) << c.index;
    }
}

// One pixel is worth 0.01 and a tenth of that with shift; right and up raise the value, left and
// down lower it.
TEST_F(ArpFixture, DragsSetTheLaneOfTheirRow)
{
    struct Case
    {
        const char* name;
        int step;
        long row;
        long yInRow;
        int laneBase;
        long modifiers;
        CPoint move;
        float change;
    };
    // 20 right and 20 down cancel to 0, which shows that both axes are summed. The last case
    // presses at 15 * 5 + 1 = 76, just below the fifth row, and must still reach the length lane.
    const Case cases[] = {
        {"tune 50 up", 3, 1, 7, kArpTuneLaneBase, 0, CPoint(0, -50), 0.5f},
        {"velocity 20 right 20 down", 3, 2, 7, kArpVelocityLaneBase, 0, CPoint(20, 20), 0.0f},
        {"free 50 up with shift", 18, 3, 7, kArpFreeLaneBase, kShift, CPoint(0, -50), 0.05f},
        {"length 30 left", 18, 4, 7, kArpLengthLaneBase, 0, CPoint(-30, 0), -0.3f},
        {"y 76..80 is the upper Len row", 2, 5, 1, kArpLengthLaneBase, 0, CPoint(10, 0), 0.1f},
    };
    for (const Case& c : cases)
    {
        const int index = c.laneBase + c.step;
        // From 0.4 the results run from 0.1 to 0.9, so clamping can't hide a wrong scale.
        plugin().setParameter(index, 0.4f);
        const std::vector<float> before = allParameters();
        controlstest::hostEvents().clear();
        const CPoint from = at(c.step, c.row, 10, c.yInRow);
        gui::testing::drag(editor.window(), from, CPoint(from.h + c.move.h, from.v + c.move.v), 5,
                           c.modifiers);
        EXPECT_NEAR(plugin().getParameter(index), 0.4f + c.change, 1e-6f) << c.name;
        const auto heard = automated();
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard.begin()->first, index) << c.name;
        std::vector<float> expected = before;
        // Takes the value as read, since it was checked with a tolerance above; the exact
        // comparison is then about all the other parameters.
        expected[static_cast<size_t>(index)] = plugin().getParameter(index);
        EXPECT_EQ(allParameters(), expected) << c.name;
        // One begin and one end for the whole drag, although the mouse moves in five steps.
        const std::vector<std::pair<VstInt32, VstInt32>> bracket = {{audioMasterBeginEdit, index},
                                                                    {audioMasterEndEdit, index}};
        EXPECT_EQ(brackets(), bracket) << c.name;
    }
}

TEST_F(ArpFixture, ShiftPressedDuringADragMakesTheRestFinerAndReleasingItKeepsThatScale)
{
    const int index = kArpVelocityLaneBase + 1;
    plugin().setParameter(index, 0.2f);
    const CPoint p = at(1, 2);
    // dx counts from the press point and not from the previous step, so going from 20 to 40 moves
    // the mouse by 20.
    auto step = [&](long dx, long buttons) { return gui::PointerStep{CPoint(p.h + dx, p.v), buttons, 10}; };
    // 20 coarse (+0.2), shift in place, 20 fine (+0.02), shift released in place, 10 still fine (+0.01).
    gui::testing::press(editor.window(), p, kLButton,
                        {step(20, kLButton), step(20, kLButton | kShift), step(40, kLButton | kShift),
                         step(40, kLButton), step(50, kLButton)});
    // Gives 0.43. Were the coarse scale back after shift is released, the last 10 pixels would add
    // 0.1 and the result would be 0.52.
    EXPECT_NEAR(plugin().getParameter(index), 0.2f + 0.2f + 0.02f + 0.01f, 1e-6f);

    // Past the top and back: the value returns from 1 once the computed value falls below it.
    plugin().setParameter(index, 0.5f);
    // 80 pixels compute 1.3, shown as 1; back at 45 the value is 0.5 + 0.45 = 0.95. Continuing
    // from the clamped 1 would give 0.65 instead. It also shows that a new press starts coarse
    // again.
    gui::testing::press(editor.window(), p, kLButton, {step(80, kLButton), step(45, kLButton)});
    EXPECT_NEAR(plugin().getParameter(index), 0.95f, 1e-6f);
}

TEST_F(ArpFixture, DefaultPutsTheSettingsAndStepsBackAndLeavesSyncAndLengths)
{
    // 0.3 differs from all the lane defaults expected below, so a step that isn't reset stands
    // out.
    for (int i = kArpModeParam; i < kArpLengthLaneBase + 32; ++i)
        plugin().setParameter(i, 0.3f);
    const std::vector<float> before = allParameters();
    controlstest::hostEvents().clear();
    chooseFromMenu(at(4, 2), CArpStepEditor::kDefaultEntry);
    ASSERT_EQ(chooser.seen.size(), 1u);
    const std::vector<std::string> entries = {"Default", "Load", "Save"};
    EXPECT_EQ(chooser.seen[0].entries, entries);
    EXPECT_TRUE(chooser.seen[0].style & kNoDrawStyle);

    std::vector<float> expected = before;
    // Relies on these settings having consecutive indices; their defaults come from the init
    // template, while those of the lanes are written out below.
    for (int i = kArpModeParam; i <= kVelKeyArpMixParam; ++i)
        expected[static_cast<size_t>(i)] = plugin().parameters.initTemplate[i];
    for (int s = 0; s < 32; ++s)
    {
        // The length lane is left out on purpose and so is expected to stay at 0.3.
        expected[static_cast<size_t>(kArpRetriggerLaneBase + s)] = 1.0f;
        expected[static_cast<size_t>(kArpRestLaneBase + s)] = 0.0f;
        expected[static_cast<size_t>(kArpVelocityLaneBase + s)] = 1.0f;
        expected[static_cast<size_t>(kArpTuneLaneBase + s)] = 0.5f;
        expected[static_cast<size_t>(kArpFreeLaneBase + s)] = 0.5f;
        expected[static_cast<size_t>(kArpSlideLaneBase + s)] = 0.5f;
    }
    EXPECT_EQ(allParameters(), expected);
    // Nine settings plus six lanes of 32 steps: 9 + 192 = 201 parameters reported to the host.
    EXPECT_EQ(automated().size(), 9u + 6u * 32u);
    // Checked apart from the values, because writing back an unchanged value would not show in the
    // comparison above.
    EXPECT_EQ(automated().count(kArpSyncParam), 0u);
    EXPECT_EQ(automated().count(kArpLengthLaneBase), 0u);
}

TEST_F(ArpFixture, TheGridShowsTheStepsOfArpNoStepsAndTheLengthsOnlyAsSet)
{
    SynthPlugin& p = plugin();
    // Mixes the switches so that neighbours differ: slide is 1 on odd indices and 0.5 on even
    // ones, and retrigger is on at every third index. Index 0 thus has only retrigger lit and
    // index 1 only slide.
    for (int s = 0; s < 32; ++s)
    {
        p.setParameter(kArpRestLaneBase + s, 0);
        p.setParameter(kArpSlideLaneBase + s, s % 2 ? 1.0f : 0.5f);
        p.setParameter(kArpRetriggerLaneBase + s, s % 3 ? 0.0f : 1.0f);
        p.setParameter(kArpTuneLaneBase + s, 0.5f);
        p.setParameter(kArpVelocityLaneBase + s, 1.0f);
        p.setParameter(kArpFreeLaneBase + s, 0.5f);
        p.setParameter(kArpLengthLaneBase + s, 0.5f);
    }
    // Index 4 is the step shown as number 5.
    p.setParameter(kArpRestLaneBase + 4, 1.0f);
    // 1 shows all 32 steps, and "Arp Length" at 0 is the position in which the lengths are drawn.
    p.setParameter(kArpNoStepsParam, 1.0f);
    p.setParameter(kArpLengthParam, 0.0f);
    gui::PixelBuffer all = renderKept(*grid, "arp-grid-all-steps");

    // Picture coordinates start at the view's own corner. Five rows of 15 end the upper panel at
    // 75 and the lower one at 90 + 75 = 165, so y 82 lies between the panels and y 168 below them.
    EXPECT_EQ(pixelAt(all, 0, 0), kLineColor);
    EXPECT_EQ(pixelAt(all, 594, 75), kLineColor);
    EXPECT_EQ(pixelAt(all, 70, 40), kLineColor);
    EXPECT_EQ(pixelAt(all, 100, 82), kBlackCColor) << "the gap is not painted";
    EXPECT_EQ(pixelAt(all, 100, 168), kBlackCColor);
    EXPECT_EQ(pixelAt(all, 36, 16), kPanelColor);

    // Step 5 is off: only its number, dimmed.
    EXPECT_EQ(countInk(all, band(4, 0), kHighlightColor, kPanelColor), 0);
    // The thresholds of 3 ask only for some text in the band, so the test doesn't depend on exact
    // glyph shapes.
    EXPECT_GT(countInk(all, band(4, 0), kLineColor, kPanelColor), 3);
    for (long r = 1; r < 5; ++r)
        EXPECT_EQ(countInk(all, band(4, r), kHighlightColor, kPanelColor), 0) << r;
    // Step 2 ("S" at 1, "R" off) and step 1 ("S" at 0.5: dim, "R" on).
    const CRect sOf1(38 + 35 + 12, 2, 38 + 35 + 20, 14), rOf1(38 + 35 + 21, 2, 38 + 35 + 32, 14);
    // The letter areas match the click zones: the band starts at offset 3 in the column, so "R" at
    // 21 begins at offset 24, where the click test first hits retrigger.
    EXPECT_GT(countInk(all, sOf1, kHighlightColor, kPanelColor), 3);
    EXPECT_EQ(countInk(all, rOf1, kHighlightColor, kPanelColor), 0);
    const CRect sOf0(38 + 12, 2, 38 + 20, 14), rOf0(38 + 21, 2, 38 + 32, 14);
    // A slide of 0.5 is not drawn highlighted, although a click treats the same value as on and
    // writes 0.
    EXPECT_EQ(countInk(all, sOf0, kHighlightColor, kPanelColor), 0);
    EXPECT_GT(countInk(all, rOf0, kHighlightColor, kPanelColor), 3);
    // Values and, as set, the lengths; step 32 in the lower panel.
    for (long r = 1; r < 5; ++r)
        EXPECT_GT(countInk(all, band(31, r), kHighlightColor, kPanelColor), 3) << r;

    // "Arp Length" off its "as set" position hides the lengths; "Arp No Steps" 0 shows step 1 only.
    p.setParameter(kArpLengthParam, 0.01f);
    // The two changes are seen in one picture: row 1 of the first step must keep its value while
    // row 4, the lengths, goes blank.
    p.setParameter(kArpNoStepsParam, 0.0f);
    gui::PixelBuffer one = renderKept(*grid, "arp-grid-one-step");
    EXPECT_GT(countInk(one, band(0, 1), kHighlightColor, kPanelColor), 3);
    EXPECT_EQ(countInk(one, band(0, 4), kHighlightColor, kPanelColor), 0);
    // Counts the dim colour as well, since steps beyond the number shown lose even their number,
    // unlike the switched-off step 5 above.
    for (int s = 1; s < 32; ++s)
        for (long r = 0; r < 5; ++r)
            EXPECT_EQ(countInk(one, band(s, r), kHighlightColor, kPanelColor) +
                          countInk(one, band(s, r), kLineColor, kPanelColor),
                      0)
                << s << " row " << r;
}
