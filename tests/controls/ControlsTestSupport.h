#pragma once
// Fixtures of the control tests: a real plug-in instance whose host callback records automation, a
// headless editor window around it that routes control reports to the parameters as the editor
// does, and pixel probes over rendered controls.

#include "support/PluginSupport.h"

#include "controls/ControlStyle.h"
#include "controls/MidiLearnMenu.h"
#include "gui/Gui.h"
#include "gui/TestHooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace controlstest
{
// What the plug-in told its host: automation values and the edit brackets, in order.
struct HostEvent
{
    VstInt32 opcode; // audioMasterAutomate, audioMasterBeginEdit or audioMasterEndEdit
    VstInt32 index;
    float value;
};
std::vector<HostEvent>& hostEvents();
// How often the plug-in gave the host its idle call (audioMasterIdle).
int& hostIdleCalls();
VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                        float opt);

// A headless editor window of width x height over a real instance. Reports of controls whose tag
// indexes a parameter are written with setParameterAutomated, as the editor's listener does; every
// report is recorded.
class TestEditor : public AEffGUIEditor, public MidiLearnHost, public CControlListener
{
  public:
    struct Report
    {
        CControl* control;
        float value;
    };

    explicit TestEditor(long width = 400, long height = 300);
    ~TestEditor() override;

    void valueChanged(CDrawContext* context, CControl* control) override;
    // Adds view to the frame (the frame takes the maker's reference) and returns it.
    template <class View> View* add(View* view)
    {
        frame->addView(view);
        return view;
    }
    CFrame& window() { return *frame; }
    SynthPlugin& instance() { return *plugin; }

    std::vector<Report> reports;
    int setupLoads = 0;
    gui::testing::FakeClock clock;

  protected:
    CFrame* learnMenuFrame() const override { return frame; }
    SynthPlugin* learnMenuPlugin() const override { return plugin.get(); }
    void controllerSetupLoaded() override { ++setupLoads; }

  private:
    std::unique_ptr<SynthPlugin> plugin;
};

// Answers each popup with the next path of entry indices (separators counted; an empty script
// dismisses) and copies what the popup held while it was open: menus made for one popup are
// released when it closes.
class RecordingMenuChooser
{
  public:
    struct Seen
    {
        std::vector<std::string> entries;
        std::vector<bool> greyed;
        long style = 0;
        long tag = 0;
        CRect anchor;
    };
    RecordingMenuChooser();
    ~RecordingMenuChooser();
    std::vector<long> choices; // one entry index per popup, used in order
    std::vector<Seen> seen;

  private:
    gui::MenuChooser previous;
};

// The pixel at (x, y) of a picture as a colour.
inline CColor pixelAt(const gui::PixelBuffer& pixels, int x, int y)
{
    return gui::unpackColor(pixels.row(y)[x]);
}
// Pixels of the rectangle (left, top)-(right, bottom), right and bottom exclusive, that equal colour.
int countColour(const gui::PixelBuffer& pixels, const CRect& area, const CColor& colour);
// Text pixels of colour ink drawn over background in area: pixels that are a blend of the two with
// at least half the ink's weight (the font is anti-aliased, so few pixels hold the ink exactly).
int countInk(const gui::PixelBuffer& pixels, const CRect& area, const CColor& ink, const CColor& background);
// Renders view alone (its rectangle becomes the picture) and keeps it as
// <build>/artifacts/controls/<name>.png.
gui::PixelBuffer renderKept(CView& view, const std::string& name, const CColor& background = kBlackCColor);
// A picture of count images of w x h one above the other, image i filled with a colour of its own
// (red = 10 i, green = 255 - i, blue = 7).
CBitmap* makeNumberedStrip(long w, long h, long count);
CColor numberedStripColour(long i);
} // namespace controlstest

// The panel colours and picture probes most view tests name unqualified:
// `using namespace controlstest::pictures;` in a test's own namespace.
namespace controlstest::pictures
{
using controls::kCurveColor;
using controls::kDividerColor;
using controls::kHighlightColor;
using controls::kLineColor;
using controls::kPanelColor;
using controlstest::countColour;
using controlstest::countInk;
using controlstest::pixelAt;
using controlstest::renderKept;
} // namespace controlstest::pictures

inline std::ostream& operator<<(std::ostream& out, const CColor& c)
{
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
