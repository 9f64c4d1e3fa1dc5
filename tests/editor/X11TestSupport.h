#pragma once
// What the window tests share: a host window on the virtual X server, idle calls until something
// holds, xdotool clicks on a view's centre, and the comparison of a screenshot with the frame's
// back buffer. Include it last: Xlib's macros (None, Bool, Status) follow every other header.

#include "EditorTestHost.h"

#include "gui/DrawContext.h"
#include "gui/Geometry.h"
#include "gui/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/VirtualDisplay.h"

namespace editortest
{
// The corner of the host window on the screen.
struct ScreenPlace
{
    int x;
    int y;
};

// A window the size of the editor at place, mapped and synced, as a host's parent window.
inline Window openHostWindow(Display* d, ScreenPlace place)
{
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), place.x, place.y, kEditorWidth,
                                              kEditorHeight, 0, 0, 0x202020);
    XMapWindow(d, window);
    XSync(d, False);
    return window;
}

inline void closeHostWindow(Display* d, Window window)
{
    XDestroyWindow(d, window);
    XSync(d, False);
}

// Runs the host's idle calls until done() or timeoutMs pass.
template <class Done> bool idleUntil(EditorTestHost& host, Done done, int timeoutMs = 5000)
{
    for (int t = 0; t < timeoutMs; t += 10)
    {
        host.idle();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Clicks the centre of view (offset: its container's corner in the window). A held click keeps
// the button down for 300 ms, as a hand does: the auto-repeat buttons act only while it is held.
inline void clickOnScreen(ScreenPlace place, const CView* view, long offsetX = 0, long offsetY = 0,
                          bool held = false)
{
    CRect r;
    view->getViewSize(r);
    const std::string move = "xdotool mousemove --sync " +
                             std::to_string(place.x + offsetX + (r.left + r.right) / 2) + " " +
                             std::to_string(place.y + offsetY + (r.top + r.bottom) / 2);
    if (!held)
    {
        ASSERT_EQ(std::system((move + " click 1 >/dev/null 2>&1").c_str()), 0);
        return;
    }
    ASSERT_EQ(std::system((move + " mousedown 1 >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system("(sleep 0.3; xdotool mouseup 1) >/dev/null 2>&1 &"), 0);
}

// Clicks view until done() holds: a loaded machine may let the window map late, or drop a click
// while the previous one is still being handled. A click is repeated only when it did nothing.
template <class Done>
bool clickUntil(EditorTestHost& host, ScreenPlace place, const CView* view, long offsetX, long offsetY,
                bool held, Done done)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        clickOnScreen(place, view, offsetX, offsetY, held);
        if (idleUntil(host, done, 3000))
            return true;
    }
    return false;
}

// Pixels of rect (window coordinates) where the screenshot differs from the frame's back buffer;
// compared counts up by the pixels looked at.
inline long differingPixels(const gui::PixelBuffer& shot, const gui::PixelBuffer& drawn, ScreenPlace place,
                            const CRect& rect, long* compared)
{
    long different = 0;
    for (long y = rect.top; y < rect.bottom; ++y)
        for (long x = rect.left; x < rect.right; ++x, ++*compared)
            if ((shot.row(static_cast<int>(place.y + y))[place.x + x] & 0xFFFFFF) !=
                (drawn.row(static_cast<int>(y))[x] & 0xFFFFFF))
                ++different;
    return different;
}
} // namespace editortest
