// A tour of the whole editor in a real X11 window under a virtual X server, by clicks only: it
// opens, visits the twelve pages (the Presets, Sequencer and FX pages with a click on one of their
// own controls) and the info screen, compares each page's screenshot with what the frame drew,
// and closes. The sanitizer build runs it too. Skipped only when Xvfb cannot start.

#include "EditorTestHost.h"

#include "controls/BankBrowser.h"
#include "controls/Buttons.h"
#include "controls/SequencerEditor.h"
#include "controls/StepControls.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "plugin/UserSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

// Xlib's macros (None, Bool, Status) last, after every header that uses those words.
#include "support/VirtualDisplay.h"

using editortest::EditorTestHost;

namespace
{
constexpr int kHostX = 40, kHostY = 24; // the host window's corner on the screen
constexpr long kPageX = 38, kPageY = 372;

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

void clickOnScreen(const CView* view, long offsetX = 0, long offsetY = 0)
{
    CRect r;
    view->getViewSize(r);
    const std::string command =
        "xdotool mousemove --sync " + std::to_string(kHostX + offsetX + (r.left + r.right) / 2) + " " +
        std::to_string(kHostY + offsetY + (r.top + r.bottom) / 2) + " click 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Clicks view until done() holds: a loaded machine may let the window map late, or drop a click
// while the previous one is still being handled. A click is repeated only when it did nothing.
template <class Done>
bool clickUntil(EditorTestHost& host, const CView* view, long offsetX, long offsetY, Done done)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        clickOnScreen(view, offsetX, offsetY);
        if (idleUntil(host, done, 3000))
            return true;
    }
    return false;
}

// Pixels of rect (window coordinates) where the screen differs from the frame's back buffer.
long differingPixels(const gui::PixelBuffer& shot, const gui::PixelBuffer& drawn, const CRect& rect,
                     long* compared)
{
    long different = 0;
    for (long y = rect.top; y < rect.bottom; ++y)
        for (long x = rect.left; x < rect.right; ++x, ++*compared)
            if ((shot.row(static_cast<int>(kHostY + y))[kHostX + x] & 0xFFFFFF) !=
                (drawn.row(static_cast<int>(y))[x] & 0xFFFFFF))
                ++different;
    return different;
}

::testing::AssertionResult screenShowsFrame(SynthEditor& editor, const std::string& name, const CRect& rect)
{
    const std::string shotPath = editortest::renderFolder() + "/x11-tour-" + name + ".png";
    if (std::system(("import -window root '" + shotPath + "' >/dev/null 2>&1").c_str()) != 0)
        return ::testing::AssertionFailure() << "no screenshot";
    gui::PixelBuffer shot;
    if (!gui::readPng(shotPath.c_str(), shot))
        return ::testing::AssertionFailure() << "unreadable screenshot";
    long compared = 0;
    const long different = differingPixels(shot, editor.getFrame()->getBackBuffer(), rect, &compared);
    if (compared < 10000 || different != 0)
        return ::testing::AssertionFailure() << different << " of " << compared << " pixels differ";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(PlayingPagesX11, TourOfAllPagesAndTheInfoScreenByClicks)
{
    testing_support::VirtualDisplay xvfb;
    if (!xvfb.display)
        GTEST_SKIP() << "Xvfb cannot start here";
    Display* d = xvfb.display;
    const Window hostWindow = XCreateSimpleWindow(d, DefaultRootWindow(d), kHostX, kHostY, kEditorWidth,
                                                  kEditorHeight, 0, 0, 0x202020);
    XMapWindow(d, hostWindow);
    XSync(d, False);

    EditorTestHost host;
    SynthEditor& editor = host.editor();
    SynthPlugin& plugin = host.plugin();
    writeSetting("Panel", "11");
    ASSERT_EQ(host.openEditor(reinterpret_cast<void*>(hostWindow)), 1);
    idleUntil(
        host, [] { return false; }, 300);

    struct Stop
    {
        int page;
        CView* control;             // one of the page's own controls clicked there (null: none)
        std::function<bool()> done; // what that click did
    };
    float gateBefore = 0;
    const Stop tour[] = {
        {0, editor.presetList, [&] { return plugin.getProgram() == 20; }}, // column 2, row 4
        {1, nullptr, nullptr},
        {2, nullptr, nullptr},
        {3, nullptr, nullptr},
        {4, nullptr, nullptr},
        {5, nullptr, nullptr},
        {6, nullptr, nullptr},
        {7, nullptr, nullptr},
        {8, nullptr, nullptr},
        {9, editor.sequencerPageTabs[1],
         [&] { return static_cast<CSequencerEditor*>(editor.sequencerEditor)->lanePage == 1; }},
        {10, editor.gateRows[0][0], [&] { return plugin.getParameter(kFxParamBaseA + 3) != gateBefore; }},
        {11, nullptr, nullptr},
    };
    for (const Stop& stop : tour)
    {
        SCOPED_TRACE(stop.page);
        if (stop.page == 10)
        {
            // The host makes FX A a Gator, whose gate rows the page then shows.
            plugin.setParameter(kFxTypeParamA, (11 + 0.5f) / 19.99f);
            gateBefore = plugin.getParameter(kFxParamBaseA + 3);
        }
        ASSERT_TRUE(clickUntil(host, editor.pageTabs[stop.page], 0, 0,
                               [&] { return editor.currentPage == stop.page; }));
        if (stop.control)
        {
            EXPECT_TRUE(clickUntil(host, stop.control, kPageX, kPageY, stop.done));
        }
        idleUntil(
            host, [] { return false; }, 200);
        EXPECT_TRUE(
            screenShowsFrame(editor, "page-" + std::to_string(stop.page), CRect(kPageX, kPageY, 814, 560)));
    }

    ASSERT_TRUE(clickUntil(host, editor.infoButton, 0, 0, [&] { return editor.isInfoScreenShown(); }));
    idleUntil(
        host, [] { return false; }, 200);
    EXPECT_TRUE(screenShowsFrame(editor, "info", CRect(0, 0, kEditorWidth, kEditorHeight)));
    ASSERT_TRUE(clickUntil(host, editor.infoCloseButton, 0, 0, [&] { return !editor.isInfoScreenShown(); }));
    EXPECT_EQ(editor.currentPage, 11);

    host.dispatch(effEditClose);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.bankBrowser, nullptr);
    XDestroyWindow(d, hostWindow);
    XSync(d, False);
}
