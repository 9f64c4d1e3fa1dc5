// The multi-envelope editor: the picture and the order repair of a draw, the point and curve
// drags, adding points and the loop clicks, the menu with its presets, clipboard and undo, and the
// mouse readout. Every edit must reach the host as automation of the shown M-Env's parameters only.

#include "GraphicalViewsTestSupport.h"

#include "controls/MultiEnvelopeEditor.h"
#include "params/ParameterIndices.h"

#include <cmath>
#include <vector>

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;
using viewstest::selector;

// The view is 512 by 160 pixels, so a mouse x inside it divided by 512 is a time from 0 to 1. It
// sits away from the frame's origin at 86, 13, so code that mixed up frame and view coordinates
// would miss its targets.
const CRect kViewRect(86, 13, 598, 173);
// Divisor for writing a point index as a parameter value. It stays just under 16, as does the
// 15.999 the readers below multiply by, so that the largest value, 1, still truncates to index 15
// and not to 16.
constexpr float kCountScale = 15.99f;

// Puts one editor view in a test frame with a plug-in behind it. The helpers turn point numbers of
// the envelope chosen with show() into parameter indices, so a test can be written in points and
// pixels. The field e must agree with the shown envelope parameter, so switch envelopes through
// show() and not by setting the parameter alone.
struct MultiEnvelopeRig
{
    TestEditor editor{700, 200};
    CMultiEnvelopeEditor* view = editor.add(new CMultiEnvelopeEditor(kViewRect));
    SynthPlugin& plugin = editor.instance();
    int e = 0;

    void show(int envelope)
    {
        e = envelope;
        plugin.setParameter(kShownMultiEnvParam, selector(e, 3.999f));
    }
    // Writes the points first and the count last, with every curve at the middle value 0.5. Both
    // vectors need the same length, from 1 to 16, because levels is indexed by the size of times
    // and a seventeenth point would land in the next envelope's lane.
    void setPoints(const std::vector<float>& times, const std::vector<float>& levels)
    {
        for (size_t k = 0; k < times.size(); ++k)
        {
            plugin.setParameter(time(static_cast<int>(k)), times[k]);
            plugin.setParameter(level(static_cast<int>(k)), levels[k]);
            plugin.setParameter(curve(static_cast<int>(k)), 0.5f);
        }
        // The count is stored less one: five points are written as selector 4, and count() adds
        // the one back.
        plugin.setParameter(kMultiEnvPointCountBase + e,
                            selector(static_cast<int>(times.size()) - 1, kCountScale));
    }
    void setLoop(int start, int end)
    {
        plugin.setParameter(kMultiEnvLoopStartBase + e, selector(start, kCountScale));
        plugin.setParameter(kMultiEnvLoopEndBase + e, selector(end, kCountScale));
    }
    // Truncates and adds one. A stored 1.5 / 15.99 = 0.0938 gives 1.5009, which truncates to 1 and
    // so reads as two points.
    int count() const
    {
        return static_cast<int>(plugin.getParameter(kMultiEnvPointCountBase + e) * 15.999f) + 1;
    }
    int loopStart() const
    {
        return static_cast<int>(plugin.getParameter(kMultiEnvLoopStartBase + e) * 15.999f);
    }
    int loopEnd() const { return static_cast<int>(plugin.getParameter(kMultiEnvLoopEndBase + e) * 15.999f); }
    // Each envelope owns 16 consecutive slots in each of the three lanes. Envelope 2, point 3 is
    // slot 35 after the base, and k = 16 would already be the first point of the following
    // envelope.
    int time(int k) const { return kMultiEnvPointTimeBase + 16 * e + k; }
    int level(int k) const { return kMultiEnvPointLevelBase + 16 * e + k; }
    int curve(int k) const { return kMultiEnvCurveBase + 16 * e + k; }
    float p(int index) const { return plugin.getParameter(index); }
    // Redraws and then forgets the host events, so that what a test reads afterwards comes from
    // its gesture and not from the setup or from an order repair made by the draw itself.
    void draw()
    {
        view->setDirty(true);
        editor.window().drawAll();
        controlstest::hostEvents().clear();
    }
    // The frame position of a point of the view.
    static CPoint at(float x, float y)
    {
        return CPoint(kViewRect.left + static_cast<long>(x), kViewRect.top + static_cast<long>(y));
    }
    // Maps a time and level to the pixel to press. Level 0 lies at y 157 and level 1 at y 2; time
    // 0.5 with level 0.5 gives 256, 79 after truncation.
    static CPoint atPoint(float time, float level) { return at(time * 512.0f, 157.0f - level * 155.0f); }
    // True when every automated index is one of the shown M-Env's parameters.
    bool onlyShownEnvelopeWritten() const
    {
        for (VstInt32 index : viewstest::automatedIndices())
        {
            // The remainder by 64 folds the time, level and curve blocks onto one another, which
            // relies on their bases being whole multiples of 64 apart. An offset of 99 leaves 35,
            // and 35 / 16 is envelope 2.
            const bool lane = (index >= kMultiEnvPointTimeBase && index < kMultiEnvCurveBase + 64)
                                  ? ((index - kMultiEnvPointTimeBase) % 64) / 16 == e
                                  : false;
            bool setting = false;
            // The settings hold one parameter per envelope, so here the envelope number is added
            // directly instead of in steps of 16.
            for (int base : CMultiEnvelopeEditor::kSettingBases)
                setting = setting || index == base + e;
            if (!lane && !setting)
                return false;
        }
        return true;
    }
};
} // namespace

