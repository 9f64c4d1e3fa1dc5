// The FM algorithm view: the routing read from each algorithm's name, the boxes and lines drawn for
// it, and the algorithm menu writing the chosen algorithm.

#include "GraphicalViewsTestSupport.h"

#include "controls/FmAlgorithmView.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <string>

namespace
{
using namespace controlstest::pictures;
using controlstest::TestEditor;

// "s>t" for each modulation in reading order and "*k" for each carrier, e.g. "E>F D>E *F".
std::string describe(const FmDiagram& d)
{
    std::string s;
    for (int m = 0; m < d.modulationCount; ++m)
        s += std::string(1, char('A' + d.modulations[m].source)) + ">" + char('A' + d.modulations[m].target) +
             " ";
    s += "|";
    for (int k = 0; k < FmDiagram::kOperators; ++k)
        if (d.carrier[k])
            s += char('A' + k);
    return s;
}

const CRect kViewRect(60, 27, 700, 178);
} // namespace

TEST(FmAlgorithmView, TheRoutingIsReadFromTheNameRightToLeft)
{
    const std::pair<const char*, const char*> cases[] = {
        {"#1 ABCDEF", "|ABCDEF"},
        {"#17 (ABCDE)-F", "E>F D>F C>F B>F A>F |F"},
        {"#26 A-B-C-D-E-F", "E>F D>E C>D B>C A>B |F"},
        {"#22 (AB)-C (DE)-F", "E>F D>F B>C A>C |CF"},
        {"#8 AB C-D-E-F", "E>F D>E C>D |ABF"},
        {"#19 (ABCD)-E-F", "E>F D>E C>E B>E A>E |F"},
        {"A (BCDE)-F", "E>F D>F C>F B>F |AF"},
        {"#31 A (BCDE)-F", "E>F D>F C>F B>F |AF"},
        // Texts no algorithm has: nothing is read before the start.
        {"", "|"},
        {"-", "|"},
        {")-", "|"},
        {"-A", "|A"},
        {"AB)-C", "B>C A>C |C"},
        {"(", "|"},
        {"A-", "A>A |"}, // a dash with nothing right of it names the first target, A
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describe(parseFmDiagram(text)), expected) << text;
    EXPECT_EQ(describe(parseFmDiagram(nullptr)), "|");
}

TEST(FmAlgorithmView, ItDrawsTheBoxesTheCarrierLinesAndTheModulations)
{
    CFmAlgorithmView view(kViewRect);
    EXPECT_STREQ(view.diagram, "A (BCDE)-F");
    view.setDiagram("#26 A-B-C-D-E-F");
    gui::PixelBuffer p = renderKept(view, "fm-algorithm-26");
    EXPECT_EQ(pixelAt(p, 0, 0), kLineColor);
    EXPECT_EQ(pixelAt(p, 300, 145), kLineColor) << "the output line";
    EXPECT_EQ(pixelAt(p, 63, 5), kLineColor) << "box A's corner";
    // F's carrier line runs down from its box; A has none.
    EXPECT_EQ(pixelAt(p, 85 + 450, 140), kLineColor);
    EXPECT_EQ(pixelAt(p, 85, 140), kPanelColor);
    // A modulates B: right from A's box at y 14, then down onto B's top at x 175.
    EXPECT_EQ(pixelAt(p, 140, 14), kLineColor);
    EXPECT_EQ(pixelAt(p, 175, 20), kLineColor);

    view.setDiagram("#1 ABCDEF");
    p = renderKept(view, "fm-algorithm-1");
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(pixelAt(p, 85 + 90 * k, 140), kLineColor) << k;
    EXPECT_EQ(pixelAt(p, 140, 14), kPanelColor);

    view.setDiagram("#17 (ABCDE)-F and a long tail");
    EXPECT_EQ(std::string(view.diagram), std::string("#17 (ABCDE)-F and a long tail").substr(0, 19));
}

TEST(FmAlgorithmView, TheMenuListsAllAlgorithmsAndWritesTheChoice)
{
    TestEditor editor(760, 200);
    auto* view = editor.add(new CFmAlgorithmView(kViewRect));
    editor.window().drawAll();
    viewstest::PathChooser chooser;
    chooser.paths = {{1, 4}};
    gui::testing::click(editor.window(), CPoint(200, 100), kLButton);
    ASSERT_EQ(chooser.shown.size(), 1u);
    const viewstest::PathChooser::Menu& menu = chooser.shown[0];
    EXPECT_EQ(menu.entries,
              (std::vector<std::string>{"2+4 Operator FM", "1+5 Operator FM", "  6 Operator FM"}));
    std::vector<std::string> listed;
    for (const auto& sub : menu.submenus)
        listed.insert(listed.end(), sub.entries.begin(), sub.entries.end());
    EXPECT_EQ(listed, std::vector<std::string>(kFmAlgorithmTexts, kFmAlgorithmTexts + kFmAlgorithmCount));
    EXPECT_EQ(menu.tag, controls::kUnboundTag);
    EXPECT_TRUE(menu.style & kNoDrawStyle);

    EXPECT_EQ(viewstest::automatedValues(), (std::map<VstInt32, float>{{kFmAlgorithmParam, 20.5f / 99.99f}}));
    EXPECT_STREQ(view->diagram, "#21 (AB)-C D-E-F");

    // The right button opens the same menu; dismissing it writes nothing; the middle button opens none.
    controlstest::hostEvents().clear();
    chooser.paths = {{2, 5}, {}};
    gui::testing::click(editor.window(), CPoint(200, 100), kRButton | kShift);
    EXPECT_FLOAT_EQ(editor.instance().getParameter(kFmAlgorithmParam), 31.5f / 99.99f);
    gui::testing::click(editor.window(), CPoint(200, 100), kRButton);
    gui::testing::click(editor.window(), CPoint(200, 100), kMButton);
    EXPECT_EQ(chooser.shown.size(), 3u);
    EXPECT_EQ(viewstest::automatedIndices(), std::set<VstInt32>{kFmAlgorithmParam});
    EXPECT_STREQ(view->diagram, "#32 A B-C-D-E-F");
}
