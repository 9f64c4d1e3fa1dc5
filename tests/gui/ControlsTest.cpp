// Headless renders of the kit's controls and menus against reference pictures, and the value and
// report rules of scripted clicks, drags, wheel turns and keys.
#include "GuiTestSupport.h"

#include "sdk/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace guitest;
using gui::PointerStep;

namespace
{
// The reference pictures contain these two colours, so changing either makes the renders differ
// from them.
const CColor kPanel{24, 69, 112, 255};
const CColor kLine{122, 199, 253, 255};

// A 320 by 160 frame with no parent window and no editor, running on a fake clock so that time
// moves only under the test's control. Views added to the frame belong to it; the tests don't free
// them.
struct Fixture
{
    std::unique_ptr<CFrame> frame = std::make_unique<CFrame>(CRect(0, 0, 320, 160), nullptr, nullptr);
    gui::testing::FakeClock clock;
    Recorder recorder;
    Fixture()
    {
        clock.install(*frame);
        frame->setBackgroundColor(kPanel);
    }
};

// Builds a main menu (tag 7) with two submenus (tags 8 and 9) and hands the caller its one
// reference, to be passed to a frame or given up with forget. Raw entry indexes, which the tests
// rely on, are 0 the title, 1 Analogue, 2 Spectral, 3 a separator and 4 Noise.
COptionMenu* makeWaveMenu(CRect rect, CControlListener* listener)
{
    auto* menu = new COptionMenu(rect, listener, 7, nullptr, nullptr, kPopupStyle);
    menu->setFontColor(kLine);
    menu->setBackColor(kPanel);
    menu->setFrameColor(kLine);
    menu->setFont(kNormalFontSmall);
    auto* analogue = new COptionMenu(CRect(0, 0, 10, 10), listener, 8);
    // The separator takes an index of its own, so Triangle is entry 4, not 3.
    for (const char* name : {"Sine", "Saw", "Square", "-", "Triangle"})
        analogue->addEntry(name);
    auto* spectral = new COptionMenu(CRect(0, 0, 10, 10), listener, 9);
    // The "-B" prefix starts a new column at Choir, entry 2, and is not part of the shown text.
    for (const char* name : {"Organ", "Bell", "-BChoir", "Glass"})
        spectral->addEntry(name);
    // The "-G" prefix makes a greyed entry that can't be chosen.
    menu->addEntry("-GWaves");
    menu->addEntry(analogue, "Analogue");
    menu->addEntry(spectral, "Spectral");
    menu->addEntry("-");
    menu->addEntry("Noise");
    // The main menu holds its own references to the submenus, so the local ones are given up here;
    // without this they would leak.
    analogue->forget();
    spectral->forget();
    return menu;
}
} // namespace

