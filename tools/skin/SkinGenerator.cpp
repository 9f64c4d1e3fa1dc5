// Draws the editor's 43 skin pictures into a folder: mirn_skin_generator <folder>. Each picture is
// written as <id>.png. One look for all of them: a dark-blue panel, light-blue lines and lit parts,
// no captions (the editor draws its texts itself). Pictures of several images hold them one above
// the other. Everything is computed from integer geometry, so the output is the same on every run.

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr CColor kPanel{24, 69, 112, 255};    // page background and box fill
constexpr CColor kDeep{14, 40, 68, 255};      // window body
constexpr CColor kLine{122, 199, 253, 255};   // outlines, lit parts
constexpr CColor kDivider{73, 134, 182, 255}; // separators, unlit parts
constexpr CColor kCurve{160, 231, 255, 255};  // highlights
constexpr CColor kDim{40, 88, 130, 255};      // unlit ring
constexpr double kPi = 3.14159265358979323846;

// A picture being drawn: ARGB pixels, fully opaque unless a painter clears them.
struct Picture
{
    int width, height;
    std::vector<uint32_t> argb;
    Picture(int w, int h) : width(w), height(h), argb(static_cast<size_t>(w) * h, 0) {}

    // Draws with the kit's context on an opaque copy and takes the result back (alpha 255).
    void draw(const std::function<void(CDrawContext&)>& painter, const CColor& background = kPanel)
    {
        COffscreenContext off(nullptr, width, height, background);
        painter(off);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb[static_cast<size_t>(y) * width + x] = 0xFF000000u | off.getBuffer()->row(y)[x];
    }
    void set(int x, int y, const CColor& c, double alpha)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
        argb[static_cast<size_t>(y) * width + x] =
            (a << 24) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
    }
    bool save(const std::string& folder, int id) const
    {
        const std::string path = folder + "/" + std::to_string(id) + ".png";
        return gui::writePngRgba(argb, width, height, path.c_str());
    }
};

void box(CDrawContext& c, const CRect& r, const CColor& fill, const CColor& line)
{
    c.setFillColor(fill);
    c.fillRect(CRect(r.left - 1, r.top - 1, r.right, r.bottom));
    c.setFrameColor(line);
    c.drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
}

// A rounded bevel box: fill, outline and a lighter top edge.
void bevel(CDrawContext& c, const CRect& r, const CColor& fill, const CColor& line)
{
    box(c, r, fill, line);
    c.setFrameColor(kCurve);
    c.drawLine(CPoint(r.left + 1, r.top + 1), CPoint(r.right - 1, r.top + 1));
}

// One knob image of size w x h at value v (0..1) into pic at row top. bipolar knobs light from the
// top centre outwards; the pointer and ring follow the kit knob's angles (5 pi / 4 to -pi / 4).
void drawKnob(Picture& pic, int top, int w, int h, double v, bool bipolar, bool master)
{
    const double cx = w / 2.0, cy = h / 2.0;
    const double outer = std::min(w, h) / 2.0 - 0.5, inner = outer - (master ? 4.5 : 3.5);
    const double start = 5 * kPi / 4, range = -3 * kPi / 2;
    const double valueAngle = start + v * range;
    const double from = bipolar ? kPi / 2 : start;
    constexpr int kSub = 4; // 4 x 4 samples per pixel
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double r = 0, g = 0, b = 0, coverage = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                {
                    const double px = x + (sx + 0.5) / kSub - cx, py = cy - (y + (sy + 0.5) / kSub);
                    const double d = std::sqrt(px * px + py * py);
                    if (d > outer)
                        continue;
                    CColor c;
                    if (d >= inner)
                    {
                        // Travel from the start angle, clockwise, in 0..2 pi.
                        double a = std::atan2(py, px);
                        double t = start - a;
                        while (t < 0)
                            t += 2 * kPi;
                        while (t >= 2 * kPi)
                            t -= 2 * kPi;
                        const double tv = start - valueAngle, tf = start - from;
                        const bool onScale = t <= -range;
                        const bool lit = onScale && t >= std::min(tv, tf) && t <= std::max(tv, tf);
                        c = lit ? kLine : (onScale ? kDim : kDeep);
                    }
                    else
                    {
                        // The cap: a disc with a light rim and a pointer towards the value.
                        const double ux = std::cos(valueAngle), uy = std::sin(valueAngle);
                        const double along = px * ux + py * uy, across = std::fabs(-px * uy + py * ux);
                        if (along > inner * 0.25 && along < inner - 1 && across < 1.1)
                            c = kCurve;
                        else if (d > inner - 1.2)
                            c = kDivider;
                        else
                            c = master ? CColor{30, 80, 128, 255} : kPanel;
                    }
                    r += c.red, g += c.green, b += c.blue;
                    coverage += 1;
                }
            if (coverage == 0)
                continue;
            const CColor avg{static_cast<unsigned char>(std::lround(r / coverage)),
                             static_cast<unsigned char>(std::lround(g / coverage)),
                             static_cast<unsigned char>(std::lround(b / coverage)), 255};
            pic.set(x, top + y, avg, coverage / (kSub * kSub));
        }
}

