// The text controls: what they draw (box, colours, the text's pixels, the arrow title), their text
// limits, and the text switch stepping through its texts by clicks into the bound parameter.

#include "ControlsTestSupport.h"

#include "controls/TextControls.h"
#include "params/ParameterIndices.h"

#include <string>

namespace
{
using namespace controlstest::pictures;

const char* const kEqTexts[] = {"Eq Off", "Eq On"};
const char* const kThreeTexts[] = {"FM", "Ring", "Sync<A"};

CRect inner(const gui::PixelBuffer& p, int inset = 1)
{
    return CRect(inset, inset, p.width - inset, p.height - inset);
}

// Every pixel of the outermost ring of p has colour c.
bool ringIs(const gui::PixelBuffer& p, const CColor& c)
{
    const int ring = countColour(p, CRect(0, 0, p.width, p.height), c) - countColour(p, inner(p), c);
    return ring == 2 * (p.width + p.height) - 4;
}
} // namespace

TEST(TextControls, LabelsAndDisplaysKeepTheirTextWithinTheirBuffers)
{
    const std::string longText(300, 'x');
    CStaticText label(CRect(0, 0, 80, 16), longText.c_str());
    EXPECT_EQ(std::string(label.getText()), std::string(254, 'x'));
    label.setText(longText.c_str());
    EXPECT_EQ(std::string(label.getText()).size(), 254u);
    label.setText(nullptr);
    EXPECT_STREQ(label.getText(), "");

    CTextDisplay display(CRect(0, 0, 80, 16), nullptr);
    EXPECT_STREQ(display.getText(), "");
    EXPECT_TRUE(display.isDirty());
    display.setText(longText.c_str());
    EXPECT_EQ(std::string(display.getText()), std::string(255, 'x'));

    CTextOptionMenu menu(CRect(0, 0, 80, 16), nullptr, controls::kUnboundTag);
    const std::string longTitle(200, 't');
    menu.setTitle(longTitle.c_str());
    EXPECT_EQ(std::string(menu.getTitle()), std::string(127, 't'));
    EXPECT_TRUE(menu.isDirty());

    // Defaults of the family: tags, listeners, colours and fonts.
    EXPECT_EQ(label.getTag(), 0);
    EXPECT_EQ(label.getListener(), nullptr);
    EXPECT_EQ(label.getFont(), kNormalFontSmall);
    EXPECT_EQ(label.getHoriAlign(), kLeftText);
    EXPECT_EQ(label.getFontColor(), kLineColor);
    EXPECT_EQ(display.getFont(), kNormalFont);
    EXPECT_EQ(display.getHoriAlign(), kLeftText);
    EXPECT_EQ(display.getDefaultValue(), 0.5f);
    EXPECT_EQ(display.getWheelInc(), 0.1f);
}

TEST(TextControls, ADisplayDrawsItsBoxAndItsTextInTheLineColour)
{
    CTextDisplay display(CRect(0, 0, 120, 18), nullptr);
    gui::PixelBuffer empty = renderKept(display, "display-empty");
    EXPECT_TRUE(ringIs(empty, kLineColor));
    EXPECT_EQ(countColour(empty, inner(empty), kPanelColor), (120 - 2) * (18 - 2)) << "no text yet";
    EXPECT_FALSE(display.isDirty());

    display.setText("Cutoff 1200 Hz");
    gui::PixelBuffer shown = renderKept(display, "display-text");
    EXPECT_GT(countInk(shown, inner(shown), kLineColor, kPanelColor), 10);
    // The box keeps 3 pixels free at the left before the text starts.
    EXPECT_EQ(countColour(shown, CRect(1, 1, 4, 17), kPanelColor), 3 * 16);
}

