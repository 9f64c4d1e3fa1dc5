// The program list through a real instance: the grid of names with the current one marked, the
// preset label, clicks that select a program through the editor, and the label strip's reports.

#include "PlayViewsTestSupport.h"

#include "controls/PresetList.h"
#include "params/ParameterIndices.h"

namespace
{
using namespace controlstest::pictures;

const CRect kPlace(11, 4, 512, 162);

// The test window's editor, taking the list's program choices as the editor does.
class PresetTestEditor : public controlstest::TestEditor, public PresetListHost
{
  public:
    PresetTestEditor() : TestEditor(560, 200) {}
    void selectProgram(int program) override
    {
        selected.push_back(program);
        instance().setProgram(program);
    }
    std::vector<int> selected;
};

struct PresetListFixture : ::testing::Test
{
    PresetListFixture() { list = editor.add(new CPresetList(kPlace, &editor)); }
    // The window point at (x, y) of the list.
    static CPoint at(long x, long y) { return CPoint(kPlace.left + x, kPlace.top + y); }
    PresetTestEditor editor;
    CPresetList* list = nullptr;
};

// The name rectangle of program index (view coordinates).
CRect nameRect(int index)
{
    const long c = index / 8, r = index % 8;
    return CRect(3 + 125 * c, 16 + 16 * r, 123 + 125 * c, 28 + 16 * r);
}
} // namespace

TEST_F(PresetListFixture, ClicksOnNamesSelectTheirProgramAndTheStripReportsLikeAKickButton)
{
    struct Case
    {
        CPoint where;
        int program; // -1: nothing selected
    };
    const Case cases[] = {
        {at(130, 30), 9}, {at(249, 45), 9}, {at(0, 14), 0},     {at(499, 141), 31},
        {at(60, 13), -1}, {at(125, 29), 8}, {at(380, 100), 29},
    };
    for (const Case& c : cases)
    {
        editor.selected.clear();
        gui::testing::click(editor.window(), c.where);
        if (c.program < 0)
            EXPECT_TRUE(editor.selected.empty());
        else
        {
            EXPECT_EQ(editor.selected, std::vector<int>{c.program}) << c.where.h << "," << c.where.v;
            EXPECT_EQ(editor.instance().getProgram(), c.program);
        }
    }
    EXPECT_TRUE(editor.reports.empty());

    // The rightmost column (x 500) names programs 32..39: the plug-in keeps its program.
    editor.instance().setProgram(3);
    editor.selected.clear();
    gui::testing::click(editor.window(), at(500, 20));
    EXPECT_EQ(editor.selected, std::vector<int>{32});
    EXPECT_EQ(editor.instance().getProgram(), 3);

    // The strip under the grid: the program stays, the listener hears 1 and then 0.
    editor.selected.clear();
    gui::testing::click(editor.window(), at(100, 150));
    EXPECT_TRUE(editor.selected.empty());
    ASSERT_EQ(editor.reports.size(), 2u);
    EXPECT_EQ(editor.reports[0].value, 1.0f);
    EXPECT_EQ(editor.reports[1].value, 0.0f);
    EXPECT_EQ(editor.instance().getProgram(), 3);
    EXPECT_EQ(controlstest::hostEvents().size(), 0u) << "no parameter is written";
}

TEST_F(PresetListFixture, TheGridMarksTheCurrentProgramItsModifiedSignAndShowsTheLabel)
{
    SynthPlugin& p = editor.instance();
    p.setProgram(9);
    const char label[] = "Pads";
    for (int i = 0; i < 49; ++i)
        p.setParameter(kPresetLabelBase + i, 0);
    for (int i = 0; i < 4; ++i)
        p.setParameter(kPresetLabelBase + i, (static_cast<unsigned char>(label[i]) + 0.5f) / 256.0f);
    p.files.programModified = 0; // as after a save
    const gui::PixelBuffer clean = renderKept(*list, "preset-list");

    EXPECT_GT(countInk(clean, CRect(0, 0, 60, 13), kHighlightColor, kPanelColor), 5) << "heading";
    EXPECT_EQ(pixelAt(clean, 0, 14), kLineColor);
    EXPECT_EQ(pixelAt(clean, 500, 157), kLineColor);
    EXPECT_EQ(pixelAt(clean, 125, 20), kLineColor);
    EXPECT_EQ(pixelAt(clean, 60, 30), kLineColor);
    EXPECT_EQ(pixelAt(clean, 60, 142), kLineColor);
    EXPECT_EQ(pixelAt(clean, 60, 143), kPanelColor);
    EXPECT_GT(countInk(clean, nameRect(9), kHighlightColor, kPanelColor), 5);
    for (int i : {0, 8, 10, 31})
    {
        EXPECT_EQ(countInk(clean, nameRect(i), kHighlightColor, kPanelColor), 0) << i;
        EXPECT_GT(countInk(clean, nameRect(i), kLineColor, kPanelColor), 5) << i;
    }
    EXPECT_GT(countInk(clean, CRect(3, 144, 60, 156), kLineColor, kPanelColor), 5) << "label";

    // Modified: " <<<" follows the name, so the white text reaches further right.
    auto rightmostInk = [](const gui::PixelBuffer& picture, const CRect& area)
    {
        long right = -1;
        for (long y = area.top; y < area.bottom; ++y)
            for (long x = area.left; x < area.right; ++x)
                if (countInk(picture, CRect(x, y, x + 1, y + 1), kHighlightColor, kPanelColor))
                    right = std::max(right, x);
        return right;
    };
    p.setParameter(100, p.getParameter(100) > 0.5f ? 0.1f : 0.9f);
    ASSERT_NE(p.files.programModified, 0);
    const gui::PixelBuffer modified = renderKept(*list, "preset-list-modified");
    EXPECT_GT(rightmostInk(modified, nameRect(9)), rightmostInk(clean, nameRect(9)) + 10);
}

TEST(PresetLabel, CodesFromThirtyTwoAreCharactersTheFirstZeroEndsAndControlCodesAreSkipped)
{
    auto plugin = testing_support::makePlugin();
    struct Case
    {
        std::vector<int> codes;
        std::string label;
    };
    const Case cases[] = {
        {{'A', 'b', 'c'}, "Abc"}, {{'A', 7, 'c', 31, 'd'}, "Acd"}, {{'A', 0, 'c'}, "A"}, {{0, 'x'}, ""},
        {{' ', '~'}, " ~"},
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < 49; ++i)
            plugin->setParameter(kPresetLabelBase + i,
                                 i < int(c.codes.size()) ? (c.codes[size_t(i)] + 0.5f) / 256.0f : 0.0f);
        char label[CPresetList::kLabelSize];
        CPresetList::presetLabel(*plugin, label);
        EXPECT_EQ(std::string(label), c.label);
    }
    // All 49 set: the label holds 49 characters.
    for (int i = 0; i < 49; ++i)
        plugin->setParameter(kPresetLabelBase + i, ('a' + 0.5f) / 256.0f);
    char label[CPresetList::kLabelSize];
    CPresetList::presetLabel(*plugin, label);
    EXPECT_EQ(std::string(label), std::string(49, 'a'));
}
