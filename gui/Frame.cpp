/*
 * Connects the view tree to a pixel buffer and, if there is one, to a platform window. Mouse input
 * is recorded in pointer and buttonsHeld and then passed to the child views, while keys go
 * straight to focusView. Changes come back as invalidArea and dirty views, which idle() merges
 * into one rectangle, draws into backBuffer and presents. Without a backend the same paths run on
 * injected state.
 */
#include "gui/Frame.h"

#include "gui/Editor.h"
#include "gui/OptionMenu.h"
#include "gui/WindowBackend.h"

#include "platform/Clock.h"

#include <algorithm>

// The corner of rect only places the window: (20, 10, 320, 210) gives size (0, 0, 300, 200) and a
// window at 20, 10. The buffer's sides are held within 0 to 16384.
CFrame::CFrame(const CRect& rect, void* window, void* ownerEditor)
    : CViewContainer(CRect(0, 0, rect.width(), rect.height()), this), systemWindow(window),
      editor(ownerEditor), backBuffer(static_cast<int>(std::clamp(rect.width(), 0L, 16384L)),
                                      static_cast<int>(std::clamp(rect.height(), 0L, 16384L)))
{
    if (systemWindow)
    {
        backend = gui::createX11Window(systemWindow, static_cast<int>(rect.left), static_cast<int>(rect.top),
                                       backBuffer.width, backBuffer.height);
        // If the window could not be made, opened stays false and idle() draws nothing.
        opened = backend != nullptr;
    }
    else
        opened = true;
    // Makes the first idle() paint the whole frame.
    invalidArea = size;
}

CFrame::~CFrame()
{
    // Cleared directly, so setFocusView() sends no looseFocus to a view that is about to go.
    focusView = nullptr;
    removeAll(true);
    backend.reset();
    parentFrame = nullptr; // the base destructors must not call back into this frame
}

void CFrame::removed(CView*) {}

uint32_t CFrame::getTicks() const
{
    return testClock ? *testClock : platform::tickCountMs();
}

bool CFrame::getCurrentLocation(CPoint& where) const
{
    if (backend)
    {
        long buttons = 0;
        // When the query fails, the last recorded position answers, so the result is true either
        // way.
        if (backend->queryPointer(where, buttons))
            return true;
    }
    where = pointer;
    return true;
}

long CFrame::getMouseButtons() const
{
    if (backend)
    {
        CPoint where;
        long buttons = 0;
        if (backend->queryPointer(where, buttons))
            return buttons;
    }
    return buttonsHeld;
}

void CFrame::beginEdit(long index)
{
    // The cast from void* adjusts nothing, so the stored pointer must be the address of an
    // AEffGUIEditor.
    if (editor)
        static_cast<AEffGUIEditor*>(editor)->beginEdit(index);
}

void CFrame::endEdit(long index)
{
    if (editor)
        static_cast<AEffGUIEditor*>(editor)->endEdit(index);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    // Changed before the callbacks, so a view that calls getFocusView() from looseFocus already
    // sees the new one.
    focusView = view;
    if (old)
        old->looseFocus(nullptr);
    if (view)
        view->takeFocus(nullptr);
}

void CFrame::looseFocus(CDrawContext*)
{
    setFocusView(nullptr);
}

long CFrame::onKeyDown(VstKeyCode& keyCode)
{
    return focusView ? focusView->onKeyDown(keyCode) : -1;
}

long CFrame::onKeyUp(VstKeyCode& keyCode)
{
    return focusView ? focusView->onKeyUp(keyCode) : -1;
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, float distance)
{
    if (CViewContainer::onWheel(context, where, distance))
        return true;
    // Only a turn that the container did not use gets here; the position is converted to the
    // coordinates of the focus view's parent.
    if (focusView)
        return focusView->onWheel(context, focusView->frameToParent(where), distance);
    return false;
}

unsigned long CFrame::getWindowId() const
{
    return backend ? backend->windowId() : 0;
}

void CFrame::invalidate(const CRect& rect)
{
    CRect r = rect;
    // A rectangle wholly outside the frame becomes empty here, and unite ignores empty ones.
    r.bound(size);
    invalidArea.unite(r);
}

void CFrame::drawAll()
{
    CDrawContext context(this, &backBuffer);
    drawRect(&context, size);
    invalidArea = CRect();
}

void CFrame::present(const CRect& area)
{
    if (backend && !area.isEmpty())
        backend->present(backBuffer, area);
}

void CFrame::idle()
{
    // Drawing code that leads back here returns at once.
    if (inIdle || !opened)
        return;
    inIdle = true;
    CRect area = invalidArea;
    collectDirtyArea(area, CPoint(0, 0));
    // The frame's own flag widens the area from the collected views to everything.
    if (dirty)
        area = size;
    area.bound(size);
    if (!area.isEmpty())
    {
        CDrawContext context(this, &backBuffer);
        context.setClipRect(area);
        drawRect(&context, area);
        invalidArea = CRect();
        present(area);
    }
    inIdle = false;
}

void CFrame::doIdleStuff()
{
    if (editor)
    {
        // The editor calls back into advanceScriptedInput(), the modal pump and idle(); running
        // them here as well would use up two script steps in one pass.
        static_cast<AEffGUIEditor*>(editor)->doIdleStuff();
        return;
    }
    advanceScriptedInput();
    if (backend)
        backend->pumpEvents(*this, true);
    idle();
}

void CFrame::pumpEvents()
{
    if (backend)
        backend->pumpEvents(*this, false);
}

void CFrame::pumpEventsModal()
{
    if (backend)
        backend->pumpEvents(*this, true);
}

void CFrame::onMouseDown(const CPoint& where, long buttons)
{
    pointer = where;
    buttonsHeld = buttons;
    CDrawContext context(this, &backBuffer);
    // mouse() may change the point it is given, so it gets a copy.
    CPoint at = where;
    mouse(&context, at, buttons);
}

void CFrame::onMouseWheel(const CPoint& where, float distance, long buttons)
{
    pointer = where;
    buttonsHeld = buttons;
    CDrawContext context(this, &backBuffer);
    onWheel(&context, where, distance);
}

void CFrame::setPointerState(const CPoint& where, long buttons)
{
    pointer = where;
    buttonsHeld = buttons;
}

void CFrame::pushPointerSteps(const gui::PointerStep* steps, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        script.push_back(steps[i]);
}

void CFrame::advanceScriptedInput()
{
    // One step is used per pass. With two steps pushed, the third pass finds the script empty and,
    // if there is no window, releases the buttons.
    if (!script.empty())
    {
        const gui::PointerStep step = script.front();
        script.pop_front();
        pointer = step.where;
        buttonsHeld = step.buttons;
        if (testClock)
            *testClock += step.advanceMs;
    }
    else if (!backend)
        buttonsHeld = 0;
}

gui::MenuChoice CFrame::runMenu(COptionMenu& menu, const CRect& anchor)
{
    if (!backend)
        return {};
    const gui::MenuChoice choice = backend->runMenu(menu, anchor);
    // The popup's own event loop took the window's exposure events too: repaint all of it.
    invalidate(size);
    return choice;
}

unsigned long CFrame::getRootWindowId() const
{
    return backend ? backend->rootWindow() : 0;
}

bool CFrame::getScreenPosition(CPoint& where) const
{
    // Without a window the result is false and where keeps its value.
    return backend && backend->screenPosition(where);
}

void CFrame::focusKeyboard()
{
    if (backend)
        backend->focusKeyboard();
}