Picture knobStrip(int w, int h, bool bipolar, bool master)
{
    Picture pic(w, h * 65);
    for (int i = 0; i < 65; ++i)
        drawKnob(pic, i * h, w, h, i / 64.0, bipolar, master);
    return pic;
}

// A two-image (or three-image) button strip drawn by painter (image index, image rectangle).
Picture strip(int w, int h, int count, const std::function<void(CDrawContext&, int, const CRect&)>& painter)
{
    Picture pic(w, h * count);
    pic.draw(
        [&](CDrawContext& c)
        {
            for (int i = 0; i < count; ++i)
                painter(c, i, CRect(0, i * h, w, (i + 1) * h));
        });
    return pic;
}

// A small lamp (LED) centred in r, lit or not.
void lamp(CDrawContext& c, const CRect& r, bool lit)
{
    const long cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    c.setFillColor(lit ? kCurve : kDeep);
    c.setFrameColor(lit ? kLine : kDivider);
    c.drawEllipse(CRect(cx - 4, cy - 4, cx + 5, cy + 5), kDrawFilledAndStroked);
}

void arrow(CDrawContext& c, const CRect& r, int direction,
           const CColor& color) // 0 up, 1 down, 2 left, 3 right
{
    const long cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    c.setFrameColor(color);
    for (long k = 0; k < 4; ++k)
    {
        switch (direction)
        {
        case 0:
            c.drawLine(CPoint(cx - k, cy - 2 + k), CPoint(cx + k + 1, cy - 2 + k));
            break;
        case 1:
            c.drawLine(CPoint(cx - k, cy + 1 - k), CPoint(cx + k + 1, cy + 1 - k));
            break;
        case 2:
            c.drawLine(CPoint(cx - 2 + k, cy - k), CPoint(cx - 2 + k, cy + k + 1));
            break;
        default:
            c.drawLine(CPoint(cx + 1 - k, cy - k), CPoint(cx + 1 - k, cy + k + 1));
            break;
        }
    }
}

