// The pictures of single controls: knob strips, buttons, menu fields, bar troughs and tabs.
#include "tools/skin/SkinPictures.h"

#include <cmath>

namespace skin
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kKnobImages = 65;
// The knob's scale runs clockwise from the lower left (225 degrees) to the lower right (-45).
constexpr double kScaleStart = 5 * kPi / 4;
constexpr double kScaleSweep = 3 * kPi / 2;

using namespace palette;

// The raised body shared by buttons and tabs: a shadow, a gradient face, a dark outline and a light
// top edge. lit raises the face's brightness.
void buttonBody(Canvas& c, double x0, double y0, double x1, double y1, double radius, bool lit,
                double opacity = 1)
{
    const Rgba top = lit ? Rgba{52, 112, 164, 1} : Rgba{36, 80, 122, 1};
    const Rgba bottom = lit ? Rgba{30, 78, 122, 1} : Rgba{19, 48, 80, 1};
    c.fillRoundRect(x0, y0, x1, y1, radius, solid(withAlpha(shadow, opacity)));
    c.fillRoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius - 1,
                    [&](double x, double y)
                    { return withAlpha(vertical(y0, top, y1, bottom)(x, y), opacity); });
    c.line(x0 + radius, y0 + 1.5, x1 - radius, y0 + 1.5, 1,
           solid(withAlpha(lit ? Rgba{130, 196, 240, 1} : Rgba{88, 138, 182, 1}, 0.8 * opacity)));
}

// A round lamp: dark when off; when on a glow around a bright core with a small highlight.
void lamp(Canvas& c, double cx, double cy, double radius, bool on)
{
    if (on)
    {
        c.fillCircle(cx, cy, radius + 2.5, solid(withAlpha(glow, 0.18)));
        c.fillCircle(cx, cy, radius + 1.2, solid(withAlpha(glow, 0.30)));
        c.fillCircle(cx, cy, radius, solid(glow));
        c.fillCircle(cx - radius * 0.3, cy - radius * 0.35, radius * 0.45, solid(withAlpha(bright, 0.9)));
    }
    else
    {
        c.fillCircle(cx, cy, radius + 0.6, solid(shadow));
        c.fillCircle(cx, cy, radius - 0.4, solid(Rgba{22, 54, 86, 1}));
        c.fillCircle(cx - radius * 0.3, cy - radius * 0.35, radius * 0.35, solid(withAlpha(dim, 0.35)));
    }
}

// A strip of count images of w x h, each drawn on its own canvas (so nothing spills into its
// neighbours) by paint (canvas, image index).
template <typename Painter> Canvas stack(int count, int w, int h, Painter paint)
{
    Canvas strip(w, h * count);
    for (int image = 0; image < count; ++image)
    {
        Canvas one(w, h);
        paint(one, image);
        strip.draw(one, 0, image * h);
    }
    return strip;
}

// The measures of a knob in pixels: those of the large strips, of the small ones, or scaled.
struct KnobSize
{
    double arcRadius, arcWidth, capRadius, pointerFrom, pointerInset, pointerWidth;
    KnobSize scaled(double s) const
    {
        return {arcRadius * s,   arcWidth * s,     capRadius * s,
                pointerFrom * s, pointerInset * s, pointerWidth * s};
    }
};
constexpr KnobSize kLargeKnob{15.0, 2.7, 10.6, 3.0, 1.6, 2.1};
constexpr KnobSize kSmallKnob{11.9, 2.3, 8.4, 2.2, 1.4, 1.8};

