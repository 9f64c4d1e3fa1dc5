// The kit's window under a virtual X server: a test "host" window embeds the frame's child window,
// xdotool clicks reach a control and an option menu's popup, and a screenshot of the screen shows
// the result. Starts Xvfb on a free display number; skipped only when Xvfb cannot start.
#include "GuiTestSupport.h"
#include "support/VirtualDisplay.h"

#include "platform/Dialogs.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace guitest;

namespace
{
using testing_support::VirtualDisplay;

// Runs the frame's idle work (as the host's effEditIdle would) until done() or timeoutMs pass.
template <class Done> bool pumpUntil(CFrame& frame, Done done, int timeoutMs = 5000)
{
    for (int t = 0; t < timeoutMs; t += 10)
    {
        frame.pumpEvents();
        frame.idle();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

uint32_t pixelAt(const gui::PixelBuffer& shot, int x, int y)
{
    return x >= 0 && y >= 0 && x < shot.width && y < shot.height ? shot.row(y)[x] : 0xDEADBEEF;
}
} // namespace

TEST(X11Window, HostWindowEmbedsTheFrameAndClicksReachControls)
{
    VirtualDisplay xvfb;
    if (!xvfb.display)
        GTEST_SKIP() << "Xvfb cannot start here";
    Display* d = xvfb.display;
    // The test host's own top-level window at (40, 30) on the screen.
    const Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 30, 300, 200, 0, 0, 0x202020);
    XMapWindow(d, host);
    XSync(d, False);

    Recorder recorder;
    auto frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    ASSERT_NE(frame->getWindowId(), 0u);
    frame->setBackgroundColor(CColor{24, 69, 112, 255});
    CBitmap* two = makeStrip(40, 20, 2);
    auto* button = new COnOffButton(CRect(20, 20, 60, 40), &recorder, 4, two);
    frame->addView(button);
    auto* menu = new COptionMenu(CRect(100, 20, 180, 36), &recorder, 5, nullptr, nullptr, kPopupStyle);
    auto* sub = new COptionMenu(CRect(0, 0, 10, 10), &recorder, 6);
    char name[32];
    for (int i = 0; i < 39; ++i)
    {
        std::snprintf(name, sizeof name, "Spectrum %d", i);
        sub->addEntry(name);
    }
    menu->addEntry("First");
    menu->addEntry("Second");
    menu->addEntry(sub, "Many");
    menu->setFontColor(kWhiteCColor);
    frame->addView(menu);
    sub->forget();
    two->forget();
    frame->idle();

    // A click on the button, through the X server.
    ASSERT_EQ(std::system(("xdotool mousemove --sync 75 65 click 1 >/dev/null 2>&1")),
              0); // (35, 35) in the frame
    ASSERT_TRUE(pumpUntil(*frame, [&] { return !recorder.reports.empty(); }));
    EXPECT_EQ(recorder.reports.back().control, button);
    EXPECT_EQ(button->getValue(), 1.0f);
    pumpUntil(
        *frame, [] { return false; }, 200);

    const std::string shotPath = std::string(MIRN_BINARY_DIR) + "/gui-renders/x11-button.png";
    (void)std::system(("mkdir -p '" + std::string(MIRN_BINARY_DIR) + "/gui-renders'").c_str());
    ASSERT_EQ(std::system(("import -window root '" + shotPath + "' >/dev/null 2>&1").c_str()), 0);
    gui::PixelBuffer shot;
    ASSERT_TRUE(gui::readPng(shotPath.c_str(), shot));
    // The lower (on) image of the strip has its lit bar across the button's middle row.
    const gui::PixelBuffer expected = gui::testing::renderView(*button);
    EXPECT_EQ(pixelAt(shot, 40 + 20 + 20, 30 + 20 + 10), expected.row(10)[20]);
    EXPECT_EQ(pixelAt(shot, 40 + 150, 30 + 150), 0x184570u); // the frame's background colour

    // The option menu: a click opens the popup list (modal); a second click on a submenu entry
    // chooses it on release. The list of 39 entries must fit on the 600-pixel screen.
    recorder.reports.clear();
    const std::string script =
        "(sleep 0.3; xdotool mousemove --sync 150 55 click 1; sleep 0.4; xdotool mousemove --sync 150 86;"
        " sleep 0.4; import -window root '" +
        std::string(MIRN_BINARY_DIR) +
        "/gui-renders/x11-popup.png'; xdotool mousemove --sync 260 86; sleep 0.4;"
        " xdotool mousemove --sync 260 120; sleep 0.3; xdotool click 1) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(script.c_str()), 0);
    ASSERT_TRUE(pumpUntil(
        *frame, [&] { return !recorder.reports.empty(); }, 10000));
    long index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_GE(index, 1);
    EXPECT_EQ(recorder.reports.back().control, sub);
    gui::PixelBuffer popupShot;
    EXPECT_TRUE(
        gui::readPng((std::string(MIRN_BINARY_DIR) + "/gui-renders/x11-popup.png").c_str(), popupShot));

    // A drag on a knob: the modal loop inside the knob polls the pointer while xdotool moves it.
    AEffGUIEditor modeHolder(nullptr);
    modeHolder.setKnobMode(kLinearMode);
    auto* knob = new CKnob(CRect(200, 100, 240, 140), &recorder, 7, nullptr, nullptr);
    knob->setValue(0.5f);
    frame->addView(knob);
    recorder.reports.clear();
    ASSERT_EQ(
        std::system("(sleep 0.3; xdotool mousemove --sync 260 150 mousedown 1; sleep 0.2;"
                    " for y in 145 140 135 130 125 120; do xdotool mousemove --sync 260 $y; sleep 0.05; done;"
                    " sleep 0.2; xdotool mouseup 1) >/dev/null 2>&1 &"),
        0);
    ASSERT_TRUE(pumpUntil(
        *frame, [&] { return !recorder.reports.empty(); }, 10000));
    EXPECT_NEAR(knob->getValue(), 0.5f + 30.0f / 200.0f, 1e-4);
    modeHolder.setKnobMode(kCircularMode);

    frame.reset();

    // A kit dialog in a window of its own, over an editor that lives in the host window.
    struct WindowEditor : AEffGUIEditor
    {
        WindowEditor() : AEffGUIEditor(nullptr) {}
        bool open(void* parent) override
        {
            AEffGUIEditor::open(parent);
            frame = new CFrame(CRect(0, 0, 300, 200), parent, this);
            return true;
        }
        void close() override
        {
            delete frame;
            frame = nullptr;
            AEffGUIEditor::close();
        }
    } editor;
    editor.open(reinterpret_cast<void*>(host));
    editor.idle();
    // The message box (240 x 86) is centred across and a third down over the editor at (40, 30):
    // its OK button's centre is at (40 + 30 + 120, 30 + 38 + 67) on the screen.
    const std::string dialogShot = std::string(MIRN_BINARY_DIR) + "/gui-renders/x11-dialog.png";
    ASSERT_EQ(std::system(("(sleep 0.5; import -window root '" + dialogShot +
                           "'; xdotool mousemove --sync 190 135 click 1) >/dev/null 2>&1 &")
                              .c_str()),
              0);
    EXPECT_EQ(platform::dialogs().showMessage("", "Invalid .fxb file!", platform::MessageButtons::Ok),
              platform::MessageResult::Ok);
    gui::PixelBuffer dialogPixels;
    ASSERT_TRUE(gui::readPng(dialogShot.c_str(), dialogPixels));
    EXPECT_EQ(pixelAt(dialogPixels, 190 - 40, 135), 0x7AC7FDu); // the OK button's left edge
    editor.close();
    XDestroyWindow(d, host);
    XSync(d, False);
}
