#pragma once
// Test hooks of the kit: draw a view tree headless and save it as PNG, compare pictures, inject
// mouse presses, drags, wheel turns and keys into a frame with a clock of the test's own, script
// popup-menu choices, and dump a view tree as text.

#include "gui/Frame.h"
#include "gui/OptionMenu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gui::testing
{
// Draws view (and, for a container, its children) into a buffer of the view's size, as the frame
// would draw it; the view's top-left corner becomes (0, 0).
PixelBuffer renderView(CView& view, const CColor& background = kBlackCColor);
bool renderViewToPng(CView& view, const char* path, const CColor& background = kBlackCColor);
// The popup list of menu as it appears, with entry highlighted (-1 none).
PixelBuffer renderMenuList(const COptionMenu& menu, long highlighted = -1);

// Number of pixels that differ between a and b (every pixel when the sizes differ).
long countDifferentPixels(const PixelBuffer& a, const PixelBuffer& b);

// A frame clock that only moves when a test moves it.
struct FakeClock
{
    uint32_t nowMs = 1000;
    void install(CFrame& frame) { frame.setTestClock(&nowMs); }
};

// A press at where with the mouse word buttons, then the pointer states of steps, one per
// modal-loop pass; the buttons are released when the steps run out.
void press(CFrame& frame, const CPoint& where, long buttons, const std::vector<PointerStep>& steps = {});
// A click: press and release at once (buttons released at the first loop pass).
void click(CFrame& frame, const CPoint& where, long buttons = kLButton);
// A left drag from `from` to `to` in count equal steps with the given modifier bits, then release.
void drag(CFrame& frame, const CPoint& from, const CPoint& to, int count, long modifiers = 0,
          uint32_t stepMs = 10);
void wheel(CFrame& frame, const CPoint& where, float distance, long modifiers = 0);
long key(CFrame& frame, unsigned char virtualKey, long character = 0, unsigned char modifiers = 0);

// Popup choice by path: entry indices (separators counted) from the opened menu down through
// submenus; an empty path, or one that names no choosable entry, cancels. Installs itself as the
// process's menu chooser for its lifetime and records each menu it was asked about.
class ScriptedMenuChooser
{
  public:
    ScriptedMenuChooser();
    ~ScriptedMenuChooser();
    std::vector<std::vector<long>> paths; // one path per popup, used in order
    std::vector<const COptionMenu*> opened;
    std::vector<CRect> anchors;

  private:
    MenuChooser previous;
};

// One line per view: indentation by depth, class name, rectangle, and for controls tag and value.
std::string dumpViewTree(const CView& view);
} // namespace gui::testing