void paintKnob(Canvas& c, double cx, double cy, const KnobSize& k, double value, KnobKind kind)
{
    const double s = k.arcRadius / kLargeKnob.arcRadius; // for the fixed offsets below
    const double angle = kScaleStart - value * kScaleSweep;

    // The scale: a dark track over the whole sweep, lit from the minimum or the centre to the value.
    c.strokeArc(cx, cy, k.arcRadius, kScaleStart - kScaleSweep, kScaleStart, k.arcWidth + 1.2 * s,
                solid(shadow));
    c.strokeArc(cx, cy, k.arcRadius, kScaleStart - kScaleSweep, kScaleStart, k.arcWidth,
                solid(Rgba{22, 52, 84, 1}));
    double a0 = angle, a1 = kScaleStart;
    if (kind == KnobKind::bipolar)
    {
        a0 = std::min(angle, kPi / 2);
        a1 = std::max(angle, kPi / 2);
    }
    if (kind == KnobKind::bipolar || value > 0)
    {
        c.strokeArc(cx, cy, k.arcRadius, a0, a1, k.arcWidth + 2.2 * s, solid(withAlpha(text, 0.22)));
        c.strokeArc(cx, cy, k.arcRadius, a0, a1, k.arcWidth, solid(text));
    }

    // The cap: a shadow below, a rim lit from above, a face, then the pointer.
    const double r = k.capRadius;
    c.fillCircle(cx, cy + 1.2 * s, r + 0.8 * s, solid(withAlpha(shadow, 0.7)));
    auto along = [&](double radius, double a) {
        return std::pair{cx + radius * std::cos(a), cy - radius * std::sin(a)};
    };
    if (kind == KnobKind::master)
    {
        c.fillCircle(cx, cy, r, vertical(cy - r, Rgba{176, 204, 226, 1}, cy + r, Rgba{70, 96, 122, 1}));
        // Ridges round the rim, turning with the cap.
        for (int i = 0; i < 24; ++i)
        {
            const auto [x0, y0] = along(r - 2.2 * s, i * kPi / 12 + angle);
            const auto [x1, y1] = along(r - 0.4 * s, i * kPi / 12 + angle);
            c.line(x0, y0, x1, y1, 0.8 * s, solid(withAlpha(shadow, 0.45)));
        }
        c.fillCircle(cx, cy, r - 2.6 * s,
                     vertical(cy - r, Rgba{150, 178, 202, 1}, cy + r, Rgba{104, 132, 158, 1}));
        const auto [x0, y0] = along(r - 7.0 * s, angle);
        const auto [x1, y1] = along(r - 1.2 * s, angle);
        c.line(x0, y0, x1, y1, 2.2 * s, solid(Rgba{12, 34, 58, 1}));
        return;
    }
    c.fillCircle(cx, cy, r, vertical(cy - r, Rgba{96, 146, 190, 1}, cy + r, Rgba{22, 50, 82, 1}));
    c.fillCircle(cx, cy, r - 1.3 * s, vertical(cy - r, Rgba{52, 98, 142, 1}, cy + r, Rgba{30, 66, 102, 1}));
    const auto [x0, y0] = along(k.pointerFrom, angle);
    const auto [x1, y1] = along(r - k.pointerInset, angle);
    c.line(x0, y0, x1, y1, k.pointerWidth, solid(bright));
}
} // namespace

Canvas knobStrip(int w, int h, KnobKind kind)
{
    return stack(kKnobImages, w, h,
                 [&](Canvas& c, int image) {
                     paintKnob(c, w / 2.0, h / 2.0, w < 32 ? kSmallKnob : kLargeKnob,
                               image / double(kKnobImages - 1), kind);
                 });
}

void drawKnob(Canvas& c, double cx, double cy, double scale, double value, KnobKind kind)
{
    paintKnob(c, cx, cy, kLargeKnob.scaled(scale), value, kind);
}

Canvas oscillatorOnButton(char letter)
{
    constexpr int w = 31, h = 27;
    return stack(2, w, h,
                 [&](Canvas& c, int image)
                 {
                     const bool on = image == 1;
                     buttonBody(c, 1, 1, w - 1, h - 1, 4, on);
                     lamp(c, 8.5, h / 2.0, 3.2, on);
                     c.textInBox(std::string(1, letter), 14, Face::bold, 13, 0, w - 2, h, on ? bright : dim);
                 });
}

Canvas captionButton(const std::string& caption)
{
    constexpr int w = 31, h = 21;
    return stack(2, w, h,
                 [&](Canvas& c, int image)
                 {
                     const bool on = image == 1;
                     buttonBody(c, 1, 1, w - 1, h - 1, 3.5, on);
                     c.textInBox(caption, 9, Face::bold, 1, 1, w - 1, h - 4, on ? bright : dim);
                     // A lamp strip under the caption.
                     const double y = h - 5.5;
                     if (on)
                     {
                         c.line(8, y, w - 8, y, 3.2, solid(withAlpha(glow, 0.3)));
                         c.line(8, y, w - 8, y, 1.6, solid(glow));
                     }
                     else
                         c.line(8, y, w - 8, y, 1.6, solid(Rgba{14, 36, 60, 1}));
                 });
}

Canvas stepButton(bool plus)
{
    constexpr int w = 9, h = 17;
    return stack(3, w, h,
                 [&](Canvas& c, int image)
                 {
                     const bool dimmed = image == 0, down = image == 2;
                     buttonBody(c, 0, 1, w, h - 1, 2.5, down, dimmed ? 0.45 : 1);
                     const Rgba ink = dimmed ? withAlpha(dim, 0.55) : down ? bright : text;
                     const int mid = h / 2;
                     c.blendRect(2, mid, 7, mid + 1, ink);
                     if (plus)
                     {
                         c.blendRect(4, mid - 2, 5, mid, ink);
                         c.blendRect(4, mid + 1, 5, mid + 3, ink);
                     }
                 });
}

