// The shaper curve view: painting points (with the points a fast stroke skips), Copy / Paste /
// Clear, and the two previews of the wave, which never read a wave slot past the bank.

#include "GraphicalViewsTestSupport.h"

#include "controls/ShaperCurveView.h"
#include "params/ParameterIndices.h"

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;
using viewstest::selector;

const CRect kViewRect(75, 13, 661, 174);

struct ShaperRig
{
    TestEditor editor{700, 200};
    CShaperCurveView* view = editor.add(new CShaperCurveView(kViewRect));
    SynthPlugin& plugin = editor.instance();
    void show(int osc) { plugin.setParameter(kShownShaperOscParam, selector(osc, 5.99f)); }
    int point(int osc, int k) const { return kOscShaperBase + 65 * osc + k; }
    static CPoint at(long x, long y) { return CPoint(kViewRect.left + x, kViewRect.top + y); }
};
} // namespace

TEST(ShaperCurveView, PaintingSetsThePointsUnderTheStroke)
{
    ShaperRig rig;
    rig.show(2);
    rig.editor.window().drawAll();
    gui::testing::click(rig.editor.window(), ShaperRig::at(83, 0));
    EXPECT_FLOAT_EQ(rig.plugin.getParameter(rig.point(2, 10)), 1.0f);
    gui::testing::click(rig.editor.window(), ShaperRig::at(83, 159));
    EXPECT_FLOAT_EQ(rig.plugin.getParameter(rig.point(2, 10)), 0.0f);

    // A jump from point 10 to point 20 fills 11 to 19 on the line between the two values.
    rig.plugin.setParameter(rig.point(2, 10), 0.3f);
    controlstest::hostEvents().clear();
    gui::testing::press(rig.editor.window(), ShaperRig::at(80, 159), kLButton,
                        {{ShaperRig::at(80, 159), kLButton, 10},
                         {ShaperRig::at(160, 1), kLButton, 10},
                         {ShaperRig::at(160, 1), 0, 10}});
    for (int k = 10; k <= 20; ++k)
        EXPECT_NEAR(rig.plugin.getParameter(rig.point(2, k)), (k - 10) / 10.0f, 1e-6f) << k;
    std::set<VstInt32> expected;
    for (int k = 10; k <= 20; ++k)
        expected.insert(rig.point(2, k));
    EXPECT_EQ(viewstest::automatedIndices(), expected);
    EXPECT_TRUE(viewstest::editBrackets().empty());

    // Outside the box nothing starts; once started, positions outside are limited.
    controlstest::hostEvents().clear();
    gui::testing::click(rig.editor.window(), ShaperRig::at(550, 50));
    EXPECT_TRUE(viewstest::automatedIndices().empty());
    gui::testing::drag(rig.editor.window(), ShaperRig::at(505, 80), ShaperRig::at(700, -40), 2);
    EXPECT_FLOAT_EQ(rig.plugin.getParameter(rig.point(2, 64)), 1.0f);
    for (VstInt32 index : viewstest::automatedIndices())
        EXPECT_TRUE(index >= rig.point(2, 0) && index <= rig.point(2, 64)) << index;
}

TEST(ShaperCurveView, CopyPasteAndClear)
{
    CShaperCurveView::shaperClipboardValid = false;
    ShaperRig rig;
    controlstest::RecordingMenuChooser chooser;
    const CPoint inside = ShaperRig::at(100, 50);
    rig.show(0);
    for (int k = 0; k < 65; ++k)
        rig.plugin.setParameter(rig.point(0, k), static_cast<float>((k * 37) % 65) / 64.0f);
    rig.editor.window().drawAll();
    chooser.choices = {CShaperCurveView::kPasteEntry, CShaperCurveView::kCopyEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    EXPECT_TRUE(viewstest::automatedIndices().empty());
    gui::testing::click(rig.editor.window(), inside, kRButton);
    rig.show(5);
    controlstest::hostEvents().clear();
    chooser.choices = {CShaperCurveView::kPasteEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    for (int k = 0; k < 65; ++k)
        EXPECT_FLOAT_EQ(rig.plugin.getParameter(rig.point(5, k)), rig.plugin.getParameter(rig.point(0, k)))
            << k;
    EXPECT_EQ(viewstest::automatedIndices().size(), 65u);
    EXPECT_EQ(*viewstest::automatedIndices().rbegin(), 1099) << "oscillator F's last point";

    chooser.choices = {CShaperCurveView::kClearEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    for (int k = 0; k < 65; ++k)
        EXPECT_FLOAT_EQ(rig.plugin.getParameter(rig.point(5, k)), k / 64.0f) << k;
}

TEST(ShaperCurveView, ThePreviewsReadOnlyTheSlotsTheBankHas)
{
    EXPECT_EQ(shaperPreviewSlot(0.0f), 0);
    EXPECT_EQ(shaperPreviewSlot(84.5f / 199.99f), 84);
    EXPECT_EQ(shaperPreviewSlot(99.5f / 199.99f), 99);
    EXPECT_EQ(shaperPreviewSlot(100.5f / 199.99f), 99);
    EXPECT_EQ(shaperPreviewSlot(1.0f), 99);

    ShaperRig rig;
    rig.show(0);
    for (int k = 0; k < 65; ++k)
        rig.plugin.setParameter(rig.point(0, k), k / 64.0f);
    // Sine (code 0): both previews draw a curve across their box; a code past the bank (the value
    // 1, code 199) reads the empty slot 99: flat lines, as the oscillator plays silence.
    rig.plugin.setParameter(kOscWaveBase, 0.5f / 199.99f);
    const gui::PixelBuffer sine = renderKept(*rig.view, "shaper-sine");
    const CRect pd(522, 1, 585, 64), ws(522, 97, 585, 160);
    auto inked = [](const gui::PixelBuffer& p, const CRect& r)
    { return r.width() * r.height() - countColour(p, r, kPanelColor) - countColour(p, r, kLineColor); };
    EXPECT_GT(inked(sine, CRect(522, 1, 585, 20)), 0) << "the sine reaches the preview's top";
    EXPECT_GT(inked(sine, CRect(522, 45, 585, 64)), 0) << "and its bottom";
    // A quarter period in (point 16 of 63), the sine's peak lies at the bottom of both boxes.
    EXPECT_NE(controlstest::pixelAt(sine, 538, 62), kPanelColor);
    EXPECT_NE(controlstest::pixelAt(sine, 538, 96 + 62), kPanelColor);
    EXPECT_EQ(controlstest::pixelAt(sine, 538, 10), kPanelColor);
    EXPECT_EQ(controlstest::pixelAt(sine, 538, 96 + 10), kPanelColor);
    rig.plugin.setParameter(kOscWaveBase, 1.0f);
    const gui::PixelBuffer silent = renderKept(*rig.view, "shaper-code-199");
    // Flat lines through the middle rows (32 of each box), in the line colour at full weight.
    for (const CRect& box : {pd, ws})
    {
        const long middle = box.top - 1 + 32;
        EXPECT_EQ(countColour(silent, CRect(523, middle, 584, middle + 1), kLineColor), 61);
        EXPECT_EQ(countColour(silent, CRect(523, box.top, 584, middle), kPanelColor),
                  61 * (middle - box.top));
        EXPECT_EQ(countColour(silent, CRect(523, middle + 1, 584, box.bottom - 1), kPanelColor),
                  61 * (box.bottom - 2 - middle));
    }
    EXPECT_EQ(controlstest::pixelAt(silent, 0, 0), kLineColor);
}
