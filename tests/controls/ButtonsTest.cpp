// The own buttons: the text buttons' two reports and colours, the tab's single selection, and the
// auto-repeat press of the state and repeat buttons on a clock of the test's own.

#include "ControlsTestSupport.h"

#include "controls/Buttons.h"

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;

// Records each report with the button's value and whether its text was white at that moment.
struct DrawingListener : CControlListener
{
    std::vector<float> values;
    std::vector<bool> white;
    void valueChanged(CDrawContext*, CControl* control) override
    {
        values.push_back(control->getValue());
        const gui::PixelBuffer p = gui::testing::renderView(*control);
        white.push_back(countInk(p, CRect(1, 1, p.width - 1, p.height - 1), kHighlightColor, controls::kPanelColor) > 5);
    }
};

// A press held for holdMs on a clock that moves stepMs per loop pass, then released.
void hold(CFrame& frame, const CPoint& at, long buttons, uint32_t holdMs, uint32_t stepMs)
{
    std::vector<gui::PointerStep> steps;
    for (uint32_t t = stepMs; t <= holdMs; t += stepMs)
        steps.push_back({at, buttons, stepMs});
    steps.push_back({at, 0, stepMs});
    frame.setPointerState(at, buttons);
    gui::testing::press(frame, at, buttons, steps);
}
} // namespace

TEST(Buttons, AKickButtonReportsDownThenUpAndIsWhiteOnlyBetween)
{
    TestEditor editor;
    DrawingListener listener;
    auto* button = editor.add(new CTextKickButton(CRect(10, 10, 70, 28), &listener, "Rename"));
    EXPECT_EQ(button->getTag(), controls::kUnboundTag);
    EXPECT_STREQ(button->getText(), "Rename");

    gui::testing::click(editor.window(), CPoint(20, 15));
    EXPECT_EQ(listener.values, (std::vector<float>{1, 0}));
    EXPECT_EQ(listener.white, (std::vector<bool>{true, false}));

    // With a modifier the two reports come at once; other buttons than the left do nothing.
    listener = DrawingListener{};
    gui::testing::click(editor.window(), CPoint(20, 15), kLButton | kShift);
    EXPECT_EQ(listener.values, (std::vector<float>{1, 0}));
    gui::testing::click(editor.window(), CPoint(20, 15), kRButton);
    EXPECT_EQ(listener.values.size(), 2u);

    const gui::PixelBuffer up = renderKept(*button, "kick-button-up");
    EXPECT_GT(countInk(up, CRect(1, 1, 59, 17), kLineColor, controls::kPanelColor), 5);
    EXPECT_EQ(countInk(up, CRect(1, 1, 59, 17), kHighlightColor, controls::kPanelColor), 0);
}

TEST(Buttons, ATabSelectsItselfOnceAndReportsNothingWhenSelected)
{
    TestEditor editor;
    auto* tab = editor.add(new CTextSelectButton(CRect(10, 10, 70, 28), &editor, "Osc A"));
    gui::testing::click(editor.window(), CPoint(20, 15), kRButton);
    EXPECT_EQ(tab->getValue(), 1.0f);
    ASSERT_EQ(editor.reports.size(), 1u);
    EXPECT_EQ(editor.reports[0].value, 1.0f);

    gui::testing::click(editor.window(), CPoint(20, 15));
    EXPECT_EQ(editor.reports.size(), 1u);
    const gui::PixelBuffer lit = renderKept(*tab, "tab-selected");
    EXPECT_GT(countInk(lit, CRect(1, 1, 59, 17), kHighlightColor, controls::kPanelColor), 5);

    tab->setValue(0); // the editor switches the group's other tabs off
    gui::testing::click(editor.window(), CPoint(20, 15));
    EXPECT_EQ(editor.reports.size(), 2u);
}

TEST(Buttons, HoldingARepeatButtonRepeatsFasterAndFaster)
{
    TestEditor editor;
    auto* button = editor.add(new CRepeatButton(CRect(10, 10, 36, 30), &editor, 20, nullptr));
    EXPECT_EQ(button->getTag(), controls::kUnboundTag);
    const uint32_t start = editor.clock.nowMs;
    std::vector<uint32_t> times;
    struct TimeListener : CControlListener
    {
        TestEditor* editor;
        std::vector<uint32_t>* times;
        std::vector<float> values;
        void valueChanged(CDrawContext*, CControl* c) override
        {
            times->push_back(editor->clock.nowMs);
            values.push_back(c->getValue());
        }
    } listener;
    listener.editor = &editor;
    listener.times = &times;
    button->setListener(&listener);

    hold(editor.window(), CPoint(20, 20), kLButton, 2000, 1);
    ASSERT_GE(times.size(), 8u);
    EXPECT_EQ(times.front(), start); // the press
    EXPECT_EQ(listener.values.back(), 0.0f);
    EXPECT_EQ(button->getValue(), 0.0f);
    // The first repeat comes at the first pass later than 300 ms after the press; then 150, 135,
    // 122, 109 ms apart (each interval from the time of the repeat that sets it).
    EXPECT_EQ(times[1] - start, 301u);
    const uint32_t gaps[] = {151, 136, 123, 110};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(times[static_cast<size_t>(i) + 2] - times[static_cast<size_t>(i) + 1], gaps[i]) << i;
    // From 1.7 s on every 10 ms (11 with the pass that finds the time passed).
    const size_t last = times.size() - 2; // before the release report
    EXPECT_EQ(times[last] - times[last - 1], 11u);

    // One edit bracket around the hold.
    int begins = 0, ends = 0;
    for (const auto& e : controlstest::hostEvents())
    {
        begins += e.opcode == audioMasterBeginEdit;
        ends += e.opcode == audioMasterEndEdit;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

TEST(Buttons, AShiftClickOnARepeatingButtonGivesOnlyTheUpReport)
{
    TestEditor editor;
    CBitmap* strip = controlstest::makeNumberedStrip(20, 16, 3);
    auto* button = editor.add(new CStateButton(CRect(10, 10, 30, 26), &editor, strip));
    strip->forget();
    gui::testing::click(editor.window(), CPoint(15, 15), kLButton | kShift);
    ASSERT_EQ(editor.reports.size(), 1u);
    EXPECT_EQ(editor.reports[0].value, 0.0f);
    EXPECT_TRUE(controlstest::hostEvents().empty());
    EXPECT_EQ(button->getTag(), controls::kUnboundTag);
}

TEST(Buttons, AStateButtonShowsDimmedUpOrDownImage)
{
    CBitmap* strip = controlstest::makeNumberedStrip(20, 16, 3);
    CStateButton button(CRect(0, 0, 20, 16), nullptr, strip);
    strip->forget();
    EXPECT_TRUE(button.dimmed);
    struct Case
    {
        bool dimmed;
        float value;
        long image;
    };
    const Case cases[] = {{true, 0, 0}, {true, 1, 0}, {false, 0, 1}, {false, 1, 2}};
    for (const Case& c : cases)
    {
        button.dimmed = c.dimmed;
        button.setValue(c.value);
        const gui::PixelBuffer p =
            renderKept(button, "state-button-" + std::to_string(c.dimmed) + "-" + std::to_string(c.value));
        EXPECT_EQ(countColour(p, CRect(0, 0, 20, 16), controlstest::numberedStripColour(c.image)), 20 * 16)
            << c.dimmed << " " << c.value;
    }
}
