// The learn knob and the bar sliders: what they draw for a value (the knob's film-strip frame, the
// bars' fill columns and rows), presses, drags with and without shift, the default click and the
// right click, all through a real instance, whose host sees one automation bracket per gesture.

#include "ControlsTestSupport.h"

#include "controls/LearnControls.h"
#include "params/ParameterIndices.h"

#include <cmath>

namespace
{
using namespace controlstest::pictures;
using controlstest::hostEvents;
using controlstest::TestEditor;

// Builds learn knobs and bar sliders, feeds them gestures or plain values, and compares the
// resulting value, parameter, host messages and pixels. Gesture tests mostly put the control into
// a TestEditor, whose window receives the presses and whose instance holds the parameter named by
// the control's tag; drawing tests render a control that has no listener. filledColumns reduces a
// rendered row to a column range, and expectAutomationInsideBrackets replays the recorded host
// messages in order. A bar jumps to the pressed point and then moves by distance, while a knob
// moves by distance alone.
constexpr long kBarLeft = 10, kBarTop = 10;
const CRect kBarRect(kBarLeft, kBarTop, kBarLeft + 100, kBarTop + 19);

// The columns of row y of p whose pixel is the line colour, as a first and last column (-1, -1
// for none); the row must be one run.
std::pair<int, int> filledColumns(const gui::PixelBuffer& p, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < p.width; ++x)
        if (pixelAt(p, x, y) == kLineColor)
        {
            if (first < 0)
                first = x;
            // The check is not fatal, so after a gap the scan goes on and the returned range spans
            // it.
            EXPECT_TRUE(last < 0 || last == x - 1) << "gap before column " << x;
            last = x;
        }
    return {first, last};
}

// Every automation message lies inside a begin/end bracket of the same index.
void expectAutomationInsideBrackets(VstInt32 index)
{
    // Tracks whether an edit is open: a second begin, an end without a begin or an automation
    // outside an edit fails. Several brackets in a row are accepted, since each end closes its
    // own.
    bool open = false;
    int automations = 0;
    for (const auto& e : hostEvents())
    {
        if (e.opcode == audioMasterBeginEdit)
        {
            EXPECT_FALSE(open);
            EXPECT_EQ(e.index, index);
            open = true;
        }
        else if (e.opcode == audioMasterEndEdit)
        {
            EXPECT_TRUE(open);
            open = false;
        }
        else
        {
            EXPECT_TRUE(open) << "automation outside an edit";
            EXPECT_EQ(e.index, index);
            ++automations;
        }
    }
    // The last edit must have been closed, and an empty record fails too, because at least one
    // automation is required.
    EXPECT_FALSE(open);
    EXPECT_GT(automations, 0);
}
} // namespace

TEST(HorizontalBar, APressJumpsToThePressedColumn)
{
    struct Case
    {
        long dx; // right of the left edge
        float value;
    };
    // The value is (dx - 2) / 96, held to 0 to 1: dx 26 gives 24 / 96, while 0 and 99 lie in the
    // outline and give the two ends.
    const Case cases[] = {{2, 0.0f}, {98, 1.0f}, {0, 0.0f}, {50, 48.0f / 96}, {99, 1.0f}, {26, 24.0f / 96}};
    for (const Case& c : cases)
    {
        // A new editor per case starts the bar afresh, so no value is left over from the case
        // before.
        TestEditor editor;
        auto* bar = editor.add(new CHorizontalBar(kBarRect, &editor, kVolumeParam, nullptr));
        gui::testing::click(editor.window(), CPoint(kBarLeft + c.dx, kBarTop + 9));
        EXPECT_FLOAT_EQ(bar->getValue(), c.value) << c.dx;
        EXPECT_FLOAT_EQ(editor.instance().getParameter(kVolumeParam), c.value) << c.dx;
        expectAutomationInsideBrackets(kVolumeParam);
    }
}