TEST(MultiEnvelopeEditor, ADrawRepairsTheOrderOfTheInnerPointsButTheOneBeforeTheLast)
{
    MultiEnvelopeRig rig;
    rig.show(1);
    // Point 1 at 0.5 stands after point 2 at 0.4. The repair moves the earlier point to 0.001
    // before the later one, giving 0.399, and leaves point 2 alone, so exactly one parameter may
    // be automated.
    rig.setPoints({0.0f, 0.5f, 0.4f, 0.6f, 1.0f}, {0, 1, 0, 1, 0});
    controlstest::hostEvents().clear();
    renderKept(*rig.view, "menv-repair");
    EXPECT_EQ(rig.view->envelopeIndex, 1);
    EXPECT_EQ(rig.view->pointCount, 5);
    EXPECT_NEAR(rig.p(rig.time(1)), 0.399f, 1e-6f);
    EXPECT_FLOAT_EQ(rig.p(rig.time(2)), 0.4f);
    EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{rig.time(1)});

    // Points that cannot be put in order between their neighbours are left as they are, so a redraw
    // does not send the host automation again and again.
    rig.setPoints({0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}, {0, 1, 0, 1, 0, 1});
    for (int draw = 0; draw < 4; ++draw)
    {
        controlstest::hostEvents().clear();
        renderKept(*rig.view, "menv-repair-equal");
        // The first draw can still pull point 1 back to 0.499, since the point before it is at 0.
        // After that there is nothing left to move, and each later draw has to stay silent.
        if (draw == 0)
            EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{rig.time(1)});
        else
            EXPECT_TRUE(viewstest::automatedIndices().empty()) << "draw " << draw;
    }
    EXPECT_NEAR(rig.p(rig.time(1)), 0.499f, 1e-6f);
    EXPECT_FLOAT_EQ(rig.p(rig.time(2)), 0.5f) << "between 0.499 and 0.5 there is no room of 0.001";

    // Three points are never repaired.
    rig.setPoints({0.0f, 0.7f, 0.2f}, {0, 1, 0});
    controlstest::hostEvents().clear();
    renderKept(*rig.view, "menv-three-points");
    EXPECT_TRUE(viewstest::automatedIndices().empty());
}

