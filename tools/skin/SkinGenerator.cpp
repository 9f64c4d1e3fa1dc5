// Draws the editor's 43 skin pictures into a folder as <id>.png: mirn_skin_generator <folder>
// [<preview.png>]. The optional second file gets a sheet of all pictures side by side, for looking
// at them together. Each picture's size and image count are checked against the table below
// before anything is written. The output depends on nothing but this program and the font files,
// so every build writes the same bytes.

#include "gui/FontRaster.h"
#include "tools/skin/SkinPictures.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
using skin::Canvas;

struct Picture
{
    int id;
    int width, imageHeight, images; // a strip of images, one above the other
    std::function<Canvas()> make;
};

std::vector<Picture> pictures()
{
    using skin::Arrow;
    using skin::KnobKind;
    std::vector<Picture> list = {
        {10001, 851, 631, 1, skin::mainPanel},
        {10100, 851, 631, 1, skin::infoScreen},
        {10002, 35, 35, 65, [] { return skin::knobStrip(35, 35, KnobKind::bipolar); }},
        {10003, 35, 35, 65, [] { return skin::knobStrip(35, 35, KnobKind::unipolar); }},
        {10004, 35, 35, 65, [] { return skin::knobStrip(35, 35, KnobKind::master); }},
        {10005, 29, 28, 65, [] { return skin::knobStrip(29, 28, KnobKind::bipolar); }},
        {10006, 29, 28, 65, [] { return skin::knobStrip(29, 28, KnobKind::unipolar); }},
        {10007, 100, 19, 1, [] { return skin::barTrough(true); }},
        {10008, 100, 19, 1, [] { return skin::barTrough(false); }},
        {10020, 31, 21, 2, [] { return skin::captionButton("INV"); }},
        {10021, 31, 21, 2, [] { return skin::captionButton("KEY"); }},
        {10030, 186, 16, 1, [] { return skin::menuField(186); }},
        {10031, 77, 16, 1, [] { return skin::menuField(77); }},
        {10032, 60, 16, 1, [] { return skin::menuField(60); }},
        {10035, 42, 16, 1, [] { return skin::menuField(42); }},
        {10033, 9, 17, 3, [] { return skin::stepButton(false); }},
        {10034, 9, 17, 3, [] { return skin::stepButton(true); }},
        {10060, 15, 16, 2, [] { return skin::arrowButton(15, Arrow::up); }},
        {10061, 15, 16, 2, [] { return skin::arrowButton(15, Arrow::down); }},
        {10062, 16, 16, 2, [] { return skin::arrowButton(16, Arrow::top); }},
        {10063, 16, 16, 2, [] { return skin::arrowButton(16, Arrow::parent); }},
        {10064, 26, 16, 2, [] { return skin::arrowButton(26, Arrow::next); }},
        {10065, 26, 16, 2, [] { return skin::arrowButton(26, Arrow::previous); }},
    };
    for (int i = 0; i < 6; ++i)
        list.push_back({10010 + i, 31, 27, 2, [i] { return skin::oscillatorOnButton(char('A' + i)); }});
    // Page tabs 0 to 11, then the two other labels of tab 9 (its picture follows the play mode).
    const char* const tabs[14] = {"Presets",  "Easy",      "Alg", "PD/WS",  "Env", "Multi-Env", "LFO", "Mods",
                                  "Step Seq", "Sequencer", "FX",  "Global", "Arp", "Arp / Seq"};
    for (int i = 0; i < 14; ++i)
        list.push_back(
            {10040 + i, 64, 19, 2, [label = std::string(tabs[i])] { return skin::pageTab(label); }});
    std::sort(list.begin(), list.end(), [](const Picture& a, const Picture& b) { return a.id < b.id; });
    return list;
}

// All pictures on one sheet, in rows, on the page background, each strip cut to its first images.
Canvas previewSheet(const std::vector<std::pair<Picture, Canvas>>& drawn)
{
    constexpr int kGap = 12, kSheetWidth = 1760, kStripRows = 260;
    int x = kGap, y = kGap, rowHeight = 0;
    std::vector<std::tuple<const Canvas*, int, int, int>> places; // canvas, x, y, height shown
    for (const auto& [picture, canvas] : drawn)
    {
        const int shown = std::min(canvas.height(), picture.images > 1 ? kStripRows : canvas.height());
        if (x + canvas.width() + kGap > kSheetWidth)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.emplace_back(&canvas, x, y, shown);
        x += canvas.width() + kGap;
        rowHeight = std::max(rowHeight, shown);
    }
    Canvas sheet(kSheetWidth, y + rowHeight + kGap);
    sheet.setRect(0, 0, sheet.width(), sheet.height(), skin::palette::page);
    for (const auto& [canvas, px, py, shown] : places)
        sheet.draw(canvas->crop(0, 0, canvas->width(), shown), px, py);
    return sheet;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> [<preview.png>]\n", argv[0]);
        return 2;
    }
    if (!gui::fonts::available())
    {
        std::fprintf(stderr, "%s: the Liberation Sans font files are missing (fonts-liberation2)\n", argv[0]);
        return 1;
    }
    const std::string out = argv[1];
    std::vector<std::pair<Picture, Canvas>> drawn;
    for (const Picture& picture : pictures())
    {
        Canvas canvas = picture.make();
        if (canvas.width() != picture.width || canvas.height() != picture.imageHeight * picture.images)
        {
            std::fprintf(stderr, "internal error: picture %d is %d x %d, not %d x %d\n", picture.id,
                         canvas.width(), canvas.height(), picture.width,
                         picture.imageHeight * picture.images);
            return 1;
        }
        drawn.emplace_back(picture, std::move(canvas));
    }
    if (drawn.size() != 43)
    {
        std::fprintf(stderr, "internal error: %zu pictures\n", drawn.size());
        return 1;
    }
    for (const auto& [picture, canvas] : drawn)
    {
        const std::string path = out + "/" + std::to_string(picture.id) + ".png";
        if (!skin::savePng(canvas, path))
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (argc == 3 && !skin::savePng(previewSheet(drawn), argv[2]))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
