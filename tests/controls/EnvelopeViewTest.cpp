// The envelope view: its layout from the shown slot's settings, its picture (clipped to the view
// when a level reaches above it), the drags of each segment's setting and its Copy / Paste / Clear.

#include "GraphicalViewsTestSupport.h"

#include "controls/EnvelopeView.h"
#include "params/ParameterIndices.h"

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;
using viewstest::selector;

// Drives a CEnvelopeView inside a test editor and checks its layout fields, its pixels, the
// messages the host receives and the popup's clipboard. EnvelopeRig writes parameters into the
// plug-in instance and the view takes them up when it is rendered, so each test draws before it
// reads the layout or presses the mouse. Presses use window coordinates, while the layout fields
// and the rendered pictures count from the view's own top left corner. The clipboard's valid flag
// is static and outlives a rig.
const CRect kViewRect(86, 8, 446, 136);

struct EnvelopeRig
{
    // Declared before view because members are built in declaration order and view's initialiser
    // calls editor.add.
    TestEditor editor{500, 200};
    CEnvelopeView* view = editor.add(new CEnvelopeView(kViewRect));
    // The slots of one setting are consecutive parameters, so the setting's base plus the slot
    // number gives the index.
    void set(int base, int slot, float v) { editor.instance().setParameter(base + slot, v); }
    // The selector aims at the middle of the slot's range: slot 2 gives 2.5 / 9.99, about 0.2503,
    // which scales back to 2.5 and truncates to 2.
    void showSlot(int slot) { editor.instance().setParameter(kShownEnvelopeParam, selector(slot, 9.99f)); }
    void setTimes(int slot, float v)
    {
        for (int base : {kAttackTimeBase, kHoldTimeBase, kDecayTimeBase, kReleaseTimeBase})
            set(base, slot, v);
    }
};

CColor blend(const CColor& ink, const CColor& under, float w)
{
    // The weighted sum is truncated, not rounded: at weight 0.5 the channels 200 and 101 give
    // 150.5 and so 150. The pixel checks compare exactly, so this must agree with the conversion
    // used in drawing.
    auto channel = [&](unsigned char a, unsigned char b)
    { return static_cast<unsigned char>(static_cast<int>(w * a + (1.0f - w) * b)); };
    return CColor{channel(ink.red, under.red), channel(ink.green, under.green), channel(ink.blue, under.blue),
                  255};
}
} // namespace

TEST(EnvelopeView, TheLayoutFollowsTheShownSlotsTimesAndLevels)
{
    EnvelopeRig rig;
    rig.showSlot(2);
    rig.setTimes(2, 0.0f);
    renderKept(*rig.view, "envelope-times-0");
    EXPECT_EQ(rig.view->envelopeSlot, 2);
    // At time 0 no segment vanishes: attack, decay and release keep 4 columns each and the hold
    // keeps 1. The sustain has no time and spans 72 columns, here 9 to 81.
    EXPECT_EQ(rig.view->attackEndX, 4);
    EXPECT_EQ(rig.view->holdEndX, 5);
    EXPECT_EQ(rig.view->decayEndX, 9);
    EXPECT_EQ(rig.view->sustainEndX, 81);
    EXPECT_EQ(rig.view->releaseEndX, 85);

    rig.setTimes(2, 1.0f);
    rig.set(kSustainLevelBase, 2, 1.0f);
    // A fade of 0.5 keeps the sustain line level, so sustainY and fadeY are both 2.
    rig.set(kFadeLevelBase, 2, 0.5f);
    const gui::PixelBuffer p = renderKept(*rig.view, "envelope-times-1");
    EXPECT_EQ(rig.view->releaseEndX, 360);
    EXPECT_EQ(rig.view->sustainY, 2);
    EXPECT_EQ(rig.view->fadeY, 2);
    // The hold runs at the peak, y = 2: rows 1 and 2 at half weight each.
    EXPECT_EQ(pixelAt(p, 100, 1), blend(kCurveColor, kPanelColor, 0.5f));
    EXPECT_EQ(pixelAt(p, 100, 2), blend(kCurveColor, kPanelColor, 0.5f));
    EXPECT_EQ(pixelAt(p, 100, 3), kPanelColor);
    EXPECT_EQ(pixelAt(p, 72, 60), kDividerColor) << "the attack's end";
    EXPECT_EQ(pixelAt(p, 50, 127), kLineColor) << "the bottom line";
    EXPECT_EQ(pixelAt(p, 300, 100), kPanelColor) << "below the release";

    // Another slot's settings do not move the picture of slot 2; switching the slot does.
    rig.setTimes(5, 0.0f);
    // Without this second render the layout fields would simply hold their old values and the
    // check below would prove nothing.
    renderKept(*rig.view, "envelope-slot-2-again");
    EXPECT_EQ(rig.view->releaseEndX, 360);
    rig.showSlot(5);
    renderKept(*rig.view, "envelope-slot-5");
    EXPECT_EQ(rig.view->envelopeSlot, 5);
    EXPECT_EQ(rig.view->releaseEndX, 85);
}