Canvas menuField(int w)
{
    constexpr int h = 16;
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, 2.5, solid(Rgba{64, 120, 168, 1}));
    c.fillRoundRect(0, 0, w, h - 1, 2.5, solid(shadow));
    c.fillRoundRect(1, 1, w - 1, h - 1, 1.5, vertical(1, well, h - 1, Rgba{14, 38, 64, 1}));
    return c;
}

Canvas barTrough(bool centred)
{
    constexpr int w = 100, h = 19;
    Canvas c(w, h);
    // The outline is rows 3 and 15 and columns 0 and 99; the bar fills rows 5..13, columns 2..97.
    c.setRect(0, 3, w, 16, edge);
    c.setRect(1, 4, w - 1, 15, well);
    c.setRect(1, 3, w - 1, 4, Rgba{36, 78, 118, 1});
    if (centred)
    {
        c.setRect(49, 0, 51, 3, text);
        c.setRect(49, 16, 51, 19, text);
        c.setRect(49, 5, 51, 14, Rgba{40, 86, 128, 1});
    }
    return c;
}

Canvas pageTab(const std::string& label)
{
    constexpr int w = 64, h = 19;
    return stack(2, w, h,
                 [&](Canvas& c, int image)
                 {
                     const bool lit = image == 1;
                     // Rounded above; the bottom row lies on the page area's top edge: an outline
                     // there for a tab that is not lit, open into the page for the lit one.
                     c.fillRoundRect(1, 1, w - 1, h + 4, 4, solid(lit ? edge : Rgba{34, 72, 108, 1}));
                     c.fillRoundRect(2, 2, w - 2, h + 4, 3,
                                     lit ? vertical(2, Rgba{44, 100, 150, 1}, h - 1, page)
                                         : vertical(2, Rgba{24, 58, 92, 1}, h, Rgba{15, 40, 66, 1}));
                     if (lit)
                     {
                         c.setRect(2, h - 1, w - 2, h, page);
                         c.line(5, 2.5, w - 5, 2.5, 1.6, solid(text));
                     }
                     else
                         c.setRect(0, h - 1, w, h, edge);
                     // 11 pixels, or 10 where a long label would touch the tab's sides.
                     const int size = Canvas::textWidth(label, 11, Face::bold) > w - 12 ? 10 : 11;
                     c.textInBox(label, size, Face::bold, 1, 2, w - 1, h - 1, lit ? bright : dim);
                 });
}

Canvas arrowButton(int w, Arrow arrow)
{
    constexpr int h = 16;
    return stack(2, w, h,
                 [&](Canvas& c, int image)
                 {
                     const bool down = image == 1;
                     buttonBody(c, 0.5, 0.5, w - 0.5, h - 0.5, 3, down);
                     const Paint ink = solid(down ? bright : text);
                     const double cx = w / 2.0, cy = h / 2.0 + (down ? 0.5 : 0);
                     switch (arrow)
                     {
                     case Arrow::up:
                         c.fillPolygon({{cx - 4, cy + 2.5}, {cx + 4, cy + 2.5}, {cx, cy - 2.5}}, ink);
                         break;
                     case Arrow::down:
                         c.fillPolygon({{cx - 4, cy - 2.5}, {cx + 4, cy - 2.5}, {cx, cy + 2.5}}, ink);
                         break;
                     case Arrow::top:
                         c.fillPolygon({{cx - 4, cy + 3.5}, {cx + 4, cy + 3.5}, {cx, cy - 1.5}}, ink);
                         c.line(cx - 4, cy - 3.5, cx + 4, cy - 3.5, 1.5, ink);
                         break;
                     case Arrow::parent:
                         c.fillPolygon({{cx - 5, cy - 1}, {cx - 1, cy - 4.5}, {cx - 1, cy + 2.5}}, ink);
                         c.line(cx - 1.5, cy - 1, cx + 3.5, cy - 1, 1.5, ink);
                         c.line(cx + 3.5, cy - 1, cx + 3.5, cy + 4, 1.5, ink);
                         break;
                     case Arrow::next:
                         c.fillPolygon({{cx - 2.5, cy - 4}, {cx - 2.5, cy + 4}, {cx + 3, cy}}, ink);
                         break;
                     case Arrow::previous:
                         c.fillPolygon({{cx + 2.5, cy - 4}, {cx + 2.5, cy + 4}, {cx - 3, cy}}, ink);
                         break;
                     }
                 });
}
} // namespace skin