TEST(GuiRender, EveryControlMatchesItsReference)
{
    Fixture f;
    // The 65 images give a knob the indexes 0 to 64, which the index checks at the end of the test
    // count on.
    CBitmap* strip = makeStrip(30, 30, 65);
    CBitmap* two = makeStrip(40, 16, 2);

    auto* display = new CParamDisplay(CRect(10, 10, 80, 26));
    display->setValue(0.42f);
    display->setFontColor(kLine);
    display->setFrameColor(kLine);
    display->setBackColor(kPanel);
    display->setFont(kNormalFontSmall);
    f.frame->addView(display);

    auto* label = new CTextLabel(CRect(90, 10, 170, 26), "Cutoff Hz");
    label->setFontColor(kWhiteCColor);
    label->setHoriAlign(kLeftText);
    label->setTransparency(true);
    f.frame->addView(label);

    auto* big = new CTextLabel(CRect(180, 6, 310, 30), "Mirn 1.5");
    big->setFont(kNormalFontBig);
    big->setTxtFace(kBoldFace);
    big->setStyle(kShadowText | k3DIn);
    f.frame->addView(big);

    auto* knob = new CKnob(CRect(10, 40, 50, 80), nullptr, 1, nullptr, nullptr);
    knob->setValue(0.75f);
    f.frame->addView(knob);

    auto* anim = new CAnimKnob(CRect(60, 45, 90, 75), nullptr, 2, strip);
    anim->setValue(0.5f);
    f.frame->addView(anim);

    auto* kick = new CKickButton(CRect(100, 50, 140, 66), nullptr, 3, two);
    f.frame->addView(kick);
    auto* onOff = new COnOffButton(CRect(150, 50, 190, 66), nullptr, 4, two);
    onOff->setValue(1);
    f.frame->addView(onOff);

    auto* menu = makeWaveMenu(CRect(200, 50, 280, 66), nullptr);
    // Both levels get a current entry: Saw in the Analogue submenu and Noise in the main menu.
    menu->getSubMenu(1)->setCurrent(1);
    menu->setCurrent(4);
    f.frame->addView(menu);

    auto* container = new CViewContainer(CRect(10, 95, 310, 150), f.frame.get());
    container->useOffscreen(true);
    container->setBackgroundColor(CColor{10, 30, 60, 255});
    // Views in the container use its coordinates, so this label starts 20 pixels left of the
    // page's edge, at frame x -10, and the page has to cut it off there.
    auto* inner = new CTextLabel(CRect(-20, 10, 120, 40), "Offscreen page, clipped at its left");
    inner->setFontColor(kLine);
    inner->setTransparency(true);
    container->addView(inner);
    auto* innerKnob = new CAnimKnob(CRect(260, 5, 290, 35), nullptr, 5, strip);
    innerKnob->setValue(1.0f);
    container->addView(innerKnob);
    f.frame->addView(container);

    // The controls keep the bitmaps alive from here on; drawing below still uses them.
    strip->forget();
    two->forget();
    f.frame->drawAll();
    expectMatchesReference(f.frame->getBackBuffer(), "controls");
    // The index is the value times the last index: 0.5 * 64 = 32, and 1.0 * 64 = 64 for the knob
    // in the container.
    EXPECT_EQ(anim->getImageIndex(), 32);
    EXPECT_EQ(innerKnob->getImageIndex(), 64);
}

TEST(GuiRender, NestedMenuListsMatchTheirReferences)
{
    COptionMenuScheme scheme;
    scheme.setColors(kPanel, kPanel, kLine, kWhiteCColor, CColor{73, 134, 182, 255});
    scheme.setFont(kNormalFontSmall);
    // Set only while the menu and its submenus are made. The scheme is a local object, so the
    // global pointer has to be cleared before the test ends or later menus would reach a dead one.
    COptionMenuScheme::setGlobalScheme(&scheme);
    // No frame takes this menu, so the test gives up its reference itself, through forget because
    // views are reference counted.
    std::unique_ptr<COptionMenu, void (*)(COptionMenu*)> menu(makeWaveMenu(CRect(0, 0, 80, 16), nullptr),
                                                              [](COptionMenu* m) { m->forget(); });
    COptionMenuScheme::setGlobalScheme(nullptr);
    expectMatchesReference(gui::testing::renderMenuList(*menu, 1), "menu-main");
    expectMatchesReference(gui::testing::renderMenuList(*menu->getSubMenu(2), 1), "menu-spectral-columns");
    // The column break puts "Choir" at the top of a second column.
    const gui::MenuLayout layout = gui::layoutMenu(*menu->getSubMenu(2));
    EXPECT_EQ(layout.items[2].top, layout.items[0].top);
    // The second column may begin exactly at the right edge of the first; the 1 subtracted lets
    // equal coordinates pass.
    EXPECT_GT(layout.items[2].left, layout.items[1].right - 1);
}

