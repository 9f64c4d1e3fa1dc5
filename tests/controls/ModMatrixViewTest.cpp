// The modulation matrix view and its menus: the rows of the shown page, the highlight, the amount
// drag and reset, and the source and destination menus listing every code and writing the code the
// engine reads back.

#include "GraphicalViewsTestSupport.h"

#include "controls/ModMatrixMenus.h"
#include "controls/ModMatrixView.h"
#include "params/ModMatrixCodes.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;

const CRect kViewRect(10, 9, 650, 180);

struct MatrixRig
{
    TestEditor editor{700, 200};
    CModMatrixView* view = editor.add(new CModMatrixView(kViewRect));
    SynthPlugin& plugin = editor.instance();
    // The frame position of column x (view pixels) in row r.
    static CPoint at(long x, int row)
    {
        return CPoint(kViewRect.left + x, kViewRect.top + 20 + 15 * row + 7);
    }
};

// Every (code, text path) a menu offers: the path to each entry of the main menu and its submenus.
struct Offered
{
    std::string text;
    std::vector<long> path;
};
std::vector<Offered> offered(const viewstest::PathChooser::Menu& menu)
{
    std::vector<Offered> all;
    for (size_t i = 0; i < menu.entries.size(); ++i)
    {
        if (!menu.submenus[i].entries.empty())
        {
            for (size_t j = 0; j < menu.submenus[i].entries.size(); ++j)
                all.push_back({menu.submenus[i].entries[j], {static_cast<long>(i), static_cast<long>(j)}});
        }
        else if (!menu.greyed[i] && menu.entries[i] != "-")
            all.push_back({menu.entries[i], {static_cast<long>(i)}});
    }
    return all;
}
} // namespace

TEST(ModMatrixView, TheShownPageAndTheHighlightedRow)
{
    MatrixRig rig;
    gui::PixelBuffer p = renderKept(*rig.view, "matrix-page-1");
    EXPECT_EQ(pixelAt(p, 0, 0), kLineColor);
    EXPECT_EQ(pixelAt(p, 70, 100), kLineColor) << "the source column's left line";
    EXPECT_EQ(pixelAt(p, 300, 35), kLineColor) << "the line under the first row";
    EXPECT_EQ(pixelAt(p, 300, 17), kPanelColor) << "the gap under the headings";
    // The first slot's row is highlighted: its label is white, the others' are not.
    EXPECT_GT(countInk(p, CRect(0, 20, 70, 35), kHighlightColor, kPanelColor), 20);
    EXPECT_EQ(countInk(p, CRect(0, 36, 70, 170), kHighlightColor, kPanelColor), 0);

    // A press on the last row of page 2 highlights slot 20; a press on the bottom pixel line or in
    // the headings changes nothing.
    rig.view->page = 1;
    rig.editor.window().drawAll();
    gui::testing::click(rig.editor.window(), CPoint(kViewRect.left + 20, kViewRect.top + 20 + 149));
    EXPECT_EQ(rig.view->selectedSlot, 19);
    gui::testing::click(rig.editor.window(), CPoint(kViewRect.left + 20, kViewRect.top + 20 + 150));
    gui::testing::click(rig.editor.window(), CPoint(kViewRect.left + 20, kViewRect.top + 5));
    EXPECT_EQ(rig.view->selectedSlot, 19);
    p = renderKept(*rig.view, "matrix-page-2");
    EXPECT_GT(countInk(p, CRect(0, 155, 70, 170), kHighlightColor, kPanelColor), 20);
    EXPECT_EQ(countInk(p, CRect(0, 20, 70, 154), kHighlightColor, kPanelColor), 0);
    EXPECT_TRUE(viewstest::automatedIndices().empty());
}

TEST(ModMatrixView, TheAmountDragsAndResetsInItsOwnColumn)
{
    struct Case
    {
        CPoint move;
        long modifiers;
        float expected;
    };
    const Case cases[] = {{CPoint(10, 10), 0, 0.5f},
                          {CPoint(0, -10), 0, 0.6f},
                          {CPoint(0, -10), kShift, 0.51f},
                          {CPoint(-30, 0), 0, 0.2f},
                          {CPoint(0, 80), 0, 0.0f}};
    for (const Case& c : cases)
    {
        MatrixRig rig;
        rig.view->page = 1;
        rig.plugin.setParameter(kMatrixAmountBase + 13, 0.5f);
        rig.editor.window().drawAll();
        controlstest::hostEvents().clear();
        const CPoint from = MatrixRig::at(300, 3);
        gui::testing::drag(rig.editor.window(), from, CPoint(from.h + c.move.h, from.v + c.move.v), 5,
                           c.modifiers);
        EXPECT_NEAR(rig.plugin.getParameter(kMatrixAmountBase + 13), c.expected, 1e-5f);
        EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{kMatrixAmountBase + 13});
        EXPECT_EQ(rig.view->selectedSlot, 13);
    }
    MatrixRig rig;
    rig.plugin.setParameter(kMatrixAmountBase + 2, 0.9f);
    gui::testing::click(rig.editor.window(), MatrixRig::at(300, 2), kLButton | kControl);
    EXPECT_FLOAT_EQ(rig.plugin.getParameter(kMatrixAmountBase + 2), 0.5f);
    rig.plugin.setParameter(kMatrixAmountBase + 2, 0.9f);
    gui::testing::click(rig.editor.window(), MatrixRig::at(300, 2), kRButton);
    gui::testing::click(rig.editor.window(), MatrixRig::at(300, 2), kMButton);
    EXPECT_FLOAT_EQ(rig.plugin.getParameter(kMatrixAmountBase + 2), 0.9f) << "only the left button edits";
}