TEST(MultiEnvelopeEditor, TheBeatGridShowsOnlyWhileTheLengthFollowsTheTempo)
{
    struct Case
    {
        float sync;
        int division;
        int verticalLines;
        int horizontalLines;
    };
    // "1/16T" (10.666667 a length): lines at 48, 96, ..., 480; "1/1" (16): multiples of 32 up to 480.
    const Case cases[] = {{0.0f, 4, 10, 9}, {0.0f, 17, 15, 9}, {0.0f, 0, 0, 9}, {1.0f, 4, 0, 0}};
    for (const Case& c : cases)
    {
        MultiEnvelopeRig rig;
        // Both points at level 0 keep the curve at the bottom of the picture, far from row 100
        // where the vertical lines are counted.
        rig.setPoints({0.0f, 1.0f}, {0.0f, 0.0f});
        rig.setLoop(0, 0);
        rig.plugin.setParameter(kMultiEnvSyncBase, c.sync);
        rig.plugin.setParameter(kMultiEnvLengthBase, selector(c.division, 30.99f));
        const gui::PixelBuffer p = renderKept(*rig.view, "menv-grid-" + std::to_string(c.division) + "-" +
                                                             std::to_string(static_cast<int>(c.sync)));
        // Counts along a strip one pixel high, so a vertical line one pixel wide adds exactly one.
        // The strip leaves out the first and last columns of the view.
        EXPECT_EQ(controlstest::countColour(p, CRect(1, 100, 511, 101), kDividerColor), c.verticalLines)
            << c.division;
        // The same count down a single column. Column 300 is a multiple of neither 48 nor 32, so
        // no vertical line of these cases runs along it and swells the result.
        EXPECT_EQ(controlstest::countColour(p, CRect(300, 1, 301, 159), kDividerColor), c.horizontalLines);
        if (c.verticalLines == 10)
        {
            EXPECT_EQ(pixelAt(p, 48, 100), kDividerColor);
            EXPECT_EQ(pixelAt(p, 480, 100), kDividerColor);
            // Column 200 lies between the vertical lines at 192 and 240, so these two pixels test
            // a horizontal line alone: it covers row 16 and is only one pixel thick.
            EXPECT_EQ(pixelAt(p, 200, 16), kDividerColor);
            EXPECT_EQ(pixelAt(p, 200, 17), kPanelColor);
        }
    }
}

TEST(MultiEnvelopeEditor, DraggingAPointKeepsItBetweenItsNeighboursAndPinsTheEnds)
{
    MultiEnvelopeRig rig;
    rig.setPoints({0.0f, 0.3f, 0.6f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.5f});
    rig.draw();
    CFrame& frame = rig.editor.window();

    // The drag ends 50 pixels to the right, yet the first point must stay at time 0. Only the
    // level follows: y 40 is 37 pixels below the row 3 that stands for level 1, hence 1 - 37 /
    // 155.
    gui::testing::drag(frame, MultiEnvelopeRig::atPoint(0.0f, 0.5f), MultiEnvelopeRig::at(50, 40), 4);
    EXPECT_FLOAT_EQ(rig.p(rig.time(0)), 0.0f);
    EXPECT_NEAR(rig.p(rig.level(0)), 1.0f - 37.0f / 155.0f, 1e-6f);
    EXPECT_EQ(viewstest::automatedIndices(), (std::set<VstInt32>{rig.time(0), rig.level(0)}));
    // Both parameters are opened before either is closed, and time is bracketed even though its
    // value stays at 0. The comparison is ordered, so changing the sequence of the edit calls
    // fails here.
    const std::vector<std::pair<VstInt32, VstInt32>> brackets = {{audioMasterBeginEdit, rig.time(0)},
                                                                 {audioMasterBeginEdit, rig.level(0)},
                                                                 {audioMasterEndEdit, rig.time(0)},
                                                                 {audioMasterEndEdit, rig.level(0)}};
    EXPECT_EQ(viewstest::editBrackets(), brackets);

    rig.draw();
    // The target is out of range both ways. 450 / 512 = 0.879 lies beyond the neighbour at 0.6, so
    // time stops at 0.599, and y 200 is below the view, so the level stops at 0.
    gui::testing::drag(frame, MultiEnvelopeRig::atPoint(0.3f, 0.5f), MultiEnvelopeRig::at(450, 200), 6);
    EXPECT_NEAR(rig.p(rig.time(1)), 0.599f, 1e-6f) << "stops 0.001 before its right neighbour";
    EXPECT_FLOAT_EQ(rig.p(rig.level(1)), 0.0f);

    // The last point is pinned to time 1 even when something had left it below.
    rig.draw();
    gui::testing::drag(frame, MultiEnvelopeRig::atPoint(0.8f, 0.5f), MultiEnvelopeRig::at(300, 10), 3);
    EXPECT_FLOAT_EQ(rig.p(rig.time(3)), 1.0f);
    EXPECT_TRUE(rig.onlyShownEnvelopeWritten());
}

