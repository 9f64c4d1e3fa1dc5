#pragma once
// The platform window behind a frame (internal to the kit). The X11 implementation lives in
// X11Window.cpp; no Xlib type appears here.

#include "gui/DrawContext.h"

#include <memory>

class CFrame;
class COptionMenu;

namespace gui
{
struct MenuChoice;

class WindowBackend
{
  public:
    virtual ~WindowBackend() = default;
    // Pointer position in frame coordinates and the mouse word; false when unknown.
    virtual bool queryPointer(CPoint& where, long& buttons) = 0;
    // Shows area (frame coordinates) of pixels.
    virtual void present(const PixelBuffer& pixels, const CRect& area) = 0;
    // Handles pending window events. During a modal loop (modal true) presses are not dispatched.
    virtual void pumpEvents(CFrame& frame, bool modal) = 0;
    virtual unsigned long windowId() const = 0;
    // The root window of the window's screen, and the window's top-left corner on it.
    virtual unsigned long rootWindow() const = 0;
    virtual bool screenPosition(CPoint& where) const = 0;
    // Gives the window the keyboard focus.
    virtual void focusKeyboard() = 0;
    // Shows the popup list of menu (with cascading submenus) below or at anchor (frame
    // coordinates) and returns the choice; the menu of the result is null when cancelled.
    virtual MenuChoice runMenu(COptionMenu& menu, const CRect& anchor) = 0;
};

// Makes a child window of parent (an X11 Window id) of width x height at (x, y) in the parent; null
// when no display can be opened or parent is not a window.
std::unique_ptr<WindowBackend> createX11Window(void* parent, int x, int y, int width, int height);
} // namespace gui