TEST(GuiControls, KickButtonReportsOneThenZero)
{
    Fixture f;
    auto* kick = new CKickButton(CRect(0, 0, 20, 10), &f.recorder, 3, nullptr);
    f.frame->addView(kick);
    // Held for three passes, then released.
    gui::testing::press(*f.frame, CPoint(5, 5), kLButton,
                        {PointerStep{CPoint(5, 5), kLButton, 10}, PointerStep{CPoint(5, 5), kLButton, 10},
                         PointerStep{CPoint(5, 5), 0, 10}});
    // Holding the button adds no reports: one comes from the press and one from the release.
    ASSERT_EQ(f.recorder.reports.size(), 2u);
    EXPECT_EQ(f.recorder.reports[0].value, 1.0f);
    EXPECT_EQ(f.recorder.reports[1].value, 0.0f);
    // The press also gave the button the keyboard focus.
    EXPECT_EQ(f.frame->getFocusView(), kick);
    // A right click does nothing; a press with shift reports 1 and 0 at once.
    f.recorder.reports.clear();
    gui::testing::click(*f.frame, CPoint(5, 5), kRButton);
    EXPECT_TRUE(f.recorder.reports.empty());
    gui::testing::click(*f.frame, CPoint(5, 5), kLButton | kShift);
    ASSERT_EQ(f.recorder.reports.size(), 2u);
    EXPECT_EQ(f.recorder.reports[0].value, 1.0f);
    EXPECT_EQ(f.recorder.reports[1].value, 0.0f);
}

TEST(GuiControls, OnOffButtonToggles)
{
    Fixture f;
    auto* button = new COnOffButton(CRect(0, 0, 20, 10), &f.recorder, 4, nullptr);
    f.frame->addView(button);
    for (float expected : {1.0f, 0.0f, 1.0f})
    {
        gui::testing::click(*f.frame, CPoint(3, 3));
        // Stops the test before back() is called on an empty list. Reports pile up over the three
        // clicks, so the last one belongs to the current click.
        ASSERT_FALSE(f.recorder.reports.empty());
        EXPECT_EQ(f.recorder.reports.back().value, expected);
    }
    const size_t before = f.recorder.reports.size();
    gui::testing::click(*f.frame, CPoint(30, 30)); // outside: no view there
    EXPECT_EQ(f.recorder.reports.size(), before);
}

// The knob mode is set through an editor that has no link to this frame, yet it governs the
// frame's knob, so it is shared state. It must be put back at the end, because the circular knob
// test sets no mode of its own.
TEST(GuiControls, LinearKnobDragFollowsPixelsAndShift)
{
    Fixture f;
    AEffGUIEditor modeHolder(nullptr);
    modeHolder.setKnobMode(kLinearMode);
    auto* knob = new CKnob(CRect(100, 50, 140, 90), &f.recorder, 1, nullptr, nullptr);
    knob->setValue(0.5f);
    f.frame->addView(knob);
    // Drags start at (120, 70). Ending at (120, 50) is 20 pixels up, 20 / 200 = 0.1, so 0.5
    // becomes 0.6; 10 pixels right gives 0.55 and 30 down gives 0.35. With shift, 30 pixels up
    // count as 30 / 300 = 0.1. Going up to -500 would add 2.85 and stops at 1.
    struct Case
    {
        CPoint to;
        long modifiers;
        float expected;
    };
    // 1/200 of the range per pixel (up and right increase); shift makes it 1.5 times finer.
    for (Case tc :
         {Case{CPoint(120, 50), 0, 0.6f}, Case{CPoint(130, 70), 0, 0.55f}, Case{CPoint(120, 100), 0, 0.35f},
          Case{CPoint(120, 40), kShift, 0.5f + 30.0f / 300.0f}, Case{CPoint(120, -500), 0, 1.0f}})
    {
        // Each case starts from the middle again, since a linear drag adds to the value it finds.
        knob->setValue(0.5f);
        knob->setDirty(false);
        gui::testing::drag(*f.frame, CPoint(120, 70), tc.to, 5, tc.modifiers);
        EXPECT_NEAR(knob->getValue(), tc.expected, 1e-4) << tc.to.h << "," << tc.to.v;
    }
    // Control + left click puts it back to its default value and reports it.
    knob->setDefaultValue(0.25f);
    // Drops the reports of the drags so that the reset alone is counted.
    f.recorder.reports.clear();
    gui::testing::click(*f.frame, CPoint(120, 70), kLButton | kControl);
    EXPECT_EQ(knob->getValue(), 0.25f);
    ASSERT_EQ(f.recorder.reports.size(), 1u);
    modeHolder.setKnobMode(kCircularMode);
}

