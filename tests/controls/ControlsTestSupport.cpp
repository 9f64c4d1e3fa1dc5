#include "ControlsTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace controlstest
{
std::vector<HostEvent>& hostEvents()
{
    static std::vector<HostEvent> events;
    return events;
}

int& hostIdleCalls()
{
    // Runs on across editors, since the constructor clears only the events; compare it with a
    // count taken earlier.
    static int calls = 0;
    return calls;
}

VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        hostEvents().push_back({opcode, index, opt});
    if (opcode == audioMasterIdle)
        ++hostIdleCalls();
    if (opcode == audioMasterVersion)
        return 2400;
    return 0;
}

TestEditor::TestEditor(long width, long height)
    : AEffGUIEditor(nullptr), plugin(std::make_unique<SynthPlugin>(&recordingHost))
{
    effect = plugin.get();
    rect = ERect{0, 0, static_cast<VstInt16>(height), static_cast<VstInt16>(width)};
    frame = new CFrame(CRect(0, 0, width, height), nullptr, this);
    clock.install(*frame);
    // Cleared last, so events sent while the plug-in and window were being set up are not counted.
    hostEvents().clear();
}

TestEditor::~TestEditor()
{
    // The frame goes here, while the plug-in, clock and reports still exist; members are destroyed
    // only after this body.
    delete frame;
    frame = nullptr;
}

void TestEditor::valueChanged(CDrawContext*, CControl* control)
{
    reports.push_back({control, control->getValue()});
    if (controls::isParameterTag(control->getTag()))
        plugin->setParameterAutomated(static_cast<VstInt32>(control->getTag()), control->getValue());
}

RecordingMenuChooser::RecordingMenuChooser()
{
    // The lambda holds this, so the object must stay in place while installed, and nested choosers
    // must end in reverse order.
    previous = gui::setMenuChooser(
        [this](COptionMenu& menu, CFrame*, const CRect& anchor)
        {
            Seen popup;
            for (long i = 0; i < menu.getNbEntries(); ++i)
            {
                popup.entries.push_back(menu.getEntryText(i));
                popup.greyed.push_back(menu.isGreyed(i));
            }
            popup.style = menu.getStyle();
            popup.tag = menu.getTag();
            popup.anchor = anchor;
            seen.push_back(popup);
            gui::MenuChoice choice;
            if (!choices.empty())
            {
                if (gui::isChoosable(menu, choices.front()))
                    choice = gui::MenuChoice{&menu, choices.front()};
                // Used up even when the entry cannot be chosen, so later choices stay matched to
                // their popups.
                choices.erase(choices.begin());
            }
            return choice;
        });
}

RecordingMenuChooser::~RecordingMenuChooser()
{
    gui::setMenuChooser(std::move(previous));
}

int countColour(const gui::PixelBuffer& pixels, const CRect& area, const CColor& colour)
{
    int n = 0;
    for (long y = area.top; y < area.bottom; ++y)
        for (long x = area.left; x < area.right; ++x)
            if (x >= 0 && y >= 0 && x < pixels.width && y < pixels.height &&
                pixelAt(pixels, static_cast<int>(x), static_cast<int>(y)) == colour)
                ++n;
    return n;
}

int countInk(const gui::PixelBuffer& pixels, const CRect& area, const CColor& ink, const CColor& background)
{
    const int in[3] = {ink.red, ink.green, ink.blue}, bg[3] = {background.red, background.green, background.blue};
    int widest = 0;
    // The channel where ink and background differ most gives the finest measure of the blend; a
    // tie keeps the earlier channel.
    for (int c = 1; c < 3; ++c)
        if (std::abs(in[c] - bg[c]) > std::abs(in[widest] - bg[widest]))
            widest = c;
    int n = 0;
    for (long y = area.top; y < area.bottom; ++y)
        for (long x = area.left; x < area.right; ++x)
        {
            if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
                continue;
            const CColor p = pixelAt(pixels, static_cast<int>(x), static_cast<int>(y));
            const int px[3] = {p.red, p.green, p.blue};
            const float weight = static_cast<float>(px[widest] - bg[widest]) / static_cast<float>(in[widest] - bg[widest]);
            // With background 40 and ink 240, a pixel of 140 weighs 0.5 and passes. Equal ink and
            // background divide by zero, and the negated test rejects the resulting NaN or
            // infinity.
            if (!(weight >= 0.5f && weight <= 1.01f))
                continue;
            bool blend = true;
            // The other channels must agree with that weight to within 4 levels, which allows for
            // rounding but drops other colours.
            for (int c = 0; c < 3; ++c)
                blend = blend && std::abs(px[c] - (bg[c] + weight * (in[c] - bg[c]))) <= 4.0f;
            n += blend ? 1 : 0;
        }
    return n;
}

gui::PixelBuffer renderKept(CView& view, const std::string& name, const CColor& background)
{
    const std::filesystem::path dir = std::filesystem::path(MIRN_BINARY_DIR) / "artifacts" / "controls";
    std::filesystem::create_directories(dir);
    gui::PixelBuffer pixels = gui::testing::renderView(view, background);
    EXPECT_TRUE(gui::writePng(pixels, (dir / (name + ".png")).c_str()));
    return pixels;
}

CColor numberedStripColour(long i)
{
    // Green keeps images 0 to 255 distinct; red wraps from image 26, where 260 is stored as 4.
    return CColor{static_cast<unsigned char>(10 * i), static_cast<unsigned char>(255 - i), 7, 255};
}

CBitmap* makeNumberedStrip(long w, long h, long count)
{
    auto* bitmap = new CBitmap(nullptr, w, h * count);
    for (long y = 0; y < h * count; ++y)
    {
        // Whole-number division: with h 16, rows 0 to 15 give image 0 and row 16 starts image 1.
        const CColor c = numberedStripColour(y / h);
        for (long x = 0; x < w; ++x)
            bitmap->getPixels()[static_cast<size_t>(y * w + x)] =
                0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
    }
    return bitmap;
}
} // namespace controlstest