TEST(TextControls, ALabelIsAFlatBoxWithItsTextInTheLineColour)
{
    CStaticText label(CRect(0, 0, 90, 16), "Amount");
    gui::PixelBuffer p = renderKept(label, "label");
    EXPECT_TRUE(ringIs(p, kPanelColor));
    EXPECT_GT(countInk(p, inner(p), kLineColor, kPanelColor), 10);
    EXPECT_EQ(countColour(p, CRect(60, 0, 90, 16), kPanelColor), 30 * 16) << "text stays left";
}

TEST(TextControls, ASwitchShowsTheTextItsValueStandsForInItsColour)
{
    struct Case
    {
        float value;
        int highlight;
        bool white; // the text is drawn in the highlight colour
        int index;
    };
    const Case cases[] = {
        {0.0f, 1, false, 0}, {1.5f / 1.99f, 1, true, 1}, {1.0f, 1, true, 1},
        {1.7f, 1, true, 1},  {-0.4f, 1, false, 0},       {1.0f, -1, false, 1},
    };
    for (const Case& c : cases)
    {
        CTextSwitch sw(CRect(0, 0, 60, 16), nullptr, 1418, nullptr, kEqTexts, 2, c.highlight);
        sw.setValue(c.value);
        EXPECT_EQ(sw.textIndex(), c.index) << c.value;
        gui::PixelBuffer p =
            renderKept(sw, "switch-" + std::to_string(c.value) + "-highlight" + std::to_string(c.highlight));
        EXPECT_GE(sw.getValue(), 0.0f) << "clamped before drawing";
        EXPECT_LE(sw.getValue(), 1.0f);
        EXPECT_EQ(countInk(p, inner(p), kHighlightColor, kPanelColor) > 5, c.white) << c.value;
        EXPECT_EQ(countInk(p, inner(p), kLineColor, kPanelColor) > 5, !c.white) << c.value;
    }
    // Each text draws differently: the index picks the text.
    CTextSwitch a(CRect(0, 0, 60, 16), nullptr, 1418, nullptr, kEqTexts, 2, -1);
    CTextSwitch b(CRect(0, 0, 60, 16), nullptr, 1418, nullptr, kEqTexts, 2, -1);
    b.setValue(1);
    EXPECT_GT(gui::testing::countDifferentPixels(renderKept(a, "switch-eq-off"), renderKept(b, "switch-eq-on")), 0);
}

TEST(TextControls, ClicksStepASwitchThroughItsTextsIntoItsParameter)
{
    controlstest::TestEditor editor;
    auto* sw = editor.add(
        new CTextSwitch(CRect(10, 10, 70, 26), &editor, kEqualizerParam, nullptr, kEqTexts, 2, 1));
    const CPoint at(20, 15);
    const float expected[] = {1.5f / 1.99f, 0.5f / 1.99f, 1.5f / 1.99f};
    const long buttons[] = {kLButton, kLButton, kRButton};
    for (int i = 0; i < 3; ++i)
    {
        gui::testing::click(editor.window(), at, buttons[i]);
        EXPECT_FLOAT_EQ(sw->getValue(), expected[i]) << i;
        ASSERT_EQ(editor.reports.size(), static_cast<size_t>(i + 1));
        EXPECT_FLOAT_EQ(editor.instance().getParameter(kEqualizerParam), expected[i]);
    }
    // A middle click steps too; no edit bracket surrounds a switch's step.
    gui::testing::click(editor.window(), at, kMButton);
    EXPECT_FLOAT_EQ(sw->getValue(), 0.5f / 1.99f);
    for (const auto& e : controlstest::hostEvents())
        EXPECT_EQ(e.opcode, audioMasterAutomate);

    // Three texts: values (i + 0.5) / 2.99, wrapping after the last.
    auto* three = editor.add(
        new CTextSwitch(CRect(100, 10, 160, 26), &editor, controls::kUnboundTag, nullptr, kThreeTexts, 3, -1));
    const float steps[] = {1.5f / 2.99f, 2.5f / 2.99f, 0.5f / 2.99f};
    for (float v : steps)
    {
        gui::testing::click(editor.window(), CPoint(110, 15));
        EXPECT_FLOAT_EQ(three->getValue(), v);
    }
    // Another table: the same value now shows the text of the new table.
    three->setTexts(kEqTexts, 2);
    EXPECT_EQ(three->textIndex(), 0);
    EXPECT_TRUE(three->isDirty());

    // A disabled switch, or one without texts, ignores clicks.
    sw->setMouseEnabled(false);
    const size_t before = editor.reports.size();
    gui::testing::click(editor.window(), at);
    three->setTexts(nullptr, 0);
    gui::testing::click(editor.window(), CPoint(110, 15));
    EXPECT_EQ(editor.reports.size(), before);
}