TEST(ModMatrixMenus, TheyListEveryCodeOnceAndWriteTheCodeTheEngineReads)
{
    struct Column
    {
        long x;
        int base;
        const char* const* texts;
        int count;
        const char* heading;
    };
    const Column columns[] = {
        {100, kMatrixSourceBase, kModSourceTexts, kModSourceCount, "-GMod Source %d"},
        {500, kMatrixDestinationBase, kModDestinationTexts, kModDestinationCount, "-GMod Destination %d"}};
    for (const Column& column : columns)
    {
        MatrixRig rig;
        viewstest::PathChooser chooser;
        rig.view->page = 1;
        rig.editor.window().drawAll();
        chooser.paths = {{}};
        gui::testing::click(rig.editor.window(), MatrixRig::at(column.x, 9), kLButton);
        ASSERT_EQ(chooser.shown.size(), 1u);
        char heading[64];
        std::snprintf(heading, sizeof heading, column.heading, 20);
        EXPECT_EQ(chooser.shown[0].entries[0], heading);
        EXPECT_TRUE(chooser.shown[0].greyed[0]);
        EXPECT_EQ(chooser.shown[0].anchor,
                  CRect(MatrixRig::at(column.x, 9).h - 5, MatrixRig::at(column.x, 9).v - 5,
                        MatrixRig::at(column.x, 9).h + 10, MatrixRig::at(column.x, 9).v + 10));
        const std::vector<Offered> entries = offered(chooser.shown[0]);

        // Every code but the two "xxx" places is offered exactly once.
        std::vector<int> seen(column.count, 0);
        for (const Offered& entry : entries)
        {
            const int code = column.base == kMatrixSourceBase ? modSourceCodeOfText(entry.text.c_str())
                                                              : modDestinationCodeOfText(entry.text.c_str());
            ASSERT_GE(code, 0) << entry.text;
            ++seen[code];
        }
        for (int code = 0; code < column.count; ++code)
        {
            const bool unnamed = column.base == kMatrixDestinationBase && (code == 21 || code == 32);
            EXPECT_EQ(seen[code], unnamed ? 0 : 1) << column.texts[code];
        }

        // Choosing each entry writes its code for slot 20; the engine's decoding and the host text
        // give the code and the name back.
        for (const Offered& entry : entries)
        {
            controlstest::hostEvents().clear();
            chooser.paths = {entry.path};
            gui::testing::click(rig.editor.window(), MatrixRig::at(column.x, 9), kRButton);
            const float v = rig.plugin.getParameter(column.base + 19);
            const int code = static_cast<int>(v * kModMatrixCodeFactor);
            EXPECT_STREQ(column.texts[code], entry.text.c_str());
            EXPECT_EQ(static_cast<int>(v * kModCodeFactor), code);
            EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{column.base + 19});
            char display[64] = {};
            rig.plugin.getParameterDisplay(column.base + 19, display);
            EXPECT_EQ(entry.text, display);
        }
    }
}

TEST(ModMatrixMenus, SomeChoicesAndPressesThatWriteNothing)
{
    MatrixRig rig;
    viewstest::PathChooser chooser;
    rig.editor.window().drawAll();
    // "None" of the first slot's destination; "Global Fine" third in "General"; "Sequencer Speed".
    chooser.paths = {{1}, {2, 2}, {13, 3}};
    gui::testing::click(rig.editor.window(), MatrixRig::at(500, 0), kLButton);
    EXPECT_FLOAT_EQ(rig.plugin.getParameter(kMatrixDestinationBase), 0.5f / 199.99f);
    gui::testing::click(rig.editor.window(), MatrixRig::at(500, 0), kLButton);
    EXPECT_EQ(static_cast<int>(rig.plugin.getParameter(kMatrixDestinationBase) * 199.99f), 92);
    gui::testing::click(rig.editor.window(), MatrixRig::at(500, 0), kLButton);
    EXPECT_EQ(static_cast<int>(rig.plugin.getParameter(kMatrixDestinationBase) * 199.99f), 93);

    // A middle press opens no popup; a dismissed popup writes nothing.
    controlstest::hostEvents().clear();
    const size_t opened = chooser.shown.size();
    gui::testing::click(rig.editor.window(), MatrixRig::at(100, 4), kMButton);
    EXPECT_EQ(chooser.shown.size(), opened);
    chooser.paths = {{}};
    gui::testing::click(rig.editor.window(), MatrixRig::at(100, 4), kLButton);
    EXPECT_EQ(chooser.shown.size(), opened + 1);
    EXPECT_TRUE(viewstest::automatedIndices().empty());
    EXPECT_EQ(rig.view->selectedSlot, 4);
}