TEST(MultiEnvelopeEditor, AShiftClickAddsAPointAndDragsIt)
{
    MultiEnvelopeRig rig;
    rig.show(2);
    rig.setPoints({0.0f, 1.0f}, {0.0f, 0.0f});
    // The loop sits on the last point, index 1. The new point is inserted at that index and pushes
    // the old one to 2, so both loop parameters have to move along with it.
    rig.setLoop(1, 1);
    rig.draw();
    // 256 / 512 gives time 0.5, and y 50 is 47 pixels below row 3, which gives the level 1 - 47 /
    // 155.
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::at(256, 50), kLButton | kShift);
    EXPECT_EQ(rig.count(), 3);
    EXPECT_NEAR(rig.p(rig.time(1)), 0.5f, 1e-6f);
    EXPECT_NEAR(rig.p(rig.level(1)), 1.0f - 47.0f / 155.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rig.p(rig.time(2)), 1.0f);
    EXPECT_EQ(rig.loopStart(), 2) << "the loop keeps its point";
    EXPECT_EQ(rig.loopEnd(), 2);
    EXPECT_TRUE(rig.onlyShownEnvelopeWritten());

    // Shift with the middle button, or with control, adds nothing (the word must be 9 exactly).
    rig.draw();
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::at(400, 50), kLButton | kShift | kControl);
    EXPECT_EQ(rig.count(), 3);
}

TEST(MultiEnvelopeEditor, NoGestureOnAFullEnvelopeReachesTheNextEnvelopesPoints)
{
    // Envelope 0 has another envelope's points directly after its own. Envelope 3 is the last of
    // its block: a point 16 there would be slot 16 * 3 + 16 = 64, just past the 64 slots of the
    // lane.
    for (int envelope : {0, 3})
    {
        MultiEnvelopeRig rig;
        rig.show(envelope);
        std::vector<float> times, levels;
        for (int k = 0; k < 16; ++k)
        {
            times.push_back(0.06f * static_cast<float>(k)); // the last point at 0.9: room right of it
            levels.push_back(0.0f);
        }
        rig.setPoints(times, levels);
        // Keeps the values from before the draw and the clicks. The times are already in order, so
        // the draw has nothing to repair and any difference found later comes from the gestures.
        float before[2500];
        for (int i = 0; i < 2500; ++i)
            before[i] = rig.p(i);
        rig.draw();
        // Right of the last point: a shift click and a double click add nothing and drag nothing.
        gui::testing::click(rig.editor.window(), MultiEnvelopeRig::at(500, 30), kLButton | kShift);
        // Moves the clock on so that the shift click and the next click do not pair up; the two
        // plain clicks that follow are the double click meant here.
        rig.editor.clock.nowMs += 1000;
        gui::testing::click(rig.editor.window(), MultiEnvelopeRig::at(500, 30), kLButton);
        gui::testing::click(rig.editor.window(), MultiEnvelopeRig::at(500, 30), kLButton);
        EXPECT_EQ(rig.count(), 16);
        EXPECT_TRUE(rig.onlyShownEnvelopeWritten()) << envelope;
        for (int i = 0; i < 2500; ++i)
        {
            // Leaves out only the shown envelope's own points and curves. Its count and loop
            // settings are still compared, and exactly, because an untouched parameter keeps its
            // very value.
            const bool lane = i >= kMultiEnvPointTimeBase && i < kMultiEnvCurveBase + 64 &&
                              ((i - kMultiEnvPointTimeBase) % 64) / 16 == envelope;
            if (!lane)
            {
                EXPECT_EQ(rig.p(i), before[i]) << "parameter " << i << " of M-Env " << envelope;
            }
        }
    }
}

