// The step modulator editor: bars filled between the first and end step, painting steps with the
// left button, Copy / Paste / Clear across modulators and instances, and the readout.

#include "GraphicalViewsTestSupport.h"

#include "controls/StepModEditor.h"
#include "params/ParameterIndices.h"

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;
using viewstest::selector;

// Checks the editor by what it paints, by the parameters and host events its mouse handling
// leaves, and by the text it returns. Each test builds a StepRig, a plug-in with one view, and
// picks the shown modulator before it draws or clicks. Pixel positions count from the view's own
// corner, while clicks and readout positions have kViewRect's corner added. The 16 columns are 34
// pixels apart, the first starting at x = 2.
const CRect kViewRect(85, 13, 633, 173);

struct StepRig
{
    TestEditor editor{700, 200};
    // Members initialise in the order written, and view and plugin both come from editor, so
    // editor has to stay first.
    CStepModEditor* view = editor.add(new CStepModEditor(kViewRect));
    SynthPlugin& plugin = editor.instance();
    void show(int s) { plugin.setParameter(kShownStepModParam, selector(s, 2.999f)); }
    int step(int s, int k) const { return kStepValueBase + 16 * s + k; }
};
} // namespace

TEST(StepModEditor, BarsFromTheFirstToTheEndStepAreFilled)
{
    StepRig rig;
    rig.show(1);
    for (int k = 0; k < 16; ++k)
        rig.plugin.setParameter(rig.step(1, k), k == 7 ? 0.0f : 0.5f);
    rig.plugin.setParameter(kStepStartBase + 1, selector(4, 15.99f));
    rig.plugin.setParameter(kStepEndBase + 1, selector(9, 15.99f));
    const gui::PixelBuffer p = renderKept(*rig.view, "stepmod-4-9");
    // h = int(0.5 x 154) = 77: bars from y 82 to 159.
    for (int k = 0; k < 16; ++k)
    {
        // The rectangle leaves out the outline: 24 columns by 159 - 83 = 76 rows. Steps 4, 5, 6, 8
        // and 9 fill it; step 7 lies in the range but is 0.
        const int inside = countColour(p, CRect(7 + 34 * k, 83, 31 + 34 * k, 159), kLineColor);
        const bool filled = k >= 4 && k <= 9 && k != 7;
        EXPECT_EQ(inside, filled ? 24 * 76 : 0) << k;
        if (k != 7)
        {
            // Steps outside 4 to 9 keep their outline; the range decides only the fill.
            EXPECT_EQ(pixelAt(p, 6 + 34 * k, 100), kLineColor) << "outline of bar " << k;
        }
    }
    EXPECT_EQ(pixelAt(p, 6 + 34 * 7, 158), kPanelColor) << "a step of 0 is a flat line";
    EXPECT_EQ(pixelAt(p, 6 + 34 * 7, 159), kLineColor);

    // End 2 lies before first 4, and no bar is filled: the range does not wrap round from step 15
    // to 0.
    rig.plugin.setParameter(kStepEndBase + 1, selector(2, 15.99f));
    const gui::PixelBuffer none = renderKept(*rig.view, "stepmod-end-before-first");
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(countColour(none, CRect(7 + 34 * k, 83, 31 + 34 * k, 159), kLineColor), 0) << k;
}

TEST(StepModEditor, PaintingWritesTheStepsUnderThePointer)
{
    StepRig rig;
    rig.show(2);
    rig.editor.window().drawAll();
    // Each case presses in the step's column and moves to (x, y), the last position written; the
    // pointer may leave the view once the drag has started.
    struct Case
    {
        long pressX;
        long x, y;
        int step;
        float value;
    };
    // Press and final position share a column, so one index is expected. 2 + 34 * 8 = 274 is the
    // first pixel of column 8; x = 600 and -40 are held to steps 15 and 0. y = 83 matches (160 -
    // 83) / 154 = 0.5, and heights past either end are held to 1 and 0.
    const Case cases[] = {{10, 10, 0, 0, 1.0f},      {10, 35, 160, 0, 0.0f},        {520, 600, 83, 15, 0.5f},
                          {520, 512, 200, 15, 0.0f}, {280, 2 + 34 * 8, 6, 8, 1.0f}, {20, -40, -9, 0, 1.0f}};
    for (const Case& c : cases)
    {
        controlstest::hostEvents().clear();
        gui::testing::drag(rig.editor.window(), CPoint(kViewRect.left + c.pressX, kViewRect.top + 80),
                           CPoint(kViewRect.left + c.x, kViewRect.top + c.y), 1);
        EXPECT_NEAR(rig.plugin.getParameter(rig.step(2, c.step)), c.value, 1e-6f) << c.x << " " << c.y;
        EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{rig.step(2, c.step)})
            << c.x << " " << c.y;
    }
    // A drag across the bars writes one step per handled position.
    controlstest::hostEvents().clear();
    // Four moves of 34 pixels: x = 20, 54, 88, 122 and 156 fall into columns 0 to 4.
    gui::testing::drag(rig.editor.window(), CPoint(kViewRect.left + 20, kViewRect.top + 20),
                       CPoint(kViewRect.left + 20 + 34 * 4, kViewRect.top + 20), 4);
    EXPECT_EQ(
        viewstest::automatedIndices(),
        (std::set<VstInt32>{rig.step(2, 0), rig.step(2, 1), rig.step(2, 2), rig.step(2, 3), rig.step(2, 4)}));
    EXPECT_TRUE(viewstest::editBrackets().empty());
}

