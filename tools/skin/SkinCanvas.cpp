/*
 * Draws antialiased shapes and bitmap-font text onto a pixel canvas and turns the result into a
 * PNG. Each shape method hands shape() a bounding box and a signed distance function; shape()
 * turns the distance into coverage, asks the Paint for a colour at that point and lets cover()
 * blend it. Text reaches cover() too, with coverage from the font's glyphs. All of them share px,
 * which holds colour premultiplied by alpha (colour 0..255, alpha 0..1), so code that writes px
 * directly must keep that form. argb() divides the alpha out again for savePng().
 */
#include "tools/skin/SkinCanvas.h"

#include "gui/Bitmap.h"
#include "gui/FontRaster.h"

#include <algorithm>
#include <cmath>

namespace skin
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Signed distance from (x, y) to a rectangle of corner radius r (negative inside).
double roundRectDistance(double x, double y, double x0, double y0, double x1, double y1, double r)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // A radius over half the shorter side is cut to that half, which gives a capsule or a circle.
    r = std::clamp(r, 0.0, std::min(hx, hy));
    // qx and qy are measured from the rectangle shrunk by r, so only a point beyond it on both
    // axes gets a rounded distance. For 0..10 squared with r = 2, the point (10, 5) gives qx = 2,
    // qy = -3 and a distance of 0, and the centre gives -5.
    const double qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

double segmentDistance(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // t is the nearest point's place along the segment; holding it to 0..1 gives lines round ends.
    // A segment of no length uses t = 0 and becomes a dot.
    const double t = length2 > 0 ? clamp01(((x - x0) * dx + (y - y0) * dy) / length2) : 0.0;
    const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}
} // namespace

// Scales the alpha the colour already has: 0.5 on an alpha of 0.8 gives 0.4.
Rgba withAlpha(const Rgba& c, double alpha)
{
    return Rgba{c.r, c.g, c.b, c.a * alpha};
}

Rgba mix(const Rgba& a, const Rgba& b, double t)
{
    t = clamp01(t);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Paint solid(const Rgba& c)
{
    return [c](double, double) { return c; };
}

// Above y0 and below y1 the end colours carry on, because mix() clamps t. With y1 at or above y0
// the paint is top throughout.
Paint vertical(double y0, const Rgba& top, double y1, const Rgba& bottom)
{
    return [=](double, double y) { return mix(top, bottom, y1 > y0 ? (y - y0) / (y1 - y0) : 0.0); };
}

// px is sized from w, so w must be declared before px in the class.
Canvas::Canvas(int width, int height)
    : w(std::max(width, 0)), h(std::max(height, 0)), px(static_cast<size_t>(w) * h)
{
}

void Canvas::cover(int x, int y, const Rgba& c, double coverage)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    // c is not premultiplied, so its channels are multiplied by a here, while the pixel's stored
    // channels are only scaled by 1 - a.
    const double a = clamp01(c.a * coverage);
    if (a <= 0)
        return;
    Pixel& p = px[static_cast<size_t>(y) * w + x];
    p.r = c.r * a + p.r * (1 - a);
    p.g = c.g * a + p.g * (1 - a);
    p.b = c.b * a + p.b * (1 - a);
    p.a = a + p.a * (1 - a);
}

void Canvas::shape(double x0, double y0, double x1, double y1,
                   const std::function<double(double, double)>& distance, const Paint& paint)
{
    // The box is widened by a pixel for the soft edge and clipped to the canvas; ix1 and iy1 are
    // exclusive.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(w, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(h, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x)
        {
            const double cx = x + 0.5, cy = y + 0.5;
            // The edge is a one-pixel ramp around distance 0: a pixel centre 0.25 outside is
            // covered 0.25, one on the edge 0.5, and one 0.5 or more inside fully.
            const double coverage = clamp01(0.5 - distance(cx, cy));
            if (coverage > 0)
                cover(x, y, paint(cx, cy), coverage);
        }
}

void Canvas::fillRoundRect(double x0, double y0, double x1, double y1, double radius, const Paint& paint)
{
    shape(
        x0, y0, x1, y1, [=](double x, double y) { return roundRectDistance(x, y, x0, y0, x1, y1, radius); },
        paint);
}