TEST(MultiEnvelopeEditor, AltAndControlClicksSetTheLoopPoints)
{
    MultiEnvelopeRig rig;
    std::vector<float> times, levels;
    for (int k = 0; k < 8; ++k)
    {
        times.push_back(static_cast<float>(k) / 7.0f);
        levels.push_back(0.5f);
    }
    rig.setPoints(times, levels);
    rig.setLoop(1, 3);
    rig.draw();
    controlstest::RecordingMenuChooser chooser;
    // Alt with the left button sets the loop start. The new start 5 lies past the old end 3, so
    // the end is carried along to 5 and the loop does not become reversed.
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::atPoint(times[5], 0.5f), kLButton | kAlt);
    EXPECT_EQ(rig.loopStart(), 5);
    EXPECT_EQ(rig.loopEnd(), 5);
    rig.setLoop(4, 6);
    // Control with the right button sets the loop end, the mirror case: end 2 lies before start 4,
    // so the start is pulled back to 2.
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::atPoint(times[2], 0.5f), kRButton | kControl);
    EXPECT_EQ(rig.loopStart(), 2);
    EXPECT_EQ(rig.loopEnd(), 2);
    EXPECT_TRUE(chooser.seen.empty()) << "a loop click opens no menu";
}

TEST(MultiEnvelopeEditor, ACurveDragBendsTheSegmentUnderThePress)
{
    MultiEnvelopeRig rig;
    rig.setPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f});
    rig.draw();
    // 380 / 512 = 0.742 falls between the points at 0.5 and 1, so the press takes hold of segment
    // 1, which is bent by the curve parameter of its left point.
    const CPoint from = MultiEnvelopeRig::at(380, 40);
    // Each pixel upwards adds 0.01 while the drag is coarse, so 20 pixels take the curve from 0.5
    // to 0.7.
    gui::testing::drag(rig.editor.window(), from, CPoint(from.h, from.v - 20), 4);
    EXPECT_NEAR(rig.p(rig.curve(1)), 0.7f, 1e-5f);
    EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{rig.curve(1)});
    EXPECT_EQ(viewstest::editBrackets(),
              (std::vector<std::pair<VstInt32, VstInt32>>{{audioMasterBeginEdit, rig.curve(1)},
                                                          {audioMasterEndEdit, rig.curve(1)}}));

    // Shift pressed during the drag makes the rest ten times finer, and releasing it coarse again,
    // without a jump: 10 up coarse, 20 more fine, 10 more coarse. (A second press at once would be a
    // double click.)
    rig.editor.clock.nowMs += 1000;
    rig.draw();
    // From a to b the mouse goes 10 up and also 10 to the right, and both count: 20 pixels at the
    // fine 0.001 make the 0.02 in the sum below.
    const CPoint a(from.h, from.v - 10), b(from.h + 10, from.v - 20), c(from.h + 10, from.v - 30);
    // Shift changes at a and at b without any movement, so a step that took the new scale from the
    // start of the press would show up as a jump. The sum 0.92 stays below 1, so no clamping can
    // hide one.
    gui::testing::press(rig.editor.window(), from, kLButton,
                        {{a, kLButton, 10},
                         {a, kLButton | kShift, 10},
                         {b, kLButton | kShift, 10},
                         {b, kLButton, 10},
                         {c, kLButton, 10},
                         {c, 0, 10}});
    EXPECT_NEAR(rig.p(rig.curve(1)), 0.7f + 0.1f + 0.02f + 0.1f, 1e-5f);
}

