#pragma once
// What the headless editor tests share: the editor open on the test host on a chosen page, its
// window's pixels, clicks on page tabs, and the page container's place in the window.

#include "EditorTestHost.h"

#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/Geometry.h"
#include "gui/TestHooks.h"
#include "gui/View.h"
#include "plugin/UserSettings.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace editortest
{
constexpr uint32_t kPanelRgb = 0x184570;  // (24, 69, 112)
constexpr uint32_t kLineRgb = 0x7AC7FD;   // (122, 199, 253)
constexpr long kPageX = 38, kPageY = 372; // the page container's corner in the window

// A host with the editor open headless on the page stored as "Panel" (panel). The derived fixture
// calls settle() once it is set up: the first idle, and the events before it dropped.
struct HeadlessEditor
{
    explicit HeadlessEditor(const char* panel)
    {
        writeSetting("Panel", panel);
        EXPECT_EQ(host.openEditor(), 1);
        frame = host.editor().getFrame();
    }
    void settle()
    {
        host.idle();
        host.takeEvents();
    }
    SynthEditor& editor() { return host.editor(); }
    SynthPlugin& plugin() { return host.plugin(); }
    // Draws the whole window and gives its pixels.
    const gui::PixelBuffer& draw()
    {
        frame->drawAll();
        return frame->getBackBuffer();
    }
    // The host writes a parameter (as automation would); the editor follows at its next idle.
    void hostSets(int index, float value)
    {
        plugin().setParameter(index, value);
        host.idle();
    }
    void showPage(int page)
    {
        gui::testing::click(*frame, centre(editor().pageTabs[page], false));
        host.idle();
    }
    // The centre of view in window coordinates (inPage: the view is one of the page container's).
    static CPoint centre(const CView* view, bool inPage = true)
    {
        CRect r;
        view->getViewSize(r);
        const long dx = inPage ? kPageX : 0, dy = inPage ? kPageY : 0;
        return CPoint((r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy);
    }

    EditorTestHost host;
    CFrame* frame = nullptr;
};

// view's rectangle in window coordinates (a view of the page container).
inline CRect inWindow(const CView* view)
{
    CRect r;
    view->getViewSize(r);
    return CRect(r.left + kPageX, r.top + kPageY, r.right + kPageX, r.bottom + kPageY);
}

inline uint32_t pixel(const gui::PixelBuffer& window, long x, long y)
{
    return window.row(static_cast<int>(y))[x] & 0xFFFFFF;
}
} // namespace editortest