Picture panel(bool info)
{
    Picture pic(851, 631);
    pic.draw(
        [&](CDrawContext& c)
        {
            // Outer frame.
            c.setFrameColor(kDivider);
            c.drawRect(CRect(2, 2, 848, 628));
            if (info)
            {
                box(c, CRect(120, 120, 731, 511), kPanel, kLine);
                for (int i = 0; i < 5; ++i)
                {
                    c.setFrameColor(i % 2 ? kDivider : kLine);
                    c.drawLine(CPoint(160, 200 + i * 50), CPoint(691, 200 + i * 50));
                }
                box(c, CRect(660, 578, 814, 613), kPanel, kDivider);
                return;
            }
            // The six oscillator columns, 132 pixels each from x 43.
            for (int i = 0; i < 6; ++i)
            {
                const long x = 43 + 132 * i;
                box(c, CRect(x, 10, x + 128, 262), kPanel, kDivider);
                c.setFrameColor(kDivider);
                c.drawLine(CPoint(x + 4, 110), CPoint(x + 124, 110));
            }
            // The filter band.
            for (int f = 0; f < 2; ++f)
            {
                const long x = 43 + 396 * f;
                box(c, CRect(x, 270, x + 392, 342), kPanel, kDivider);
            }
            // Tab row shadow and page area frame (the page container paints its inside).
            c.setFrameColor(kLine);
            c.drawLine(CPoint(38, 369), CPoint(814, 369));
            box(c, CRect(36, 370, 816, 562), kPanel, kLine);
            // Status strip: display, program menu, master knob and info area.
            box(c, CRect(326, 570, 524, 614), kPanel, kDivider);
            box(c, CRect(530, 568, 577, 613), kPanel, kDivider);
            box(c, CRect(660, 578, 814, 613), kPanel, kDivider);
            c.setFillColor(kDivider);
            for (int i = 0; i < 12; ++i)
                c.fillRect(CRect(46 + i * 20, 590, 58 + i * 20, 596));
        },
        kDeep);
    return pic;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::vector<std::pair<int, Picture>> pictures;

    pictures.emplace_back(10001, panel(false));
    pictures.emplace_back(10100, panel(true));
    pictures.emplace_back(10002, knobStrip(35, 35, true, false));
    pictures.emplace_back(10003, knobStrip(35, 35, false, false));
    pictures.emplace_back(10004, knobStrip(35, 35, false, true));
    pictures.emplace_back(10005, knobStrip(29, 28, true, false));
    pictures.emplace_back(10006, knobStrip(29, 28, false, false));

    // Bars, 100 x 19: an outline on rows 3 and 15; the centred bar has a centre mark.
    for (int id : {10007, 10008})
    {
        Picture bar(100, 19);
        bar.draw(
            [&](CDrawContext& c)
            {
                box(c, CRect(0, 3, 100, 16), kDeep, kDivider);
                if (id == 10007)
                {
                    c.setFrameColor(kLine);
                    c.drawLine(CPoint(49, 1), CPoint(49, 18));
                    c.drawLine(CPoint(50, 1), CPoint(50, 18));
                }
            });
        pictures.emplace_back(id, std::move(bar));
    }
    // Oscillator on buttons A to F (two images 31 x 27), invert and keytrack (31 x 21).
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(
            10010 + i,
            strip(31, 27, 2,
                  [](CDrawContext& c, int image, const CRect& r)
                  {
                      bevel(c, r, image ? CColor{34, 96, 150, 255} : kPanel, image ? kLine : kDivider);
                      lamp(c, r, image == 1);
                  }));
    for (int id : {10020, 10021})
        pictures.emplace_back(
            id, strip(31, 21, 2,
                      [id](CDrawContext& c, int image, const CRect& r)
                      {
                          bevel(c, r, image ? CColor{34, 96, 150, 255} : kPanel, image ? kLine : kDivider);
                          c.setFrameColor(image ? kCurve : kDivider);
                          const long cy = (r.top + r.bottom) / 2;
                          if (id == 10020) // a wave and its mirror image
                          {
                              c.drawLine(CPoint(r.left + 8, cy + 3), CPoint(r.left + 15, cy - 4));
                              c.drawLine(CPoint(r.left + 15, cy - 4), CPoint(r.left + 23, cy + 4));
                          }
                          else // a keyboard sketch
                              for (long k = 0; k < 4; ++k)
                                  c.drawLine(CPoint(r.left + 9 + k * 4, cy - 4),
                                             CPoint(r.left + 9 + k * 4, cy + 5));
                      }));
    // Menu and display backgrounds.
    const std::pair<int, int> menus[] = {{10030, 186}, {10031, 77}, {10032, 60}, {10035, 42}};
    for (auto [id, w] : menus)
    {
        Picture pic(w, 16);
        pic.draw(
            [&, w = w](CDrawContext& c)
            {
                box(c, CRect(0, 0, w, 16), kDeep, kDivider);
                c.setFrameColor(kPanel);
                c.drawLine(CPoint(1, 1), CPoint(w - 1, 1));
            });
        pictures.emplace_back(id, std::move(pic));
    }
    // Minus and plus buttons: greyed, up, down (9 x 17 each).
    for (int id : {10033, 10034})
        pictures.emplace_back(
            id,
            strip(
                9, 17, 3,
                [id](CDrawContext& c, int image, const CRect& r)
                {
                    const CColor ink = image == 0 ? kPanel : (image == 2 ? kCurve : kLine);
                    box(c, r, image == 2 ? CColor{34, 96, 150, 255} : kDeep, image == 0 ? kPanel : kDivider);
                    c.setFrameColor(ink);
                    const long cy = (r.top + r.bottom) / 2;
                    c.drawLine(CPoint(r.left + 2, cy), CPoint(r.left + 7, cy));
                    if (id == 10034)
                        c.drawLine(CPoint(r.left + 4, cy - 2), CPoint(r.left + 4, cy + 3));
                }));
    // Page tabs 10040 to 10053 (two images 64 x 19: off, on).
    for (int i = 0; i < 14; ++i)
        pictures.emplace_back(10040 + i,
                              strip(64, 19, 2,
                                    [i](CDrawContext& c, int image, const CRect& r)
                                    {
                                        bevel(c, CRect(r.left, r.top + 1, r.right, r.bottom),
                                              image ? kPanel : kDeep, image ? kLine : kDivider);
                                        if (i >= 12) // the other two looks of tab 9: a mark in the corner
                                        {
                                            c.setFillColor(kCurve);
                                            c.fillRect(CRect(r.right - 8 - (i - 12) * 4, r.top + 3,
                                                             r.right - 4 - (i - 12) * 4, r.top + 7));
                                        }
                                    }));
    // Arrow buttons (two images, up and down): scroll up 10060, down 10061 (15 wide), top 10062,
    // parent 10063 (16 wide), next 10064 and previous 10065 (26 wide).
    const struct
    {
        int id, width, direction;
        bool bar;
    } arrows[] = {{10060, 15, 0, false}, {10061, 15, 1, false}, {10062, 16, 0, true},
                  {10063, 16, 2, true},  {10064, 26, 3, false}, {10065, 26, 2, false}};
    for (auto a : arrows)
        pictures.emplace_back(
            a.id, strip(a.width, 16, 2,
                        [a](CDrawContext& c, int image, const CRect& r)
                        {
                            bevel(c, r, image ? CColor{34, 96, 150, 255} : kDeep, image ? kLine : kDivider);
                            arrow(c, r, a.direction, image ? kCurve : kLine);
                            if (a.bar)
                            {
                                c.setFrameColor(image ? kCurve : kLine);
                                c.drawLine(CPoint(r.left + 4, r.top + 3), CPoint(r.right - 4, r.top + 3));
                            }
                        }));

    if (pictures.size() != 43)
    {
        std::fprintf(stderr, "internal error: %zu pictures\n", pictures.size());
        return 1;
    }
    for (const auto& [id, pic] : pictures)
        if (!pic.save(out, id))
        {
            std::fprintf(stderr, "cannot write %s/%d.png\n", out.c_str(), id);
            return 1;
        }
    return 0;
}