TEST(MultiEnvelopeEditor, TheMenuGreysWhatThePressCannotDo)
{
    MultiEnvelopeRig rig;
    rig.setPoints({0.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f});
    rig.plugin.setParameter(kMenvLoopFirst, 0.0f);
    rig.draw();
    viewstest::PathChooser chooser;
    // Three empty paths: each menu is recorded but nothing is chosen from it, which is why no
    // parameter may be automated at the end.
    chooser.paths = {{}, {}, {}};
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::at(100, 20), kRButton);
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::atPoint(0.5f, 0.5f), kRButton);
    gui::testing::click(rig.editor.window(), MultiEnvelopeRig::atPoint(0.0f, 0.5f), kRButton);
    ASSERT_EQ(chooser.shown.size(), 3u);
    // The positions in this list, separators included, are the numbers the other tests choose by:
    // 0 is Undo, 2 Del Point, 8 Copy, 12 Save and 14 the presets submenu. Inserting an entry
    // shifts those paths too.
    const std::vector<std::string> empty = {
        "Undo", "Add Point", "-GDel Point", "-GLoop Start", "-GLoop End", "-", "Loop On", "Loop All",
        "Copy", "Paste",     "Clear",       "Load",         "Save",       "-", "Presets"};
    EXPECT_EQ(chooser.shown[0].entries, empty);
    EXPECT_EQ(chooser.shown[1].entries[1], "-GAdd Point");
    EXPECT_EQ(chooser.shown[1].entries[2], "Del Point");
    EXPECT_EQ(chooser.shown[1].entries[3], "Loop Start");
    EXPECT_EQ(chooser.shown[2].entries[2], "-GDel Point") << "the first point cannot be deleted";
    EXPECT_EQ(chooser.shown[0].submenus[14].entries,
              std::vector<std::string>(CMultiEnvelopeEditor::kPresetNames,
                                       CMultiEnvelopeEditor::kPresetNames + 11));
    EXPECT_TRUE(viewstest::automatedIndices().empty());
}