// A step is 0.1 of the range, or 0.01 with shift, so the value goes 0.5, 0.6, 0.59 and, with the
// down key, 0.49.
TEST(GuiControls, WheelAndKeysStepAKnobByItsWheelIncrement)
{
    Fixture f;
    auto* knob = new CAnimKnob(CRect(0, 0, 30, 30), &f.recorder, 2, nullptr);
    knob->setValue(0.5f);
    f.frame->addView(knob);
    gui::testing::wheel(*f.frame, CPoint(10, 10), 1.0f);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    gui::testing::wheel(*f.frame, CPoint(10, 10), -1.0f, kShift);
    EXPECT_NEAR(knob->getValue(), 0.59f, 1e-6);
    // Keys go to the focus view, while the wheel goes to the view under the pointer, so only the
    // keys need this.
    f.frame->setFocusView(knob);
    EXPECT_EQ(gui::testing::key(*f.frame, VKEY_DOWN), 1);
    EXPECT_NEAR(knob->getValue(), 0.49f, 1e-6);
    // -1 tells the caller that the key was not used; the down key above returned 1.
    EXPECT_EQ(gui::testing::key(*f.frame, VKEY_RETURN), -1);
    // Twenty steps from 0.49 would reach 2.49, so the top of the range is hit well before the last
    // one.
    for (int i = 0; i < 20; ++i)
        gui::testing::wheel(*f.frame, CPoint(10, 10), 1.0f);
    EXPECT_EQ(knob->getValue(), 1.0f); // bounced into the range
}

TEST(GuiControls, DirtyRuleAndDoubleClick)
{
    Fixture f;
    auto* control = new CControl(CRect(0, 0, 10, 10), nullptr, 0);
    f.frame->addView(control);
    control->setDirty(false);
    EXPECT_FALSE(control->isDirty());
    control->setValue(0.3f);
    EXPECT_TRUE(control->isDirty()); // value differs from the one drawn
    // Takes 0.3 as the value now drawn, so setting 0.3 again leaves the control clean.
    control->setDirty(false);
    control->setValue(0.3f);
    EXPECT_FALSE(control->isDirty());
    // isDoubleClick changes state: a call counts as a press at the clock's current time. This
    // first one has no press before it to pair with.
    EXPECT_FALSE(control->isDoubleClick());
    // One millisecond inside the limit still makes a pair.
    f.clock.nowMs += CControl::kDoubleClickMs - 1;
    EXPECT_TRUE(control->isDoubleClick());
    EXPECT_FALSE(control->isDoubleClick()); // a third press starts anew
    // The limit itself is already too late, measured from the press that started anew above.
    f.clock.nowMs += CControl::kDoubleClickMs;
    EXPECT_FALSE(control->isDoubleClick());
}