void Canvas::strokeRoundRect(double x0, double y0, double x1, double y1, double radius, double lineWidth,
                             const Paint& paint)
{
    shape(
        x0, y0, x1, y1,
        [=](double x, double y)
        {
            const double outer = roundRectDistance(x, y, x0, y0, x1, y1, radius);
            const double inner = roundRectDistance(x, y, x0 + lineWidth, y0 + lineWidth, x1 - lineWidth,
                                                   y1 - lineWidth, std::max(0.0, radius - lineWidth));
            // Inside the outer outline and outside the inner one, so the stroke lies wholly within
            // the given rectangle.
            return std::max(outer, -inner);
        },
        paint);
}

void Canvas::fillCircle(double cx, double cy, double radius, const Paint& paint)
{
    shape(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; }, paint);
}

// Angles are in radians, counterclockwise from the right, since y is flipped; a1 must not be less
// than a0. The line is centred on the radius.
void Canvas::strokeArc(double cx, double cy, double radius, double a0, double a1, double lineWidth,
                       const Paint& paint)
{
    const double e = radius + lineWidth / 2;
    const double ex0 = cx + radius * std::cos(a0), ey0 = cy - radius * std::sin(a0);
    const double ex1 = cx + radius * std::cos(a1), ey1 = cy - radius * std::sin(a1);
    shape(
        cx - e, cy - e, cx + e, cy + e,
        [=](double x, double y)
        {
            double angle = std::atan2(cy - y, x - cx);
            // atan2 returns -pi..pi, so the angle is moved into the turn that starts at a0. With
            // a0 = pi/2, a point at -pi/2 becomes 3pi/2 and can be compared with a1.
            while (angle < a0)
                angle += 2 * kPi;
            while (angle >= a0 + 2 * kPi)
                angle -= 2 * kPi;
            double d;
            if (angle <= a1)
                d = std::fabs(std::hypot(x - cx, y - cy) - radius);
            else
                d = std::min(std::hypot(x - ex0, y - ey0), std::hypot(x - ex1, y - ey1));
            return d - lineWidth / 2;
        },
        paint);
}

void Canvas::line(double x0, double y0, double x1, double y1, double lineWidth, const Paint& paint)
{
    const double e = lineWidth / 2;
    shape(
        std::min(x0, x1) - e, std::min(y0, y1) - e, std::max(x0, x1) + e, std::max(y0, y1) + e,
        [=](double x, double y) { return segmentDistance(x, y, x0, y0, x1, y1) - e; }, paint);
}

// The corners must form a convex polygon, in either direction, as the fill is the area inside
// every edge's line.
void Canvas::fillPolygon(const std::vector<std::pair<double, double>>& corners, const Paint& paint)
{
    if (corners.size() < 3)
        return;
    double area = 0, bx0 = corners[0].first, by0 = corners[0].second, bx1 = bx0, by1 = by0;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const auto& [ax, ay] = corners[i];
        const auto& [nx, ny] = corners[(i + 1) % corners.size()];
        // Sums to twice the signed area; with y down it is positive for corners running clockwise
        // on screen, and its sign makes the edge normals point outward.
        area += ax * ny - nx * ay;
        bx0 = std::min(bx0, ax), by0 = std::min(by0, ay), bx1 = std::max(bx1, ax), by1 = std::max(by1, ay);
    }
    const double turn = area > 0 ? 1.0 : -1.0;
    shape(
        bx0, by0, bx1, by1,
        [&corners, turn](double x, double y)
        {
            double d = -1e9;
            for (size_t i = 0; i < corners.size(); ++i)
            {
                const auto& [ax, ay] = corners[i];
                const auto& [nx, ny] = corners[(i + 1) % corners.size()];
                const double ex = nx - ax, ey = ny - ay, length = std::hypot(ex, ey);
                if (length <= 0)
                    continue;
                // Outward normal for the polygon's turning direction (y down).
                const double ox = turn * ey / length, oy = -turn * ex / length;
                d = std::max(d, (x - ax) * ox + (y - ay) * oy);
            }
            return d;
        },
        paint);
}

