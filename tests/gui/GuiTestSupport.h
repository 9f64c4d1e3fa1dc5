#pragma once
// Helpers of the kit's tests: synthetic pictures, a recording listener and reference comparison.
#include "gui/Gui.h"
#include "gui/TestHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace guitest
{
// A picture of count images of w x h one above the other; image i is a box whose lit bar is i
// pixels wide, in colours that tell the images apart.
inline CBitmap* makeStrip(long w, long h, long count)
{
    auto* bitmap = new CBitmap(nullptr, w, h * count);
    COffscreenContext off(nullptr, w, h * count, CColor{24, 69, 112, 255});
    for (long i = 0; i < count; ++i)
    {
        const long top = i * h;
        off.setFrameColor(CColor{122, 199, 253, 255});
        off.drawRect(CRect(0, top, w - 1, top + h - 1));
        off.setFillColor(
            CColor{static_cast<unsigned char>(40 + (i * 200) / (count > 1 ? count - 1 : 1)), 231, 255, 255});
        off.fillRect(
            CRect(1, top + h / 2 - 2, 1 + (i * (w - 3)) / (count > 1 ? count - 1 : 1) + 1, top + h / 2 + 2));
    }
    for (long y = 0; y < h * count; ++y)
        for (long x = 0; x < w; ++x)
            bitmap->getPixels()[static_cast<size_t>(y * w + x)] = 0xFF000000u | off.getBuffer()->row(y)[x];
    return bitmap;
}

struct Recorder : CControlListener
{
    struct Report
    {
        CControl* control;
        float value;
    };
    std::vector<Report> reports;
    void valueChanged(CDrawContext*, CControl* control) override
    {
        reports.push_back({control, control->getValue()});
    }
};

// Compares pixels with tests/gui/reference/<name>.png and writes the actual picture into the build
// folder (gui-renders/<name>.png) to look at. With MIRN_UPDATE_REFERENCES set, the reference is
// rewritten instead.
inline void expectMatchesReference(const gui::PixelBuffer& pixels, const std::string& name)
{
    const std::string outDir = std::string(MIRN_BINARY_DIR) + "/gui-renders";
    (void)system(("mkdir -p '" + outDir + "'").c_str());
    ASSERT_TRUE(gui::writePng(pixels, (outDir + "/" + name + ".png").c_str()));
    const std::string reference = std::string(MIRN_SOURCE_DIR) + "/tests/gui/reference/" + name + ".png";
    if (getenv("MIRN_UPDATE_REFERENCES"))
    {
        ASSERT_TRUE(gui::writePng(pixels, reference.c_str()));
        return;
    }
    gui::PixelBuffer expected;
    ASSERT_TRUE(gui::readPng(reference.c_str(), expected)) << "missing reference " << reference;
    EXPECT_EQ(gui::testing::countDifferentPixels(pixels, expected), 0) << name << ": see " << outDir;
}
} // namespace guitest