// Raw indexes count every entry: 0 the title, 1 "Set to default", 2 the separator, 3 "Unlatch
// all", 4 "1.00". Passing false to getCurrent or setCurrent counts without separators, so raw 3
// becomes 2 and raw 4 becomes 3; the greyed title still counts.
TEST(GuiMenus, EntriesCurrentAndSeparators)
{
    COptionMenu menu(CRect(0, 0, 50, 16), nullptr, 9999);
    for (const char* text : {"-GTitle", "Set to default", "-", "Unlatch all", "-B1.00"})
        EXPECT_TRUE(menu.addEntry(text));
    EXPECT_EQ(menu.getNbEntries(), 5);
    // Adding entries makes none of them current.
    EXPECT_EQ(menu.getCurrent(), -1);
    char text[256];
    EXPECT_TRUE(menu.setCurrent(3));
    EXPECT_EQ(menu.getCurrent(text), 3);
    EXPECT_STREQ(text, "Unlatch all");
    EXPECT_EQ(menu.getCurrent(nullptr, false), 2);
    EXPECT_TRUE(menu.setCurrent(3, false)); // the fourth non-separator entry: raw 4
    EXPECT_EQ(menu.getCurrent(text), 4);
    EXPECT_STREQ(text, "1.00"); // prefix not shown
    // Out of range changes nothing.
    for (long bad : {-1L, 5L, 100L})
    {
        // The cases are one below the first index, one past the last of the five entries, and far
        // outside.
        EXPECT_FALSE(menu.setCurrent(bad));
        EXPECT_EQ(menu.getCurrent(), 4);
    }
    // A value is taken as a raw index: 14 is out of range and ignored, and 1.99 is cut to 1, not
    // rounded to 2.
    menu.setValue(14.0f);
    EXPECT_EQ(menu.getCurrent(), 4);
    menu.setValue(1.99f);
    EXPECT_EQ(menu.getCurrent(), 1);
    EXPECT_TRUE(menu.isGreyed(0));
    EXPECT_TRUE(menu.isSeparator(2));
    EXPECT_TRUE(menu.isColumnBreak(4));
    EXPECT_TRUE(menu.removeAllEntry());
    EXPECT_EQ(menu.getNbEntries(), 0);
    // Clearing the menu also drops the current index, which would otherwise point at an entry that
    // is gone.
    EXPECT_EQ(menu.getCurrent(), -1);
}

TEST(GuiMenus, PopupChoiceInASubmenuIsReportedWithThatSubmenu)
{
    Fixture f;
    auto* menu = makeWaveMenu(CRect(10, 20, 90, 36), &f.recorder);
    f.frame->addView(menu);
    gui::testing::ScriptedMenuChooser chooser;
    // A path lists the entry picked at each level. subIndex is the main menu's raw entry that
    // holds the expected submenu, or -2 when the choice lies in the main menu itself.
    struct Case
    {
        std::vector<long> path;
        long subIndex; // -1: cancelled
        long expectedIndex;
    };
    // The choices are Triangle in Analogue, Choir in Spectral and Noise in the main menu. The last
    // three cases choose nothing: the greyed title, the separator inside Analogue, and an empty
    // path.
    for (const Case& tc : {Case{{1, 4}, 1, 4}, Case{{2, 2}, 2, 2}, Case{{4}, -2, 4}, Case{{0}, -1, -1},
                           Case{{1, 3}, -1, -1}, Case{{}, -1, -1}})
    {
        f.recorder.reports.clear();
        chooser.paths = {tc.path};
        gui::testing::click(*f.frame, CPoint(20, 25));
        // A value no menu returns, which shows that getLastItemMenu writes -1 itself when nothing
        // was chosen.
        long index = -7;
        COptionMenu* last = menu->getLastItemMenu(index);
        if (tc.subIndex == -1)
        {
            // A cancelled popup must also forget the choice of the case before it.
            EXPECT_EQ(last, nullptr);
            EXPECT_EQ(index, -1);
            EXPECT_TRUE(f.recorder.reports.empty());
            continue;
        }
        COptionMenu* expectedMenu = tc.subIndex >= 0 ? menu->getSubMenu(tc.subIndex) : menu;
        EXPECT_EQ(last, expectedMenu);
        EXPECT_EQ(index, tc.expectedIndex);
        // The chosen index becomes the current entry of the menu that holds it, not of the main
        // menu.
        EXPECT_EQ(expectedMenu->getCurrent(), tc.expectedIndex);
        ASSERT_EQ(f.recorder.reports.size(), 1u);
        EXPECT_EQ(f.recorder.reports[0].control, expectedMenu);
    }
    ASSERT_FALSE(chooser.anchors.empty());
    // The list opens at the control's own rectangle.
    EXPECT_EQ(chooser.anchors[0], CRect(10, 20, 90, 36));
}

