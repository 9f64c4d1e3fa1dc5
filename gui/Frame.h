#pragma once
// The frame: the top container, as large as the editor window. It owns the window's pixel buffer
// and, when made with a parent window, the platform window that shows it (an X11 child window of
// the host's window). Without a parent window it is headless: it draws into its buffer only, and
// its pointer, buttons and clock come from what a test injects (gui/TestHooks.h).
//
// The frame redraws at idle time: idle() repaints the area covered by dirty views and shows it.
// doIdleStuff() is what modal loops call: the editor's idle processing (frame idle, pending
// messages, the host's idle call) or, without an editor, the frame's idle.

#include "gui/View.h"

#include <cstdint>
#include <deque>
#include <memory>

class COptionMenu;

namespace gui
{
class WindowBackend;
struct MenuChoice;

// One scripted pointer state, applied at the next modal-loop pass (doIdleStuff).
struct PointerStep
{
    CPoint where;           // frame coordinates
    long buttons = 0;       // mouse word (CButton bits)
    uint32_t advanceMs = 0; // the frame's clock moves on by this much when the step is applied
};
} // namespace gui

class CFrame : public CViewContainer
{
  public:
    // systemWindow: the host's parent window (an X11 Window id cast to a pointer) or null for a
    // headless frame; the window is placed at size's top-left corner in it, and the frame's own
    // coordinates start at (0, 0). editor: the AEffGUIEditor that owns the frame, or null.
    CFrame(const CRect& size, void* systemWindow, void* editor);
    ~CFrame() override;

    // True when the frame has its window (or is headless and ready to draw).
    bool isOpen() const { return opened; }

    // Redraws the dirty area into the buffer and shows it. Not re-entered.
    void idle();
    // The idle processing modal loops call (see above).
    void doIdleStuff();
    // Milliseconds of the frame's clock (the system's monotonic clock unless a test set another).
    uint32_t getTicks() const;

    // The pointer in frame coordinates and the mouse word now.
    bool getCurrentLocation(CPoint& where) const;
    long getMouseButtons() const;

    // Automation bracket, passed to the editor's beginEdit / endEdit.
    void beginEdit(long index);
    void endEdit(long index);

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // Drops the focus view (its looseFocus is called).
    void looseFocus(CDrawContext* context = nullptr) override;

    // The view under the mouse at the frame's level (one of the frame's children), or null.
    using CViewContainer::getCurrentView;

    long onKeyDown(VstKeyCode& keyCode) override;
    long onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

    void* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    // The platform window id of the frame's own window, 0 when headless; the root window of its
    // screen; its top-left corner on the screen; keyboard focus to it.
    unsigned long getWindowId() const;
    unsigned long getRootWindowId() const;
    bool getScreenPosition(CPoint& where) const;
    void focusKeyboard();

    // Marks rect (frame coordinates) for repainting at the next idle; redraw() marks everything.
    void invalidate(const CRect& rect);
    void redraw() { invalidate(size); }
    // Draws the whole frame into its buffer now (no window update).
    void drawAll();

    // Events from the window or a test, in frame coordinates.
    void onMouseDown(const CPoint& where, long buttons);
    void onMouseWheel(const CPoint& where, float distance, long buttons);
    // The frame's pixel buffer, as last drawn.
    const gui::PixelBuffer& getBackBuffer() const { return backBuffer; }

    // Headless input: the current pointer, a script of later states consumed one per modal-loop pass,
    // and a clock. When the script runs out while a button is held, the buttons are released, so no
    // modal loop can wait forever.
    void setPointerState(const CPoint& where, long buttons);
    void pushPointerSteps(const gui::PointerStep* steps, size_t count);
    void advanceScriptedInput();
    void setTestClock(uint32_t* clockMs) { testClock = clockMs; }

    // Pumps the window's pending events (mouse, keys, exposure); nothing when headless. The modal
    // form, for loops inside a control's mouse handling, repaints but dispatches no presses.
    void pumpEvents();
    void pumpEventsModal();
    const char* getClassName() const override { return "CFrame"; }
    // Runs the window popup list of menu at anchor (frame coordinates); cancelled when headless.
    gui::MenuChoice runMenu(COptionMenu& menu, const CRect& anchor);

    // The frame's views are in this coordinate system already; no parent.
    void removed(CView* parent) override;

  private:
    void present(const CRect& area);

    void* systemWindow = nullptr;
    void* editor = nullptr;
    bool opened = false;
    bool inIdle = false;
    CView* focusView = nullptr;
    CRect invalidArea;
    gui::PixelBuffer backBuffer;
    std::unique_ptr<gui::WindowBackend> backend;
    CPoint pointer;
    long buttonsHeld = 0;
    std::deque<gui::PointerStep> script;
    uint32_t* testClock = nullptr;
};