TEST(MultiEnvelopeEditor, PresetsDeletionAndTheLoopFollowThePoints)
{
    MultiEnvelopeRig rig;
    viewstest::PathChooser chooser;
    CFrame& frame = rig.editor.window();
    const CPoint empty = MultiEnvelopeRig::at(300, 20);

    // "Up" with four points.
    rig.setPoints({0.0f, 0.2f, 0.3f, 1.0f}, {0, 0, 0, 0});
    rig.draw();
    // Entry 14 opens the presets and 0 takes the first. "Up" spreads the existing points evenly,
    // so with four of them point k gets k / 3 as both time and level, and the last ends at 1, 1.
    chooser.paths = {{14, 0}};
    gui::testing::click(frame, empty, kRButton);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(rig.p(rig.time(k)), k / 3.0f, 1e-6f);
        EXPECT_NEAR(rig.p(rig.level(k)), k / 3.0f, 1e-6f);
    }

    // "Square Wave": four points; a loop end on point 12 becomes point 3, a loop start on 2 stays.
    rig.setPoints(std::vector<float>(13, 0.5f), std::vector<float>(13, 0.5f));
    // The preset cuts thirteen points to four, so 12 no longer names a point and falls back to the
    // last index, 3.
    rig.setLoop(2, 12);
    rig.draw();
    chooser.paths = {{14, 9}};
    gui::testing::click(frame, empty, kRButton);
    EXPECT_EQ(rig.count(), 4);
    EXPECT_EQ(rig.loopStart(), 2);
    EXPECT_EQ(rig.loopEnd(), 3);
    EXPECT_FLOAT_EQ(rig.p(rig.time(1)), 0.499f);

    // "Del Point" on point 3 of 6 with the loop on 4 to 5.
    rig.setPoints({0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    rig.setLoop(4, 5);
    rig.draw();
    chooser.paths = {{2}};
    // Points 4 and 5 move down one place, so index 3 now holds 0.8 and 0.5. The loop indices drop
    // by one as well and go on naming the same points.
    gui::testing::click(frame, MultiEnvelopeRig::atPoint(0.6f, 0.4f), kRButton);
    EXPECT_EQ(rig.count(), 5);
    EXPECT_FLOAT_EQ(rig.p(rig.time(3)), 0.8f);
    EXPECT_FLOAT_EQ(rig.p(rig.level(3)), 0.5f);
    EXPECT_EQ(rig.loopStart(), 3);
    EXPECT_EQ(rig.loopEnd(), 4);

    // "Loop On" writes 0.9, "Loop Off" 0.
    rig.plugin.setParameter(kMenvLoopFirst, 0.0f);
    rig.draw();
    // Entry 6 is chosen twice and toggles: the first click switches the loop on, the second finds
    // it on and switches it off.
    chooser.paths = {{6}, {6}};
    gui::testing::click(frame, empty, kRButton);
    EXPECT_FLOAT_EQ(rig.p(kMenvLoopFirst), 0.9f);
    gui::testing::click(frame, empty, kRButton);
    EXPECT_FLOAT_EQ(rig.p(kMenvLoopFirst), 0.0f);
    EXPECT_TRUE(rig.onlyShownEnvelopeWritten());
}

TEST(MultiEnvelopeEditor, CopyPasteClearAndUndo)
{
    MultiEnvelopeRig rig;
    // The clipboard is static and shared by all views, so a Copy made in another test could still
    // be valid. Without this reset the Paste below might write something.
    CMultiEnvelopeEditor::multiEnvelopeClipboardValid = false;
    viewstest::PathChooser chooser;
    CFrame& frame = rig.editor.window();
    const CPoint empty = MultiEnvelopeRig::at(300, 20);

    // Undo right after the view is made does nothing; so does Paste before any Copy.
    rig.draw();
    chooser.paths = {{0}, {9}};
    gui::testing::click(frame, empty, kRButton);
    gui::testing::click(frame, empty, kRButton);
    EXPECT_TRUE(viewstest::automatedIndices().empty());

    rig.show(0);
    rig.setPoints({0.0f, 0.25f, 0.75f, 1.0f}, {0.9f, 0.1f, 0.8f, 0.2f});
    rig.setLoop(1, 2);
    rig.plugin.setParameter(kMenvLoopFirst, 0.9f);
    rig.plugin.setParameter(kMultiEnvLengthBase, 0.3f);
    rig.plugin.setParameter(kMultiEnvKeyToEnvBase, 0.7f);
    rig.draw();
    chooser.paths = {{8}};
    gui::testing::click(frame, empty, kRButton);

    rig.show(2);
    rig.setPoints({0.0f, 1.0f}, {0.0f, 0.0f});
    rig.draw();
    chooser.paths = {{9}};
    // Envelope 0 was copied and envelope 2 is now shown. The paste must bring the settings as well
    // as the points, and write all of it to envelope 2 only.
    gui::testing::click(frame, empty, kRButton);
    EXPECT_EQ(rig.count(), 4);
    EXPECT_FLOAT_EQ(rig.p(rig.level(2)), 0.8f);
    EXPECT_EQ(rig.loopStart(), 1);
    EXPECT_EQ(rig.loopEnd(), 2);
    EXPECT_FLOAT_EQ(rig.p(kMenvLoopFirst + 2), 0.9f);
    EXPECT_FLOAT_EQ(rig.p(kMultiEnvLengthBase + 2), 0.3f);
    EXPECT_FLOAT_EQ(rig.p(kMultiEnvKeyToEnvBase + 2), 0.7f);
    EXPECT_TRUE(rig.onlyShownEnvelopeWritten());

    // An edit (a curve drag) takes the snapshot; Clear takes none, so Undo restores the state before
    // the drag.
    rig.draw();
    // 200 / 512 = 0.39 lies between the pasted points at 0.25 and 0.75, so curve 1 is bent: 10
    // pixels up, from 0.5 to 0.6.
    gui::testing::drag(frame, MultiEnvelopeRig::at(200, 60), MultiEnvelopeRig::at(200, 50), 2);
    const float draggedCurve = rig.p(rig.curve(1));
    EXPECT_NEAR(draggedCurve, 0.6f, 1e-5f);
    rig.draw();
    // The two paths serve the two clicks below, first Clear and then Undo. Clear leaves two
    // points, the first at level 1, with the loop end on 0.
    chooser.paths = {{10}, {0}};
    gui::testing::click(frame, empty, kRButton);
    EXPECT_EQ(rig.count(), 2);
    EXPECT_FLOAT_EQ(rig.p(rig.level(0)), 1.0f);
    EXPECT_EQ(rig.loopEnd(), 0);
    rig.draw();
    gui::testing::click(frame, empty, kRButton);
    EXPECT_EQ(rig.count(), 4);
    EXPECT_FLOAT_EQ(rig.p(rig.level(0)), 0.9f);
    EXPECT_FLOAT_EQ(rig.p(rig.curve(1)), 0.5f) << "the state the drag started from";
    EXPECT_EQ(rig.loopEnd(), 2);
}

TEST(MultiEnvelopeEditor, TheReadoutGivesTimeAndLevelUnderTheMouse)
{
    MultiEnvelopeRig rig;
    rig.setPoints({0.0f, 1.0f}, {0.0f, 0.0f});
    rig.draw();
    char text[128] = "untouched";
    struct Case
    {
        float sync, length;
        long x, y;
        const char* expected;
    };
    // Selector 17 is the "1/1" length of the grid test, sixteen sixteenths or four quarters, so
    // the middle of the view reads 2.00 qb.
    const float oneBar = selector(17, 30.99f);
    // The level is 1 - (y - 3) / 155: y 80 gives 50.3 %, y 3 gives 100 % and y 158 gives 0 %.
    // Positions outside the view are clamped, as x 600 and y 200 show. 71.86 qb is 511 / 512 of 72
    // quarters.
    const Case cases[] = {
        {0.0f, oneBar, 256, 80, "2.00 qb, 50.3 %"}, {1.0f, 1.0f, 600, 0, "16384 ms, 100.0 %"},
        {1.0f, 0.0f, 255, 158, "0 ms, 0.0 %"},      {1.0f, 0.0f, 256, 3, "1 ms, 100.0 %"},
        {0.0f, 1.0f, 511, 200, "71.86 qb, 0.0 %"},
    };
    for (const Case& c : cases)
    {
        rig.plugin.setParameter(kMultiEnvSyncBase, c.sync);
        rig.plugin.setParameter(kMultiEnvLengthBase, c.length);
        rig.view->getPointReadout(text, sizeof text, kViewRect.left + c.x, kViewRect.top + c.y);
        EXPECT_STREQ(text, c.expected);
    }
    // This view was not added to an editor and so has no plug-in to read from; the caller's buffer
    // must then keep its old text.
    CMultiEnvelopeEditor loose(kViewRect);
    std::snprintf(text, sizeof text, "untouched");
    loose.getPointReadout(text, sizeof text, 100, 100);
    EXPECT_STREQ(text, "untouched") << "no plug-in";
}