TEST(HorizontalBar, ADragMovesByTheDistanceTenTimesFinerWithShiftAndStopsAtTheEnds)
{
    struct Case
    {
        long from, to; // columns right of the left edge
        long modifiers;
        float value;
    };
    // The press at 50 first sets 48 / 96, then the distance is added: 10 columns right make 58 /
    // 96, or with shift 10 / 960 more than the press. The targets 400 and -300 lie far outside the
    // bar and test the limits.
    const Case cases[] = {
        {50, 60, 0, 58.0f / 96},
        {50, 60, kShift, 48.0f / 96 + 10.0f / 960},
        {50, 40, 0, 38.0f / 96},
        {50, 400, 0, 1.0f},
        {50, -300, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        TestEditor editor;
        auto* bar = editor.add(new CHorizontalBar(kBarRect, &editor, kPortTimeParam, nullptr));
        gui::testing::drag(editor.window(), CPoint(kBarLeft + c.from, 15), CPoint(kBarLeft + c.to, 15), 10,
                           c.modifiers);
        EXPECT_NEAR(bar->getValue(), c.value, 1e-5f) << c.from << " -> " << c.to;
        EXPECT_NEAR(editor.instance().getParameter(kPortTimeParam), c.value, 1e-5f);
        expectAutomationInsideBrackets(kPortTimeParam);
    }

    // Beyond the end and back: the value moves back at once, without a dead zone.
    TestEditor editor;
    auto* bar = editor.add(new CHorizontalBar(kBarRect, &editor, kPortTimeParam, nullptr));
    const CPoint start(kBarLeft + 90, 15);
    // The press sets 88 / 96 and the move to 200 stops at 1. Coming back 5 columns must take off 5
    // / 96 at once, although the mouse is still far right of the bar. Each position is sent twice,
    // so a move over no distance must change nothing, and the event with buttons 0 is the release.
    gui::testing::press(editor.window(), start, kLButton,
                        {{CPoint(kBarLeft + 200, 15), kLButton, 10},
                         {CPoint(kBarLeft + 200, 15), kLButton, 10},
                         {CPoint(kBarLeft + 195, 15), kLButton, 10},
                         {CPoint(kBarLeft + 195, 15), kLButton, 10},
                         {CPoint(kBarLeft + 195, 15), 0, 10}});
    EXPECT_NEAR(bar->getValue(), 1.0f - 5.0f / 96, 1e-5f);
}

TEST(HorizontalBar, TheFillCoversTheColumnsOfItsValue)
{
    struct Case
    {
        bool centred;
        float value;
        int first, last; // columns of the fill, -1 for none
    };
    // A plain bar fills int(96 x value) columns from column 2: 0.5 gives 48 of them, 2 to 49. A
    // centred bar fills from the middle, between columns 49 and 50, towards the value: 0.75 gives
    // 24 columns to the right and 0.25 gives 24 to the left. The value 2.0 must fill no more than
    // 1.0.
    const Case cases[] = {
        {false, 0.0f, -1, -1}, {false, 1.0f, 2, 97},  {false, 0.5f, 2, 49},  {false, 2.0f, 2, 97},
        {true, 0.5f, -1, -1},  {true, 0.75f, 50, 73}, {true, 0.25f, 26, 49}, {true, 0.0f, 2, 49},
        {true, 1.0f, 50, 97},
    };
    for (const Case& c : cases)
    {
        CHorizontalBar bar(CRect(0, 0, 100, 19), nullptr, kVolumeParam, nullptr, c.centred);
        bar.setValue(c.value);
        const gui::PixelBuffer p =
            renderKept(bar, std::string(c.centred ? "bar-centred-" : "bar-") + std::to_string(c.value));
        for (int y = 0; y < 19; ++y)
        {
            const auto cols = filledColumns(p, y);
            // The fill is 9 rows high; the rows above and below it must hold no pixel of the line
            // colour.
            if (y >= 5 && y <= 13)
                EXPECT_EQ(cols, std::make_pair(c.first, c.last)) << c.value << " row " << y;
            else
                EXPECT_EQ(cols.first, -1) << c.value << " row " << y;
        }
    }
}

TEST(HorizontalBar, DrawnOnTheSkinBarPicturesItFillsInsideTheirOutline)
{
    for (const long id : {10007L, 10008L})
    {
        CBitmap* image = new CBitmap(id);
        ASSERT_TRUE(image->isLoaded()) << id;
        EXPECT_EQ(image->getWidth(), 100);
        EXPECT_EQ(image->getHeight(), 19);
        CHorizontalBar bar(CRect(0, 0, 100, 19), nullptr, 3, image, id == 10007);
        // The test gives up its own reference here; the bar keeps the picture alive for the
        // drawing below.
        image->forget();
        bar.setValue(0.8f);
        const gui::PixelBuffer p = renderKept(bar, "skin-bar-" + std::to_string(id));
        // 0.8 x 96 is 76.8, cut to 76, so the fill ends before column 78. The centred bar fills 50
        // to 77, 28 columns or 252 pixels, and the plain one 2 to 77, 76 columns or 684 pixels.
        const int w = static_cast<int>(0.8f * 96);
        const int from = id == 10007 ? 50 : 2;
        EXPECT_EQ(countColour(p, CRect(from, 5, w + 2, 14), kLineColor), (w + 2 - from) * 9) << id;
    }
}

TEST(VerticalBar, ItFillsRowsFromTheBottomAndFollowsTheMouse)
{
    CVerticalBar bar(CRect(0, 0, 20, 100), nullptr, 270);
    bar.setValue(1);
    gui::PixelBuffer p = renderKept(bar, "vertical-bar-full");
    // 96 rows, from B - 98 to B - 3, columns L + 2 to R - 3.
    EXPECT_EQ(countColour(p, CRect(2, 2, 18, 98), kLineColor), 16 * 96);
    // The row just above the full bar stays free of the fill.
    EXPECT_EQ(countColour(p, CRect(2, 1, 18, 2), kLineColor), 0);
    bar.setValue(0.5f);
    p = renderKept(bar, "vertical-bar-half");
    // The counted area is one row larger at the top and bottom than the full fill, so a stray row
    // there would spoil the count of 48.
    EXPECT_EQ(countColour(p, CRect(2, 1, 18, 99), kLineColor), 16 * 48);

    TestEditor editor;
    auto* slider = editor.add(new CVerticalBar(CRect(10, 10, 30, 110), &editor, 270));
    // A press 50 rows above the bottom: (B - y + 2) / (height - 3) = 52 / 97; then 20 rows up.
    gui::testing::drag(editor.window(), CPoint(20, 60), CPoint(20, 40), 4);
    EXPECT_NEAR(slider->getValue(), 52.0f / 97 + 20.0f / 97, 1e-5f);
    EXPECT_NEAR(editor.instance().getParameter(270), 72.0f / 97, 1e-5f);
    // The press jumps back to 52 / 97 even with shift held; only the 10 rows down that follow are
    // ten times finer and take off 1 / 97.
    gui::testing::drag(editor.window(), CPoint(20, 60), CPoint(20, 70), 5, kShift);
    EXPECT_NEAR(slider->getValue(), 52.0f / 97 - 1.0f / 97, 1e-5f);
    // The record holds both drags, so two closed brackets in a row are expected to pass.
    expectAutomationInsideBrackets(270);
}

TEST(LearnControls, ControlClickRestoresTheDefaultAndReportsOnlyAChange)
{
    TestEditor editor;
    auto* bar = editor.add(new CHorizontalBar(kBarRect, &editor, kVolumeParam, nullptr));
    auto* knob = editor.add(new CLearnKnob(CRect(150, 10, 185, 45), &editor, kTempoParam, nullptr));
    auto* vertical = editor.add(new CVerticalBar(CRect(200, 10, 220, 110), &editor, 271));
    struct Item
    {
        CControl* control;
        CPoint at;
        VstInt32 index;
    };
    for (const Item& item : {Item{bar, CPoint(60, 15), kVolumeParam}, Item{knob, CPoint(160, 20), kTempoParam},
                             Item{vertical, CPoint(210, 60), 271}})
    {
        // The default comes from the instance's template under the control's tag. 0.25 differs
        // from both 0.7 and 0.9, so the check tells the three sources apart.
        editor.instance().parameters.initTemplate[item.index] = 0.25f;
        item.control->setDefaultValue(0.7f); // registered for another tag: not what is restored
        item.control->setValue(0.9f);
        editor.window().idle(); // drawn at 0.9
        // Cleared after the drawing, so that only what the click causes is counted.
        editor.reports.clear();
        hostEvents().clear();
        gui::testing::click(editor.window(), item.at, kControl | kLButton);
        EXPECT_EQ(item.control->getValue(), 0.25f);
        ASSERT_EQ(editor.reports.size(), 1u);
        EXPECT_EQ(editor.instance().getParameter(item.index), 0.25f);
        // No bracket around the default click.
        for (const auto& e : hostEvents())
            EXPECT_EQ(e.opcode, audioMasterAutomate);
        // Already at the default: nothing to report.
        gui::testing::click(editor.window(), item.at, kControl | kLButton);
        // Still the one report of the first click.
        EXPECT_EQ(editor.reports.size(), 1u);
        // Control + shift starts a drag instead: an edit bracket opens.
        hostEvents().clear();
        gui::testing::click(editor.window(), item.at, kControl | kShift | kLButton);
        ASSERT_FALSE(hostEvents().empty());
        EXPECT_EQ(hostEvents().front().opcode, audioMasterBeginEdit);
    }
}

TEST(LearnControls, ARetaggedControlRestoresTheDefaultOfItsNewParameter)
{
    TestEditor editor;
    auto* bar = editor.add(new CHorizontalBar(kBarRect, &editor, 280, nullptr));
    editor.instance().parameters.initTemplate[280] = 0.1f;
    editor.instance().parameters.initTemplate[283] = 0.6f;
    // This default belongs to the old tag and stays on the bar after setTag. The click must give
    // 0.6, the template's value for 283, and not 0.1.
    bar->setDefaultValue(0.1f);
    bar->setTag(283);
    gui::testing::click(editor.window(), CPoint(60, 15), kControl | kLButton);
    EXPECT_EQ(bar->getValue(), 0.6f);
    EXPECT_EQ(editor.instance().getParameter(283), 0.6f);

    // Without an editor that knows the plug-in, the control's own default value.
    struct Count : CControlListener
    {
        int reports = 0;
        void valueChanged(CDrawContext*, CControl*) override { ++reports; }
    } listener;
    // Declared after listener, so the frame and the bar in it are destroyed while the listener
    // still exists.
    CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* alone = new CHorizontalBar(kBarRect, &listener, 283, nullptr);
    frame.addView(alone);
    alone->setDefaultValue(0.35f);
    gui::testing::click(frame, CPoint(60, 15), kControl | kLButton);
    EXPECT_EQ(alone->getValue(), 0.35f);
    EXPECT_EQ(listener.reports, 1);
}

TEST(LearnControls, ARightClickOpensTheLearnMenuAndAMiddleClickDoesNothing)
{
    TestEditor editor;
    auto* bar = editor.add(new CHorizontalBar(kBarRect, &editor, kVolumeParam, nullptr));
    auto* knob = editor.add(new CLearnKnob(CRect(150, 10, 185, 45), &editor, kTempoParam, nullptr));
    controlstest::RecordingMenuChooser chooser; // no choices: every popup is dismissed
    gui::testing::click(editor.window(), CPoint(60, 15), kRButton);
    gui::testing::click(editor.window(), CPoint(160, 20), kRButton);
    ASSERT_EQ(chooser.seen.size(), 2u);
    // The first entry carries the name of the parameter behind the control's tag, which shows that
    // each popup belongs to the control clicked.
    EXPECT_EQ(chooser.seen[0].entries[0], "-GVolume");
    EXPECT_EQ(chooser.seen[1].entries[0], "-GTempo");
    gui::testing::click(editor.window(), CPoint(60, 15), kMButton);
    gui::testing::click(editor.window(), CPoint(160, 20), kMButton);
    EXPECT_EQ(chooser.seen.size(), 2u);
    EXPECT_TRUE(editor.reports.empty());
    // The clicks at x 60 hit column 50 of the bar, where a left press would set 48 / 96. A value
    // of 0 shows that neither the right nor the middle button moved it.
    EXPECT_EQ(bar->getValue(), 0.0f);
    EXPECT_EQ(knob->getValue(), 0.0f);
    // Each popup was taken out of the frame and released again.
    EXPECT_EQ(editor.window().getNbViews(), 2);
}

TEST(LearnKnob, ItIsBuiltAsAFilmStripKnobOf65Images)
{
    CLearnKnob knob(CRect(0, 0, 35, 35), nullptr, 7, nullptr);
    EXPECT_EQ(knob.getNumSubPixmaps(), 65);
    EXPECT_EQ(knob.getHeightOfOneImage(), 35);
    EXPECT_EQ(knob.getInsetValue(), 0);
    EXPECT_FLOAT_EQ(knob.getZoomFactor(), 1.5f);
    EXPECT_FLOAT_EQ(knob.getStartAngle(), 3.14159265f * 5 / 4);
    // The range is negative: the angle runs from 5/4 pi down to -1/4 pi, three quarters of a turn.
    EXPECT_FLOAT_EQ(knob.getRangeAngle(), -3.14159265f * 3 / 2);
    EXPECT_TRUE(knob.wantsFocus());
    EXPECT_EQ(knob.getTag(), 7);
}

TEST(LearnKnob, TheValuePicksTheFrameOfTheStrip)
{
    // Each image of the strip has its own colour, so one pixel in the middle of the knob tells
    // which image was drawn.
    CBitmap* strip = controlstest::makeNumberedStrip(35, 35, 65);
    CLearnKnob knob(CRect(0, 0, 35, 35), nullptr, 1, strip);
    strip->forget();
    const float values[] = {0.0f, 0.01f, 0.5f, 0.74f, 0.999f, 1.0f};
    for (float v : values)
    {
        knob.setValue(v);
        const gui::PixelBuffer p = renderKept(knob, "knob-numbered-" + std::to_string(v));
        // 64 steps spread over 65 images: 0.74 gives 47.36 and so image 47, 0.999 still gives 63,
        // and only 1.0 reaches the last image, 64.
        const long image = static_cast<long>(std::floor(v * 64));
        EXPECT_EQ(pixelAt(p, 17, 17), controlstest::numberedStripColour(image)) << v;
    }

    // The skin's knob strip: the knob shows exactly the strip's image of the value.
    CBitmap* skin = new CBitmap(10002);
    ASSERT_TRUE(skin->isLoaded());
    // The strip stacks its 65 images vertically, so one image has a 65th of its height.
    const long w = skin->getWidth(), h = skin->getHeight() / 65;
    CLearnKnob real(CRect(0, 0, w, h), nullptr, 1, skin);
    for (float v : {0.0f, 0.3f, 1.0f})
    {
        real.setValue(v);
        const gui::PixelBuffer p = renderKept(real, "knob-skin-" + std::to_string(static_cast<int>(v * 100)));
        const long image = static_cast<long>(v * 64);
        gui::PixelBuffer expected(static_cast<int>(w), static_cast<int>(h));
        CDrawContext context(nullptr, &expected);
        // Draws the expected image straight from the strip by moving the source down by whole
        // images: 0.3 x 64 is 19.2, so image 19 starts at row 19 x h.
        skin->draw(&context, CRect(0, 0, w, h), CPoint(0, image * h));
        EXPECT_EQ(gui::testing::countDifferentPixels(p, expected), 0) << v;
    }
    // Released only here, because the loop above still draws from the strip itself.
    skin->forget();
}

TEST(LearnKnob, ADragIsLinearFromThePressPointAndShiftChangesTheRateWithoutAJump)
{
    TestEditor editor;
    auto* knob = editor.add(new CLearnKnob(CRect(100, 100, 135, 135), &editor, kTempoParam, nullptr));
    knob->setValue(0.2f);
    // 50 pixels up and 20 left: +0.3.
    gui::testing::drag(editor.window(), CPoint(117, 117), CPoint(97, 67), 10);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5f);
    EXPECT_NEAR(editor.instance().getParameter(kTempoParam), 0.5f, 1e-5f);
    expectAutomationInsideBrackets(kTempoParam);

    // 20 pixels at the normal rate, then 10 with shift: +0.2 + 0.01, and the release keeps it.
    knob->setValue(0.2f);
    const CPoint at(117, 117), right20(137, 117), right30(147, 117);
    // Shift goes down at an unchanged position, and that event must not alter the value. If the
    // whole distance were counted again at the fine rate, the first 20 pixels would shrink from
    // 0.2 to 0.02.
    gui::testing::press(editor.window(), at, kLButton,
                        {{right20, kLButton, 10},
                         {right20, kLButton | kShift, 10},
                         {right30, kLButton | kShift, 10},
                         {right30, 0, 10}});
    EXPECT_NEAR(knob->getValue(), 0.41f, 1e-5f);

    // Starting with shift: 1/1000 per pixel; the value stops at the range's ends.
    knob->setValue(0.5f);
    gui::testing::drag(editor.window(), at, CPoint(117, 67), 5, kShift);
    EXPECT_NEAR(knob->getValue(), 0.55f, 1e-5f);
    // 517 pixels up would add 5.17, so the value is held at exactly 1.
    gui::testing::drag(editor.window(), at, CPoint(117, -400), 5);
    EXPECT_EQ(knob->getValue(), 1.0f);
}
