#include "controls/LineDrawing.h"

#include "gui/DrawContext.h"

#include <cmath>

namespace
{
// Coordinates farther out than this cannot touch any buffer the kit draws into; steps beyond it
// are skipped before they are converted to integers.
constexpr float kCoordinateLimit = 1 << 24;

bool usable(float v)
{
    return std::isfinite(v) && std::fabs(v) < kCoordinateLimit;
}

// The pixels a line may paint: the context's clip rectangle (the view being drawn, inside the
// buffer), in the context's coordinates.
struct Plotter
{
    CDrawContext* context;
    CRect clip;
    CColor colour;

    // Blends pixel (x, y) towards the frame colour by weight w (0..1).
    void plot(float x, float y, float w) const
    {
        if (!usable(x) || !usable(y))
            return;
        const long px = static_cast<long>(x), py = static_cast<long>(y);
        if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom)
            return;
        const CPoint at(px, py);
        const CColor old = context->getPoint(at);
        const auto blend = [w](unsigned char frame, unsigned char previous)
        {
            const float v = w * static_cast<float>(frame) + (1.0f - w) * static_cast<float>(previous);
            const int c = static_cast<int>(v);
            return static_cast<unsigned char>(c < 0 ? 0 : (c > 255 ? 255 : c));
        };
        context->drawPoint(at, CColor{blend(colour.red, old.red), blend(colour.green, old.green),
                                      blend(colour.blue, old.blue), 255});
    }
};

// One line along its major axis u (x for an x-major line), with v the minor axis. plotAt maps (u, v)
// back to (x, y). The ends are ordered so that u0 < u1.
template <class PlotAt>
void drawMajor(float u0, float v0, float u1, float v1, long clipLow, long clipHigh, PlotAt plotAt)
{
    const float g = (v1 - v0) / (u1 - u0);
    // Ends far beyond the clip rectangle move along the line to just outside it (the pixels of the
    // moved ends fall outside and are clipped), so a line of any length costs its visible part.
    const double margin = 4;
    if (u0 < clipLow - margin)
    {
        v0 = static_cast<float>(v0 + (static_cast<double>(v1) - v0) * ((clipLow - margin) - u0) / (static_cast<double>(u1) - u0));
        u0 = static_cast<float>(clipLow - margin);
    }
    if (u1 > clipHigh + margin)
    {
        v1 = static_cast<float>(v1 - (static_cast<double>(v1) - v0) * (u1 - (clipHigh + margin)) / (static_cast<double>(u1) - u0));
        u1 = static_cast<float>(clipHigh + margin);
    }
    if (u1 < u0)
        return; // wholly before or after the clip rectangle

    // First end: the full pixel coverage of its column is the part of the column after u0.
    const float ue1 = std::floor(u0 + 0.5f);
    const float ve1 = v0 + g * (ue1 - u0);
    const float gap1 = (0.5f - u0) + ue1;
    const float r1 = std::floor(ve1);
    const float f1 = ve1 - r1;
    plotAt(ue1, r1, (1.0f - f1) * gap1);
    plotAt(ue1, r1 + 1.0f, f1 * gap1);

    // Second end.
    const float ue2 = std::floor(u1 + 0.5f);
    const float ve2 = v1 + g * (ue2 - u1);
    const float gap2 = (u1 + 0.5f) - ue2;
    const float r2 = std::floor(ve2);
    const float f2 = ve2 - r2;
    plotAt(ue2, r2, (1.0f - f2) * gap2);
    plotAt(ue2, r2 + 1.0f, f2 * gap2);

    // The run between the end columns, limited to the columns the clip rectangle holds.
    if (!usable(ue1) || !usable(ue2))
        return;
    long first = static_cast<long>(ue1) + 1;
    const long last = static_cast<long>(ue2) - 1;
    float p = ve1 + g;
    if (first < clipLow)
    {
        p += g * static_cast<float>(clipLow - first);
        first = clipLow;
    }
    const long end = last < clipHigh ? last : clipHigh;
    for (long u = first; u <= end; ++u)
    {
        const float r = std::floor(p);
        const float f = p - r;
        plotAt(static_cast<float>(u), r, 1.0f - f);
        plotAt(static_cast<float>(u), r + 1.0f, f);
        p += g;
    }
}
} // namespace

void drawAntialiasedLine(CDrawContext* context, float x0, float y0, float x1, float y1)
{
    if (!context || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (x0 == x1 && y0 == y1)
        return;
    Plotter plotter{context, CRect(), context->getFrameColor()};
    context->getClipRect(plotter.clip);
    if (plotter.clip.isEmpty())
        return;

    // Pixel centres lie at half coordinates: integer end points fall on pixel corners.
    x0 -= 0.5f;
    y0 -= 0.5f;
    x1 -= 0.5f;
    y1 -= 0.5f;
    const float dx = x1 - x0, dy = y1 - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (std::fabs(dx) > std::fabs(dy))
    {
        if (dx < 0)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        drawMajor(x0, y0, x1, y1, plotter.clip.left, plotter.clip.right,
                  [&](float u, float v, float w) { plotter.plot(u, v, w); });
    }
    else
    {
        if (dy < 0)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        drawMajor(y0, x0, y1, x1, plotter.clip.top, plotter.clip.bottom,
                  [&](float u, float v, float w) { plotter.plot(v, u, w); });
    }
}

void drawLine(long x0, long y0, long x1, long y1, CDrawContext* context)
{
    if (!context)
        return;
    context->moveTo(CPoint(x0, y0));
    context->lineTo(CPoint(x1, y1));
}