TEST(EnvelopeView, AFadeAboveTheViewPaintsNothingOutsideIt)
{
    EnvelopeRig rig;
    rig.showSlot(0);
    rig.setTimes(0, 1.0f);
    rig.set(kSustainLevelBase, 0, 1.0f);
    rig.set(kFadeLevelBase, 0, 1.0f);
    rig.set(kReleaseCurveBase, 0, 0.0f);
    // The whole window is drawn, since a picture of the view alone has no pixels beyond its edge
    // to inspect.
    rig.editor.window().drawAll();
    // The fade's end lies at window row 8 - 123 = -115, so an unclipped sustain line would cross
    // the rows above the view.
    EXPECT_EQ(rig.view->fadeY, -123);
    const gui::PixelBuffer& window = rig.editor.window().getBackBuffer();
    int outside = 0, curve = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
        {
            const bool inside = kViewRect.pointInside(CPoint(x, y));
            const CColor c = pixelAt(window, x, y);
            if (!inside && c != kBlackCColor)
                ++outside;
            // With all times at 1 the sustain starts at column 216 and soon leaves through the
            // top. Curve pixels in the first ten rows show that the line is cut at the edge, not
            // dropped whole.
            if (inside && y < kViewRect.top + 10 && x >= kViewRect.left + 210 && x < kViewRect.left + 287 &&
                c != kPanelColor)
                ++curve;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(curve, 0) << "the sustain line runs up to the view's top edge";
}

TEST(EnvelopeView, ADragWritesTheSettingUnderThePressThroughTheHost)
{
    struct Case
    {
        // Counted from the view's left edge.
        long x;
        bool shift;
        int base;
    };
    // All times 0.5: the attack ends at 38, the hold at 74, the decay at 112, the sustain at 184, the
    // release at 222.
    const Case cases[] = {
        {10, false, kAttackTimeBase},    {10, true, kAttackCurveBase},  {50, false, kHoldTimeBase},
        {50, true, kHoldTimeBase},       {100, false, kDecayTimeBase},  {100, true, kDecayCurveBase},
        {150, false, kSustainLevelBase}, {150, true, kFadeLevelBase},   {200, false, kReleaseTimeBase},
        {300, false, kReleaseTimeBase},  {300, true, kReleaseCurveBase}};
    // At column 50 the hold time is expected with or without shift. Column 300 lies right of the
    // release's end at 222 and still belongs to the release.
    for (const Case& c : cases)
    {
        EnvelopeRig rig;
        rig.showSlot(3);
        rig.setTimes(3, 0.5f);
        for (int base : CEnvelopeView::kEnvelopeSettingBases)
            rig.set(base, 3, 0.5f);
        // Drawing brings the segment ends up to date before the press. The assertion below stops
        // the test if the columns in the table no longer match the layout.
        rig.editor.window().drawAll();
        ASSERT_EQ(rig.view->releaseEndX, 222);
        controlstest::hostEvents().clear();
        const CPoint from(kViewRect.left + c.x, kViewRect.top + 60);
        // The drag ends 30 right and 20 down and must take the setting from 0.5 to 0.6 in every
        // case, so shift selects another setting here, not a finer rate.
        gui::testing::drag(rig.editor.window(), from, CPoint(from.h + 30, from.v + 20), 5,
                           c.shift ? long(kShift) : 0L);
        const int index = c.base + 3;
        EXPECT_NEAR(rig.editor.instance().getParameter(index), 0.6f, 1e-6f) << c.x << " " << c.shift;
        EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{index}) << c.x << " " << c.shift;
        const std::vector<std::pair<VstInt32, VstInt32>> bracket = {{audioMasterBeginEdit, index},
                                                                    {audioMasterEndEdit, index}};
        // One begin and one end for the whole drag, although the mouse moves in 5 steps.
        EXPECT_EQ(viewstest::editBrackets(), bracket);
    }
}

