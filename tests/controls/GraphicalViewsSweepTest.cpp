// Every graphical view drawn, clicked and read out over extreme and random parameter values: 0, 0.5,
// 1 and random values for every parameter the views read. Built with the sanitizers, this catches
// any read outside a table, a lane or a wave slot, and any overflowing conversion.

#include "GraphicalViewsTestSupport.h"

#include "controls/EnvelopeView.h"
#include "controls/FmAlgorithmView.h"
#include "controls/ModMatrixView.h"
#include "controls/MultiEnvelopeEditor.h"
#include "controls/ShaperCurveView.h"
#include "controls/StepModEditor.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <random>

namespace
{
// Runs six views through seven rounds of parameter values, and in each round draws them, presses
// the mouse in them, reads their texts and draws them again. Nothing is compared: the test passes
// when it reaches its end, so a fault shows only as a crash or a sanitizer report. The command
// parameters that isCommand recognises are left out of the writes.
bool isCommand(int index)
{
    for (int c : kCommandIndices)
        if (c == index)
            return true;
    return index == kMidiLatchCommand || index == kMidiUnlatchCommand;
}
} // namespace

TEST(GraphicalViewsSweep, ExtremeAndRandomValuesDrawAndEditCleanly)
{
    controlstest::TestEditor editor(1400, 400);
    SynthPlugin& plugin = editor.instance();
    auto* envelope = editor.add(new CEnvelopeView(CRect(0, 0, 360, 128)));
    auto* algorithm = editor.add(new CFmAlgorithmView(CRect(0, 130, 640, 281)));
    auto* multi = editor.add(new CMultiEnvelopeEditor(CRect(650, 0, 1162, 160)));
    auto* matrix = editor.add(new CModMatrixView(CRect(650, 170, 1290, 341)));
    auto* steps = editor.add(new CStepModEditor(CRect(0, 290, 548, 450)));
    auto* shaper = editor.add(new CShaperCurveView(CRect(1170, 0, 1756, 161)));
    CView* views[] = {envelope, algorithm, multi, matrix, steps, shaper};
    // While paths is empty, the chooser answers each popup with a default choice, which dismisses
    // it.
    viewstest::PathChooser chooser;

    // The fixed seed repeats the same values on each run, so a failing round can be reproduced.
    std::mt19937 random(20261226);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float fixed[] = {0.0f, 0.5f, 1.0f};
    for (int round = 0; round < 7; ++round)
    {
        // Rounds 0 to 2 set every parameter to the same fixed value; rounds 3 to 6 draw a new
        // random value for each.
        for (int i = 0; i < kNumParams; ++i)
            if (!isCommand(i))
                plugin.setParameter(i, round < 3 ? fixed[round] : unit(random));
        // Fixed rounds go through every algorithm text, random rounds through every seventh: 0, 7,
        // 14 and so on.
        for (int a = 0; a < kFmAlgorithmCount; a += round < 3 ? 1 : 7)
        {
            algorithm->setDiagram(kFmAlgorithmTexts[a]);
            gui::testing::renderView(*algorithm);
        }
        for (CView* view : views)
        {
            view->setDirty(true);
            gui::testing::renderView(*view);
        }
        editor.window().drawAll();

        // A press of each kind in each view, the menus dismissed.
        chooser.paths.clear();
        for (CView* view : views)
        {
            CRect r;
            view->getViewSize(r);
            const CPoint middle(r.left + r.width() / 2, r.top + r.height() / 2);
            // drag takes its modifiers without the left button, hence the mask: kLButton | kShift
            // becomes kShift, and kLButton alone becomes 0.
            for (long buttons :
                 {long(kLButton), kLButton | kShift, kLButton | kAlt, kLButton | kControl, long(kRButton)})
                gui::testing::drag(editor.window(), middle, CPoint(middle.h + 37, middle.v - 23), 3,
                                   buttons & ~kLButton);
            gui::testing::click(editor.window(), middle, kRButton);
            gui::testing::click(editor.window(), CPoint(r.left + 1, r.top + 1), kLButton | kShift);
        }
        char text[128];
        // x runs from 640 to 1117. The first point lies 10 columns left of the multi envelope
        // editor, which begins at 650, while the step editor is asked for 0 to 477.
        for (long x = 640; x < 1170; x += 53)
        {
            multi->getPointReadout(text, sizeof text, x, 80);
            steps->getStepReadout(text, sizeof text, x - 640, 0);
        }
        // The presses may have changed parameters, so the edited values are drawn as well.
        for (CView* view : views)
        {
            view->setDirty(true);
            gui::testing::renderView(*view);
        }
    }
    SUCCEED();
}