TEST(StepModEditor, CopyPasteAndClearTheWholeModulator)
{
    // The flag is static and outlives a test, so a copy made earlier in the process must not count
    // here.
    CStepModEditor::stepModClipboardValid = false;
    controlstest::RecordingMenuChooser chooser;
    StepRig first;
    StepRig second;
    const CPoint inside(kViewRect.left + 100, kViewRect.top + 50);
    first.show(0);
    // Each entry gets its own value, 0.04, 0.08 and so on, so two swapped entries would show.
    for (int i = 0; i < CStepModEditor::kClipboardSize; ++i)
        first.plugin.setParameter(CStepModEditor::clipboardParameter(0, i),
                                  0.04f * static_cast<float>(i + 1));
    second.show(2);
    // One choice for each right click: paste into second, copy from first, then paste into second
    // again.
    chooser.choices = {CStepModEditor::kPasteEntry, CStepModEditor::kCopyEntry, CStepModEditor::kPasteEntry};
    gui::testing::click(second.editor.window(), inside, kRButton);
    EXPECT_TRUE(viewstest::automatedIndices().empty()) << "Paste before any Copy";
    gui::testing::click(first.editor.window(), inside, kRButton);
    controlstest::hostEvents().clear();
    gui::testing::click(second.editor.window(), inside, kRButton);
    std::set<VstInt32> expected;
    for (int i = 0; i < CStepModEditor::kClipboardSize; ++i)
    {
        EXPECT_FLOAT_EQ(second.plugin.getParameter(CStepModEditor::clipboardParameter(2, i)),
                        0.04f * static_cast<float>(i + 1))
            << i;
        expected.insert(CStepModEditor::clipboardParameter(2, i));
    }
    EXPECT_EQ(viewstest::automatedIndices(), expected);
    // The loop above writes and checks through clipboardParameter alone, so a wrong order in it
    // could go unseen. These lines pin entries behind the 16 steps.
    EXPECT_EQ(CStepModEditor::clipboardParameter(2, 16), kStepStartBase + 2);
    EXPECT_EQ(CStepModEditor::clipboardParameter(2, 18), kStepResetModeFirst + 2);
    EXPECT_EQ(CStepModEditor::clipboardParameter(2, 20), kStepSmoothBase + 2);

    chooser.choices = {CStepModEditor::kClearEntry};
    gui::testing::click(second.editor.window(), inside, kRButton);
    for (int i = 0; i < CStepModEditor::kClipboardSize; ++i)
    {
        const int index = CStepModEditor::clipboardParameter(2, i);
        // Clear brings back the plug-in's template values, which need not be 0.
        EXPECT_EQ(second.plugin.getParameter(index), second.plugin.parameters.initTemplate[index]) << i;
    }
}

TEST(StepModEditor, TheReadoutNamesTheStepUnderThePointer)
{
    StepRig rig;
    rig.show(1);
    rig.plugin.setParameter(rig.step(1, 3), 0.5f);
    char text[128] = "";
    // y = 0 is above the view and 9999 further down is below it: only x picks the step. Step index
    // 3 reads as 4 and modulator 1 as B; 0.5 gives 50 % and 12 * 0.5 = 6 sm.
    rig.view->getStepReadout(text, sizeof text, kViewRect.left + 2 + 34 * 3 + 10, 0);
    EXPECT_STREQ(text, "Step Seq B-4: 50.0 % 6.0 sm");
    rig.show(2);
    rig.plugin.setParameter(rig.step(2, 8), 0.25f);
    rig.view->getStepReadout(text, sizeof text, kViewRect.left + 2 + 34 * 8, 9999);
    EXPECT_STREQ(text, "Step Seq C-9: 25.0 % 3.0 sm");
}
