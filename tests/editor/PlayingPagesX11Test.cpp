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

#include <functional>
#include <string>

// Xlib's macros (None, Bool, Status) last, after every header that uses those words.
#include "X11TestSupport.h"

using editortest::clickUntil;
using editortest::EditorTestHost;
using editortest::idleUntil;

namespace
{
constexpr editortest::ScreenPlace kHost{40, 24}; // the host window's corner on the screen
constexpr long kPageX = 38, kPageY = 372;

::testing::AssertionResult screenShowsFrame(SynthEditor& editor, const std::string& name, const CRect& rect)
{
    const std::string shotPath = editortest::renderFolder() + "/x11-tour-" + name + ".png";
    if (std::system(("import -window root '" + shotPath + "' >/dev/null 2>&1").c_str()) != 0)
        return ::testing::AssertionFailure() << "no screenshot";
    gui::PixelBuffer shot;
    if (!gui::readPng(shotPath.c_str(), shot))
        return ::testing::AssertionFailure() << "unreadable screenshot";
    long compared = 0;
    const long different =
        editortest::differingPixels(shot, editor.getFrame()->getBackBuffer(), kHost, rect, &compared);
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
    const Window hostWindow = editortest::openHostWindow(d, kHost);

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
        ASSERT_TRUE(clickUntil(host, kHost, editor.pageTabs[stop.page], 0, 0, false,
                               [&] { return editor.currentPage == stop.page; }));
        if (stop.control)
        {
            EXPECT_TRUE(clickUntil(host, kHost, stop.control, kPageX, kPageY, false, stop.done));
        }
        idleUntil(
            host, [] { return false; }, 200);
        EXPECT_TRUE(
            screenShowsFrame(editor, "page-" + std::to_string(stop.page), CRect(kPageX, kPageY, 814, 560)));
    }

    ASSERT_TRUE(
        clickUntil(host, kHost, editor.infoButton, 0, 0, false, [&] { return editor.isInfoScreenShown(); }));
    idleUntil(
        host, [] { return false; }, 200);
    EXPECT_TRUE(screenShowsFrame(editor, "info", CRect(0, 0, kEditorWidth, kEditorHeight)));
    ASSERT_TRUE(clickUntil(host, kHost, editor.infoCloseButton, 0, 0, false,
                           [&] { return !editor.isInfoScreenShown(); }));
    EXPECT_EQ(editor.currentPage, 11);

    host.dispatch(effEditClose);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.bankBrowser, nullptr);
    editortest::closeHostWindow(d, hostWindow);
}