// Replaces pixels instead of blending, so a transparent colour clears the area. It bypasses
// cover() and premultiplies here.
void Canvas::setRect(int x0, int y0, int x1, int y1, const Rgba& c)
{
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
            px[static_cast<size_t>(y) * w + x] = Pixel{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::blendRect(int x0, int y0, int x1, int y1, const Rgba& c)
{
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
            cover(x, y, c, 1);
}

int Canvas::textWidth(const std::string& s, int sizePx, Face face, int tracking)
{
    int width = 0;
    // Tracking goes between characters, not after the last: three advances of 6 with tracking 1
    // make 20. The unsigned cast keeps bytes above 127 from becoming negative.
    for (size_t i = 0; i < s.size(); ++i)
        width += gui::fonts::glyph(sizePx, static_cast<int>(face), static_cast<unsigned char>(s[i])).advance +
                 (i + 1 < s.size() ? tracking : 0);
    return width;
}

int Canvas::capHeight(int sizePx, Face face)
{
    return gui::fonts::glyph(sizePx, static_cast<int>(face), 'H').top;
}

// y is the baseline, and x is the left edge, centre or right edge of the text according to align.
int Canvas::text(const std::string& s, int sizePx, Face face, int x, int y, Align align, const Rgba& c,
                 int tracking)
{
    const int width = textWidth(s, sizePx, face, tracking);
    int pen = align == Align::left ? x : align == Align::centre ? x - width / 2 : x - width;
    for (unsigned char ch : s)
    {
        const gui::fonts::Glyph& g = gui::fonts::glyph(sizePx, static_cast<int>(face), ch);
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
            {
                const uint8_t coverage = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (coverage)
                    cover(pen + g.left + col, y - g.top + row, c, coverage / 255.0);
            }
        pen += g.advance + tracking;
    }
    return width;
}

void Canvas::textInBox(const std::string& s, int sizePx, Face face, int x0, int y0, int x1, int y1,
                       const Rgba& c, int tracking)
{
    const int cap = capHeight(sizePx, face);
    // Centres the capitals' height and ignores descenders. For a box from 10 to 30 and capitals 8
    // high the baseline is 24, leaving 6 rows above and below.
    const int baseline = (y0 + y1 + cap) / 2;
    const int width = textWidth(s, sizePx, face, tracking);
    text(s, sizePx, face, (x0 + x1 - width) / 2, baseline, Align::left, c, tracking);
}

void Canvas::draw(const Canvas& src, int x, int y, bool turned)
{
    for (int sy = 0; sy < src.h; ++sy)
        for (int sx = 0; sx < src.w; ++sx)
        {
            const Pixel& s = src.px[static_cast<size_t>(sy) * src.w + sx];
            if (s.a <= 0)
                continue;
            // Turned means a quarter turn counterclockwise: the source's right column becomes the
            // top row, and the result is src.h wide and src.w high.
            const int tx = turned ? x + sy : x + sx;
            const int ty = turned ? y + src.w - 1 - sx : y + sy;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            Pixel& d = px[static_cast<size_t>(ty) * w + tx];
            // The source is already premultiplied, so its channels are added without multiplying
            // by its alpha.
            d.r = s.r + d.r * (1 - s.a);
            d.g = s.g + d.g * (1 - s.a);
            d.b = s.b + d.b * (1 - s.a);
            d.a = s.a + d.a * (1 - s.a);
        }
}

// The result is always cw by ch; pixels that fall outside this canvas keep their initial value.
Canvas Canvas::crop(int x, int y, int cw, int ch) const
{
    Canvas out(cw, ch);
    for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx)
            if (x + xx >= 0 && y + yy >= 0 && x + xx < w && y + yy < h)
                out.px[static_cast<size_t>(yy) * cw + xx] = px[static_cast<size_t>(y + yy) * w + x + xx];
    return out;
}

std::vector<uint32_t> Canvas::argb() const
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i)
    {
        const Pixel& p = px[i];
        const auto a = static_cast<uint32_t>(std::lround(clamp01(p.a) * 255));
        // Skipping pixels whose alpha rounds to 0 also keeps the division by p.a below away from
        // zero.
        if (a == 0)
        {
            out[i] = 0x00FFFFFFu;
            continue;
        }
        // Undoes the premultiplication: a stored 100 at alpha 0.5 comes out as 200.
        auto channel = [&](double v)
        { return static_cast<uint32_t>(std::lround(std::clamp(v / p.a, 0.0, 255.0))); };
        out[i] = (a << 24) | (channel(p.r) << 16) | (channel(p.g) << 8) | channel(p.b);
    }
    return out;
}

bool savePng(const Canvas& canvas, const std::string& path)
{
    return gui::writePngRgba(canvas.argb(), canvas.width(), canvas.height(), path.c_str());
}
} // namespace skin