// Passing false to removeView detaches a view but leaves its reference in place, so it can be
// added again. The test takes out first the button and then the whole page, and puts both back so
// that the frame owns them at the end.
TEST(GuiViews, ContainersDoNotOwnWhatIsTakenOutWithoutForget)
{
    Fixture f;
    auto* page = new CViewContainer(CRect(50, 50, 150, 100), f.frame.get());
    auto* button = new COnOffButton(CRect(10, 10, 30, 20), &f.recorder, 5, nullptr);
    page->addView(button);
    f.frame->addView(page);
    EXPECT_EQ(button->getFrame(), f.frame.get());
    // Page coordinates: the press at frame (65, 65) lands in the button at page (15, 15).
    gui::testing::click(*f.frame, CPoint(65, 65));
    ASSERT_EQ(f.recorder.reports.size(), 1u);
    // Given the focus so that taking the button out can be seen to clear it.
    f.frame->setFocusView(button);
    page->removeView(button, false);
    EXPECT_EQ(button->getFrame(), nullptr);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    // The reference held before the removal is still there, so the button pointer stays valid.
    EXPECT_EQ(button->getNbReference(), 1);
    page->addView(button);
    f.frame->removeView(page, false);
    // Taking out the page detaches the views inside it as well.
    EXPECT_EQ(button->getFrame(), nullptr);
    f.frame->addView(page);
    EXPECT_EQ(button->getFrame(), f.frame.get());
    // Frame (70, 62) is page (20, 12), inside the button.
    f.frame->setPointerState(CPoint(70, 62), 0);
    // The current view is kept per level: the frame knows its direct child, and the page knows the
    // button in it.
    EXPECT_EQ(f.frame->getCurrentView(), page);
    EXPECT_EQ(page->getCurrentView(), button);
    // The dump indents two spaces per level and gives rectangles in the parent's coordinates. The
    // button's value 1 comes from the click at the start of the test.
    const std::string dump = gui::testing::dumpViewTree(*f.frame);
    EXPECT_NE(dump.find("  CViewContainer (50, 50, 150, 100)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("    COnOffButton (10, 10, 30, 20) tag 5 value 1"), std::string::npos) << dump;
}

TEST(GuiViews, IdleRedrawsOnlyTheDirtyArea)
{
    Fixture f;
    auto* a = new CTextLabel(CRect(0, 0, 40, 20), "A");
    auto* b = new CTextLabel(CRect(100, 0, 140, 20), "B");
    f.frame->addView(a);
    f.frame->addView(b);
    // Draws the new views once, so that both are clean and the copy below shows their old colours.
    f.frame->idle();
    const gui::PixelBuffer before = f.frame->getBackBuffer();
    // Setting a colour does not mark a label dirty, which lets the test change both and redraw
    // one.
    a->setBackColor(kRedCColor);
    b->setBackColor(kRedCColor);
    a->setDirty(true);
    f.frame->idle(); // only a is dirty: b keeps its old colour until it is redrawn
    // Pixel (2, 2) lies in label A and pixel (102, 2) in label B.
    EXPECT_EQ(f.frame->getBackBuffer().row(2)[2], 0xFF0000u);
    EXPECT_EQ(f.frame->getBackBuffer().row(2)[102], before.row(2)[102]);
}

namespace
{
// A plug-in object that records the host calls its editor makes.
struct RecordingEffect : AudioEffectX
{
    // Static because the host callback is a plain function with no object to write to. The lists
    // therefore outlive each test and have to be cleared before the calls of interest.
    static inline std::vector<VstInt32> opcodes;
    // Grows together with opcodes: entry i of both lists describes the same call.
    static inline std::vector<VstInt32> indices;
    static VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
    {
        opcodes.push_back(opcode);
        indices.push_back(index);
        // 2400 is the VST 2.4 version number; other requests get 1.
        return opcode == audioMasterVersion ? 2400 : 1;
    }
    RecordingEffect() : AudioEffectX(host, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// Owns its frame from open to close. Deleting the frame also frees the views added to it, so
// pointers to controls are dead after close.
struct FrameEditor : AEffGUIEditor
{
    explicit FrameEditor(AudioEffect* fx) : AEffGUIEditor(fx) {}
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 200, 100), parent, this);
        return true;
    }
    void close() override
    {
        // The frame goes, and its pointer is cleared, before the base class closes.
        delete frame;
        frame = nullptr;
        AEffGUIEditor::close();
    }
    int idleCalls = 0;
    void idle() override
    {
        ++idleCalls;
        AEffGUIEditor::idle();
    }
};

// A FrameEditor of a RecordingEffect, opened headless on a fake clock; the test closes it.
struct OpenEditor
{
    // Declared ahead of the editor, whose initialiser takes its address.
    RecordingEffect fx;
    FrameEditor editor{&fx};
    gui::testing::FakeClock clock;
    OpenEditor()
    {
        // Opening creates the frame, so the clock can be installed only after it.
        editor.open(nullptr);
        clock.install(*editor.getFrame());
    }
    CFrame& frame() { return *editor.getFrame(); }
};
} // namespace

TEST(GuiEditor, DragsBracketTheEditAndKeepTheIdleGoing)
{
    OpenEditor open;
    FrameEditor& editor = open.editor;
    Recorder recorder;
    auto* knob = new CAnimKnob(CRect(10, 10, 40, 40), &recorder, 42, nullptr);
    editor.getFrame()->addView(knob);
    // Constructing the effect and opening the editor may have made host calls already; from here
    // the first entry belongs to the drag.
    RecordingEffect::opcodes.clear();
    RecordingEffect::indices.clear();
    gui::testing::drag(*editor.getFrame(), CPoint(20, 20), CPoint(30, 10), 3);
    // beginEdit (42) first, endEdit (42) last, the host's idle call in between at every loop pass.
    ASSERT_GE(RecordingEffect::opcodes.size(), 3u);
    EXPECT_EQ(RecordingEffect::opcodes.front(), audioMasterBeginEdit);
    // The index passed to the host is the control's tag.
    EXPECT_EQ(RecordingEffect::indices.front(), 42);
    EXPECT_EQ(RecordingEffect::opcodes.back(), audioMasterEndEdit);
    EXPECT_EQ(RecordingEffect::indices.back(), 42);
    EXPECT_NE(std::find(RecordingEffect::opcodes.begin(), RecordingEffect::opcodes.end(), audioMasterIdle),
              RecordingEffect::opcodes.end());
    EXPECT_GE(editor.idleCalls, 3); // the editor's own idle work ran inside the drag
    EXPECT_FALSE(recorder.reports.empty());
    ERect* rect = nullptr;
    EXPECT_TRUE(editor.getRect(&rect));
    EXPECT_NE(rect, nullptr);
    editor.close();
}

namespace
{
// Hears the controls' reports in the same list as the host calls, as kReported.
struct InterleavedRecorder : CControlListener
{
    // Host opcodes start at 0, so -1 can't be mistaken for one.
    static constexpr VstInt32 kReported = -1;
    void valueChanged(CDrawContext*, CControl*) override
    {
        // Both lists get an entry, otherwise the indexes of later host calls would no longer line
        // up with their opcodes.
        RecordingEffect::opcodes.push_back(kReported);
        RecordingEffect::indices.push_back(-1);
    }
};

// The edit-bracket calls and the reports since the last call, in order, with the bracket's index.
std::vector<std::pair<VstInt32, VstInt32>> takeEditCalls()
{
    std::vector<std::pair<VstInt32, VstInt32>> calls;
    // Only idle calls are left out, as their number depends on how often the loop runs. Any other
    // host call stays in and makes the comparison fail.
    for (size_t i = 0; i < RecordingEffect::opcodes.size(); ++i)
        if (RecordingEffect::opcodes[i] != audioMasterIdle)
            calls.emplace_back(RecordingEffect::opcodes[i], RecordingEffect::indices[i]);
    RecordingEffect::opcodes.clear();
    RecordingEffect::indices.clear();
    return calls;
}
} // namespace

TEST(GuiEditor, OneStepEditsReportInsideTheEditBracketOnlyWhenTheValueMoves)
{
    OpenEditor open;
    CFrame& frame = open.frame();
    InterleavedRecorder recorder;
    auto* knob = new CAnimKnob(CRect(10, 10, 40, 40), &recorder, 42, nullptr);
    // A step of 0.1 would give 1.05 and stops at 1.0. That still moves the value, so the first
    // wheel turn reports and the second doesn't.
    knob->setValue(0.95f);
    auto* button = new COnOffButton(CRect(50, 10, 70, 30), &recorder, 43, nullptr);
    auto* silent = new COnOffButton(CRect(80, 10, 100, 30), nullptr, 44, nullptr);
    frame.addView(knob);
    frame.addView(button);
    frame.addView(silent);
    frame.idle();
    // Throws away what opening and the first draw recorded.
    takeEditCalls();
    // The order matters: the report has to fall between the begin and the end of the edit.
    const std::vector<std::pair<VstInt32, VstInt32>> bracket42 = {
        {audioMasterBeginEdit, 42}, {InterleavedRecorder::kReported, -1}, {audioMasterEndEdit, 42}};

    gui::testing::wheel(frame, CPoint(20, 20), 1.0f);
    EXPECT_EQ(takeEditCalls(), bracket42);
    // At the top of the range a further step leaves the value where it is: no report, no bracket.
    gui::testing::wheel(frame, CPoint(20, 20), 1.0f);
    EXPECT_TRUE(takeEditCalls().empty());
    frame.setFocusView(knob);
    // Steps down from 1.0, so the value moves again.
    gui::testing::key(frame, VKEY_DOWN);
    EXPECT_EQ(takeEditCalls(), bracket42);

    gui::testing::click(frame, CPoint(60, 20));
    const std::vector<std::pair<VstInt32, VstInt32>> bracket43 = {
        {audioMasterBeginEdit, 43}, {InterleavedRecorder::kReported, -1}, {audioMasterEndEdit, 43}};
    EXPECT_EQ(takeEditCalls(), bracket43);
    // Without a listener a click toggles the value and leaves the host alone.
    gui::testing::click(frame, CPoint(90, 20));
    EXPECT_EQ(silent->getValue(), 1.0f);
    EXPECT_TRUE(takeEditCalls().empty());
    // Closing frees the controls while the recorder they point to still exists; as a later local
    // it is destroyed before the editor.
    open.editor.close();
}

TEST(GuiControls, CircularKnobFollowsTheAngle)
{
    Fixture f;
    auto* knob = new CKnob(CRect(0, 0, 40, 40), &f.recorder, 1, nullptr, nullptr);
    f.frame->addView(knob);
    // Angles are taken from the knob's centre at (20, 20). The top is 135 degrees clockwise from
    // the start, 135 / 270 = 0.5; the left is 45 / 270 = 1/6 and the right 225 / 270 = 5/6. The
    // point (21, 39) lies in the 90 degree gap at the bottom, just right of the middle, and takes
    // the upper end, 1.
    struct Case
    {
        CPoint to;
        float expected;
    };
    // Start at 5 pi / 4 (lower left), 270 degrees clockwise to the lower right.
    for (Case tc : {Case{CPoint(20, 0), 0.5f}, Case{CPoint(0, 20), 1.0f / 6}, Case{CPoint(40, 20), 5.0f / 6},
                    Case{CPoint(21, 39), 1.0f}})
    {
        // The knob is not reset between cases, unlike in the linear test, because the angle gives
        // the value itself and not a change to it.
        gui::testing::drag(*f.frame, CPoint(20, 20), tc.to, 1);
        // The tolerance of 0.02 is about 5 degrees of the 270.
        EXPECT_NEAR(knob->getValue(), tc.expected, 0.02) << tc.to.h << "," << tc.to.v;
    }
}
