// The sound-shaping pages and the Global page in a real X11 window under a virtual X server: a
// tour by clicks on the page tabs and on a member tab of each page, with a screenshot of each page
// compared with what the frame drew, and a host change shown at the next idle. Skipped only when
// Xvfb cannot start.

#include "EditorTestHost.h"

#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "plugin/UserSettings.h"

#include <gtest/gtest.h>

#include <string>

// Xlib's macros (None, Bool, Status) last, after every header that uses those words.
#include "X11TestSupport.h"

using editortest::clickUntil;
using editortest::EditorTestHost;
using editortest::idleUntil;

namespace
{
constexpr editortest::ScreenPlace kHost{30, 30}; // the host window's corner on the screen
constexpr long kPageX = 38, kPageY = 372;
} // namespace

TEST(SoundPagesX11, TourOfThePagesByClicksShowsWhatTheFrameDrew)
{
    testing_support::VirtualDisplay xvfb;
    if (!xvfb.display)
        GTEST_SKIP() << "Xvfb cannot start here";
    Display* d = xvfb.display;
    const Window hostWindow = editortest::openHostWindow(d, kHost);

    EditorTestHost host;
    SynthEditor& editor = host.editor();
    SynthPlugin& plugin = host.plugin();
    writeSetting("Panel", "0");
    plugin.setParameter(kFmAlgorithmParam, 0.0f); // so that the next button has a step to take
    ASSERT_EQ(host.openEditor(reinterpret_cast<void*>(hostWindow)), 1);
    idleUntil(
        host, [] { return false; }, 300);

    struct Stop
    {
        int page;
        CControl* tab;  // a member tab clicked on the page (null: none)
        int selector;   // the parameter it writes
        float expected; // and the value
    };
    const Stop tour[] = {
        {1, nullptr, -1, 0},
        {2, editor.algorithmNext, kFmAlgorithmParam, -1},
        {3, editor.shaperOscTabs[2], kShownShaperOscParam, 2.5f / 5.99f},
        {4, editor.envelopeTabs[7], kShownEnvelopeParam, 7.5f / 9.99f},
        {5, editor.multiEnvelopeTabs[1], kShownMultiEnvParam, 1.5f / 3.99f},
        {6, editor.lfoTabs[8], kShownLfoParam, 8.5f / 9.99f},
        {7, editor.matrixPageTabs[1], -1, 0},
        {8, editor.stepSeqTabs[2], kShownStepModParam, 2.5f / 2.99f},
        {11, nullptr, -1, 0},
    };
    for (const Stop& stop : tour)
    {
        SCOPED_TRACE(stop.page);
        ASSERT_TRUE(clickUntil(host, kHost, editor.pageTabs[stop.page], 0, 0, false,
                               [&] { return editor.currentPage == stop.page; }));
        if (stop.tab)
        {
            const float before = stop.selector >= 0 ? plugin.getParameter(stop.selector) : 0;
            auto done = [&]
            {
                if (stop.selector < 0)
                    return stop.tab->getValue() == 1.0f;
                return stop.expected >= 0 ? plugin.getParameter(stop.selector) == stop.expected
                                          : plugin.getParameter(stop.selector) != before;
            };
            EXPECT_TRUE(clickUntil(host, kHost, stop.tab, kPageX, kPageY, stop.page == 2, done));
        }
        idleUntil(
            host, [] { return false; }, 200);

        const std::string shotPath =
            editortest::renderFolder() + "/x11-sound-page-" + std::to_string(stop.page) + ".png";
        ASSERT_EQ(std::system(("import -window root '" + shotPath + "' >/dev/null 2>&1").c_str()), 0);
        gui::PixelBuffer shot;
        ASSERT_TRUE(gui::readPng(shotPath.c_str(), shot));
        const gui::PixelBuffer& drawn = editor.getFrame()->getBackBuffer();
        long compared = 0;
        const long different =
            editortest::differingPixels(shot, drawn, kHost, CRect(kPageX, kPageY, 814, 560), &compared);
        EXPECT_EQ(compared, 776L * 188);
        EXPECT_EQ(different, 0);
    }

    // A host change of a control on the shown page reaches the screen at the next idle.
    CControl* bar = editor.globalBars[9]; // "Over-Filter Frq"
    const float v = plugin.getParameter(bar->getTag()) > 0.5f ? 0.2f : 0.8f;
    plugin.setParameter(static_cast<int>(bar->getTag()), v);
    EXPECT_TRUE(idleUntil(host, [&] { return bar->getValue() == v; }));
    host.dispatch(effEditClose);
    editortest::closeHostWindow(d, hostWindow);
}