TEST(EnvelopeView, CopyPasteAndClearWriteTheShownSlotsFourteenSettings)
{
    EnvelopeRig rig;
    // The flag is static, so a copy made by an earlier test could otherwise let the first paste
    // write.
    CEnvelopeView::envelopeClipboardValid = false;
    controlstest::RecordingMenuChooser chooser;
    SynthPlugin& plugin = rig.editor.instance();
    const CPoint inside(kViewRect.left + 100, kViewRect.top + 50);

    // Paste before any copy writes nothing.
    rig.showSlot(3);
    rig.editor.window().drawAll();
    controlstest::hostEvents().clear();
    chooser.choices = {CEnvelopeView::kPasteEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    EXPECT_TRUE(viewstest::automatedIndices().empty());
    ASSERT_EQ(chooser.seen.size(), 1u);
    EXPECT_EQ(chooser.seen[0].entries, (std::vector<std::string>{"Copy", "Paste", "Clear"}));
    EXPECT_EQ(chooser.seen[0].tag, controls::kUnboundTag);
    EXPECT_EQ(chooser.seen[0].anchor.width(), 20);

    rig.showSlot(1);
    // The values 0.05, 0.10, 0.15 and so on are all distinct, so a paste that mixes up two
    // settings fails.
    for (int i = 0; i < CEnvelopeView::kSettingCount; ++i)
        rig.set(CEnvelopeView::kEnvelopeSettingBases[i], 1, 0.05f * static_cast<float>(i + 1));
    rig.editor.window().drawAll();
    chooser.choices = {CEnvelopeView::kCopyEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    rig.showSlot(3);
    // Marked dirty so that drawAll repaints the view with slot 3 before the paste.
    rig.view->setDirty(true);
    rig.editor.window().drawAll();
    controlstest::hostEvents().clear();
    chooser.choices = {CEnvelopeView::kPasteEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    std::set<VstInt32> expected;
    for (int i = 0; i < CEnvelopeView::kSettingCount; ++i)
    {
        const int base = CEnvelopeView::kEnvelopeSettingBases[i];
        EXPECT_FLOAT_EQ(plugin.getParameter(base + 3), 0.05f * static_cast<float>(i + 1)) << base;
        expected.insert(base + 3);
    }
    // Equal sets mean that every setting was reported and that nothing outside slot 3 was.
    EXPECT_EQ(viewstest::automatedIndices(), expected);

    controlstest::hostEvents().clear();
    chooser.choices = {CEnvelopeView::kClearEntry};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    // Clear writes the values of initTemplate, which need not be zero.
    for (int base : CEnvelopeView::kEnvelopeSettingBases)
        EXPECT_EQ(plugin.getParameter(base + 3), plugin.parameters.initTemplate[base + 3]) << base;
    EXPECT_EQ(viewstest::automatedIndices(), expected);
    // The loop above wrote 0.05 x 2 here, the attack time being second in kEnvelopeSettingBases.
    EXPECT_FLOAT_EQ(plugin.getParameter(kAttackTimeBase + 1), 0.1f) << "slot 1 keeps its settings";

    // A dismissed menu changes nothing.
    controlstest::hostEvents().clear();
    chooser.choices = {};
    gui::testing::click(rig.editor.window(), inside, kRButton);
    EXPECT_TRUE(viewstest::automatedIndices().empty());
}