TEST(TextControls, AnOptionMenuShowsItsTitleItsCurrentEntryOrOnlyItsBox)
{
    CTextOptionMenu bare(CRect(0, 0, 100, 20), nullptr, controls::kUnboundTag);
    gui::PixelBuffer p = renderKept(bare, "menu-empty");
    EXPECT_TRUE(ringIs(p, kLineColor));
    EXPECT_EQ(countColour(p, inner(p), kPanelColor), 98 * 18);

    CTextOptionMenu entries(CRect(0, 0, 100, 20), nullptr, controls::kUnboundTag);
    entries.addEntry("Saw");
    entries.addEntry("Square");
    entries.setCurrent(1);
    CTextOptionMenu titled(CRect(0, 0, 100, 20), nullptr, controls::kUnboundTag);
    titled.setTitle("Square");
    const gui::PixelBuffer current = renderKept(entries, "menu-current");
    EXPECT_EQ(gui::testing::countDifferentPixels(current, renderKept(titled, "menu-titled")), 0);
    EXPECT_GT(countInk(current, inner(current), kLineColor, kPanelColor), 10);

    // A title hides the current entry; an empty title brings it back.
    entries.setTitle("Saw");
    EXPECT_GT(gui::testing::countDifferentPixels(current, renderKept(entries, "menu-title-over-entry")), 0);
    entries.setTitle("");
    EXPECT_EQ(gui::testing::countDifferentPixels(current, renderKept(entries, "menu-current-again")), 0);

    // A value past the entries is ignored: the current entry stays.
    entries.setValue(9);
    EXPECT_EQ(entries.getCurrent(), 1);
}

TEST(TextControls, AnArrowTitleDrawsTheArrowBeforeItsTextCentredTogether)
{
    CTextOptionMenu menu(CRect(0, 0, 100, 20), nullptr, controls::kUnboundTag);
    menu.setFont(kNormalFontSmall);
    menu.setTitle(">Filter B");
    const gui::PixelBuffer p = renderKept(menu, "menu-arrow-title");

    gui::PixelBuffer scratch(4, 4);
    CDrawContext measure(nullptr, &scratch);
    measure.setFont(kNormalFontSmall);
    const long w = measure.getStringWidth("Filter B");
    const long x = (100 - (w + 8)) / 2;
    // The shaft at y = bottom - 7.5 lies on the pixel row bottom - 8 at full weight, x to x + 5.
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(pixelAt(p, static_cast<int>(x + i), 12), kLineColor) << i;
    EXPECT_EQ(pixelAt(p, static_cast<int>(x - 1), 12), kPanelColor);
    // The text ends at the right edge of (x, x + w + 8): nothing of it right of that.
    EXPECT_EQ(countColour(p, CRect(x + w + 9, 1, 99, 19), kPanelColor), (99 - (x + w + 9)) * 18);
    EXPECT_GT(countInk(p, CRect(x + 8, 1, x + w + 9, 19), kLineColor, kPanelColor), 5);
    // The plain title draws no arrow: it differs.
    CTextOptionMenu plain(CRect(0, 0, 100, 20), nullptr, controls::kUnboundTag);
    plain.setFont(kNormalFontSmall);
    plain.setTitle("Filter B");
    EXPECT_GT(gui::testing::countDifferentPixels(p, renderKept(plain, "menu-plain-title")), 0);
}
