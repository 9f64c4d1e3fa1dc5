// The editor in a real X11 window under a virtual X server: a test host window embeds it, xdotool
// clicks switch pages, the window closes and opens again while audio renders on another thread,
// and a screenshot of the screen is kept in the build folder. Skipped only when Xvfb cannot start.

#include "EditorTestHost.h"

#include "controls/LearnControls.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "plugin/UserSettings.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Xlib's macros (None, Bool, Status) last, after every header that uses those words.
#include "X11TestSupport.h"

using editortest::EditorTestHost;
using editortest::idleUntil;

namespace
{
constexpr editortest::ScreenPlace kHost{20, 20}; // the host window's corner on the screen

void clickOnScreen(const CView* view)
{
    editortest::clickOnScreen(kHost, view);
}

// Renders notes and automation on its own thread while it lives, as a host's audio thread does.
class AudioThread
{
  public:
    explicit AudioThread(SynthPlugin& plugin)
        : worker(
              [this, &plugin]
              {
                  for (int block = 0; !stop; ++block)
                  {
                      if (block % 50 == 0)
                          testing_support::queueMidi(plugin, 0x90, 48 + block / 50 % 24, 100);
                      if (block % 50 == 25)
                          testing_support::queueMidi(plugin, 0x80, 48 + block / 50 % 24, 0);
                      testing_support::queueMidi(plugin, 0xB0, 1, block % 128);
                      plugin.setParameter(kOscFeedbackBase, static_cast<float>(block % 100) / 100.0f);
                      testing_support::render(plugin, 256);
                      ++blocks;
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
              })
    {
    }
    ~AudioThread()
    {
        stop = true;
        worker.join();
    }
    std::atomic<int> blocks{0};

  private:
    std::atomic<bool> stop{false};
    std::thread worker;
};
} // namespace

TEST(EditorX11, OpensInTheHostWindowSwitchesPagesAndReopensWhileAudioRuns)
{
    testing_support::VirtualDisplay xvfb;
    if (!xvfb.display)
        GTEST_SKIP() << "Xvfb cannot start here";
    Display* d = xvfb.display;
    const Window hostWindow = editortest::openHostWindow(d, kHost);

    EditorTestHost host;
    SynthEditor& editor = host.editor();
    writeSetting("Panel", "0");
    void* parent = reinterpret_cast<void*>(hostWindow);
    ASSERT_EQ(host.openEditor(parent), 1);
    ASSERT_NE(editor.getFrame(), nullptr);
    ASSERT_NE(editor.getFrame()->getWindowId(), 0u);
    idleUntil(
        host, [] { return false; }, 300);

    for (int page : {10, 3, 6})
    {
        clickOnScreen(editor.pageTabs[page]);
        EXPECT_TRUE(idleUntil(host, [&] { return editor.currentPage == page; })) << page;
    }
    host.dispatch(effEditClose);
    EXPECT_FALSE(editor.isOpen());

    {
        AudioThread audio(host.plugin());
        ASSERT_EQ(host.openEditor(parent), 1);
        EXPECT_EQ(editor.currentPage, 6);
        // The feedback knob of osc A follows the audio thread's automation at the idle calls.
        idleUntil(
            host, [&] { return audio.blocks > 100; }, 10000);
        EXPECT_TRUE(idleUntil(host,
                              [&]
                              {
                                  return editor.oscFeedbackKnobs[0]->getValue() ==
                                             host.plugin().getParameter(kOscFeedbackBase) &&
                                         editor.oscFeedbackKnobs[0]->getValue() > 0;
                              }));
        clickOnScreen(editor.pageTabs[1]);
        EXPECT_TRUE(idleUntil(host, [&] { return editor.currentPage == 1; }));
        idleUntil(
            host, [] { return false; }, 300);

        const std::string shotPath = editortest::renderFolder() + "/x11-editor.png";
        ASSERT_EQ(std::system(("import -window root '" + shotPath + "' >/dev/null 2>&1").c_str()), 0);
        gui::PixelBuffer shot;
        ASSERT_TRUE(gui::readPng(shotPath.c_str(), shot));
        // The screen shows what the frame drew: the lit tab, the master knob, the status line.
        const gui::PixelBuffer& drawn = editor.getFrame()->getBackBuffer();
        long compared = 0, different = 0;
        for (const CView* view : {static_cast<const CView*>(editor.pageTabs[1]),
                                  static_cast<const CView*>(editor.masterVolumeKnob),
                                  static_cast<const CView*>(editor.oscOnButtons[0])})
        {
            CRect r;
            view->getViewSize(r);
            different += editortest::differingPixels(shot, drawn, kHost, r, &compared);
        }
        EXPECT_GT(compared, 2000);
        EXPECT_EQ(different, 0);
        host.dispatch(effEditClose);
    }

    // Open and close in the window twenty times; the sanitizer build checks that nothing leaks.
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        ASSERT_EQ(host.openEditor(parent), 1);
        host.idle();
        host.dispatch(effEditClose);
    }
    editortest::closeHostWindow(d, hostWindow);
}
