/*
 * Paints lines, rectangles, ellipses and text into a pixel buffer and copies one buffer into
 * another. Shapes limit their coordinates, add the offset to get device coordinates and end in
 * paintPixel or paintSpan, which cut to clipDevice; the glyph and copy loops write pixels directly
 * after tests of their own. clipDevice must stay inside the buffer and is empty when there is
 * none, so it has to be set again whenever buffer changes.
 */
#include "gui/DrawContext.h"

#include "gui/FontRaster.h"
#include "gui/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gui
{
// Negative sizes become 0. The pixel count is taken from the members width and height, which works
// because they are declared before pixels and so are initialised first.
PixelBuffer::PixelBuffer(int w, int h, uint32_t fill)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(static_cast<size_t>(width) * height, fill)
{
}
} // namespace gui

namespace
{
// Indexed by CFont, so the order must follow that enum.
constexpr long kFontSizes[kNumStandardFonts] = {12, 18, 14, 12, 11, 10, 9, 13};
constexpr long kDashLength = 3; // on and off run of kLineOnOffDash, pixels
// Coordinates are limited to +-kCoordLimit before use, so that sums with offsets cannot overflow and
// a line from far outside costs a bounded walk.
constexpr long kCoordLimit = 1L << 17;

long lim(long v)
{
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}
CRect lim(const CRect& r)
{
    return CRect(lim(r.left), lim(r.top), lim(r.right), lim(r.bottom));
}

// Mixes each channel by coverage, 0 for under alone and 255 for over alone; the 127 rounds to
// nearest. Over 200, under 100 and coverage 64 give (12800 + 19100 + 127) / 255 = 125. The alpha
// of over is not used.
uint32_t blend(uint32_t under, const CColor& over, unsigned coverage)
{
    auto mix = [coverage](unsigned a, unsigned b)
    { return (a * coverage + b * (255 - coverage) + 127) / 255; };
    return (mix(over.red, (under >> 16) & 0xFF) << 16) | (mix(over.green, (under >> 8) & 0xFF) << 8) |
           mix(over.blue, under & 0xFF);
}
} // namespace

CDrawContext::CDrawContext(CFrame* frame, gui::PixelBuffer* target) : frame(frame), buffer(target)
{
    resetClipRect();
}

void CDrawContext::clampClip()
{
    const long w = buffer ? buffer->width : 0;
    const long h = buffer ? buffer->height : 0;
    clipDevice.bound(CRect(0, 0, w, h));
}

// The clip is stored in device coordinates with the offset of this moment, so the offset has to be
// set first; changing it later does not move the clip. With offset (10, 20), a clip of (0, 0, 50,
// 30) is kept as (10, 20, 60, 50), then cut to the buffer.
void CDrawContext::setClipRect(const CRect& clip)
{
    clipDevice = lim(clip);
    clipDevice.offset(lim(offset.h), lim(offset.v));
    clampClip();
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = clipDevice;
    clip.offset(-lim(offset.h), -lim(offset.v));
    return clip;
}

void CDrawContext::resetClipRect()
{
    clipDevice = CRect(0, 0, buffer ? buffer->width : 0, buffer ? buffer->height : 0);
}

void CDrawContext::paintPixel(long x, long y, uint32_t color)
{
    // This test also covers a null buffer, whose clip is empty, so the write below is not reached.
    if (x < clipDevice.left || x >= clipDevice.right || y < clipDevice.top || y >= clipDevice.bottom)
        return;
    buffer->row(static_cast<int>(y))[x] = color;
}

void CDrawContext::paintSpan(long y, long x0, long x1, uint32_t color)
{
    if (y < clipDevice.top || y >= clipDevice.bottom)
        return;
    x0 = std::max(x0, clipDevice.left);
    x1 = std::min(x1, clipDevice.right);
    if (x0 >= x1)
        return;
    std::fill(buffer->row(static_cast<int>(y)) + x0, buffer->row(static_cast<int>(y)) + x1, color);
}

void CDrawContext::paintPen(long x, long y)
{
    const uint32_t color = gui::packColor(frameColor);
    if (lineStyle == kLineOnOffDash)
    {
        // Phases 0 to 2 paint, 3 to 5 skip, 6 to 8 paint again. The phase advances once per pen
        // position, also on the skipped ones, and restarts in moveTo, so a dash runs on through
        // the corners of joined lines.
        const bool on = (dashPhase / kDashLength) % 2 == 0;
        ++dashPhase;
        if (!on)
            return;
    }
    if (lineWidth <= 1)
    {
        paintPixel(x, y, color);
        return;
    }
    // A square pen centred on the point; even widths extend one more pixel down and right.
    const long start = -(lineWidth - 1) / 2;
    // Division truncates toward zero: width 3 starts at -1 and covers -1 to 1, width 4 also starts
    // at -1 (-3 / 2) and covers -1 to 2.
    for (long dy = 0; dy < lineWidth; ++dy)
        paintSpan(y + start + dy, x + start, x + start + lineWidth, color);
}

void CDrawContext::setLineWidth(long width)
{
    lineWidth = std::clamp(width, 1L, 64L);
}

void CDrawContext::moveTo(const CPoint& point)
{
    penLocation = point;
    dashPhase = 0;
}

void CDrawContext::lineTo(const CPoint& point)
{
    // Bresenham in device coordinates. Coordinates far outside the buffer are walked only while
    // they can reach it: the walk is cut to the clip box grown by the pen width.
    long x0 = lim(penLocation.h) + lim(offset.h), y0 = lim(penLocation.v) + lim(offset.v);
    const long x1 = lim(point.h) + lim(offset.h), y1 = lim(point.v) + lim(offset.v);
    // Stored before the walk and without the offset, so the pen ends at point even when the loop
    // breaks off early.
    penLocation = point;
    const long dx = std::labs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const long dy = -std::labs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    long err = dx + dy;
    // A wide pen whose centre lies outside the clip can still paint inside it, so the box is grown
    // by more than the pen's reach.
    const long margin = lineWidth + 1;
    CRect reach = clipDevice;
    reach.inset(-margin, -margin);
    // One step per pixel of the longer axis, painting before moving, which leaves out the end
    // point. From (0, 0) to (3, 1) the loop paints (0, 0), (1, 0) and (2, 1); equal points paint
    // nothing.
    long steps = std::max(dx, -dy);
    for (long i = 0; i < steps; ++i)
    {
        if (x0 >= reach.left && x0 < reach.right && y0 >= reach.top && y0 < reach.bottom)
            paintPen(x0, y0);
        else if ((x0 < reach.left && (sx < 0 || dx == 0)) || (x0 >= reach.right && (sx > 0 || dx == 0)) ||
                 (y0 < reach.top && (sy < 0 || dy == 0)) || (y0 >= reach.bottom && (sy > 0 || dy == 0)))
            break; // moving away from the buffer: nothing more can be painted
        // Both tests must use the error from before this step, so it is read once, ahead of the
        // changes to err.
        const long e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    moveTo(from);
    lineTo(to);
}

void CDrawContext::drawLines(const CPoint* points, long count)
{
    if (!points)
        return;
    // Points are taken in pairs, and an odd last one is ignored: 5 points give two lines.
    for (long i = 0; i + 1 < count; i += 2)
        drawLine(points[i], points[i + 1]);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (style != kDrawStroked)
        fillRect(rect);
    if (style == kDrawFilled)
        return;
    // Each side leaves out its end point, which the next side paints as its start, and the last
    // side comes back to the first corner. A rectangle (0, 0, 3, 3) thus paints 4 x 3 = 12 pixels,
    // each once with a one-pixel pen.
    moveTo(CPoint(rect.left, rect.top));
    lineTo(CPoint(rect.right, rect.top));
    lineTo(CPoint(rect.right, rect.bottom));
    lineTo(CPoint(rect.left, rect.bottom));
    lineTo(CPoint(rect.left, rect.top));
}

void CDrawContext::fillRect(const CRect& rect)
{
    CRect r = lim(rect);
    r = CRect(r.left + 1, r.top + 1, r.right, r.bottom);
    r.offset(lim(offset.h), lim(offset.v));
    // Cutting here keeps the loop to visible rows, however large the rectangle is.
    r.bound(clipDevice);
    const uint32_t color = gui::packColor(fillColor);
    for (long y = r.top; y < r.bottom; ++y)
        paintSpan(y, r.left, r.right, color);
}

void CDrawContext::drawEllipse(const CRect& unlimited, CDrawStyle style)
{
    const CRect rect = lim(unlimited);
    // Midpoint test per row on the ellipse inscribed in the rectangle's pixel area.
    const double cx = (rect.left + rect.right - 1) / 2.0 + lim(offset.h),
                 cy = (rect.top + rect.bottom - 1) / 2.0 + lim(offset.v);
    const double rx = rect.width() / 2.0, ry = rect.height() / 2.0;
    if (rx <= 0 || ry <= 0)
        return;
    const long top = std::max<long>(rect.top + lim(offset.v), clipDevice.top);
    const long bottom = std::min<long>(rect.bottom + lim(offset.v), clipDevice.bottom);
    double prevHalf = -1;
    for (long y = top; y < bottom; ++y)
    {
        const double ny = (y - cy) / ry;
        const double half = ny * ny <= 1 ? rx * std::sqrt(1 - ny * ny) : 0;
        // The centre is measured in pixel centres, and the added 0.5 turns the ends into pixel
        // edges, x1 exclusive. For a 10 x 10 rectangle at the origin cx is 4.5 and rx is 5; row 0
        // has half = 2.18 and gives x0 = 3 and x1 = 7, columns 3 to 6.
        const long x0 = static_cast<long>(std::lround(cx - half + 0.5)),
                   x1 = static_cast<long>(std::lround(cx + half + 0.5));
        if (style != kDrawStroked)
            paintSpan(y, x0, x1, gui::packColor(fillColor));
        if (style != kDrawFilled)
        {
            const uint32_t c = gui::packColor(frameColor);
            paintPixel(x0, y, c);
            paintPixel(x1 - 1, y, c);
            // Where the edge moves more than one pixel between rows, single points would leave
            // gaps, so spans join it to the previous row's edge. In the 10 x 10 case row 1 has x0
            // = 1 after 3 and x1 = 9 after 7, and paints columns 1 to 2 and 6 to 8. The starting
            // value -1 skips this for the first row walked.
            if (prevHalf >= 0 && std::fabs(half - prevHalf) > 1)
            {
                const long px0 = static_cast<long>(std::lround(cx - prevHalf + 0.5));
                paintSpan(y, std::min(x0, px0), std::max(x0, px0), c);
                const long px1 = static_cast<long>(std::lround(cx + prevHalf + 0.5));
                paintSpan(y, std::min(x1, px1) - 1, std::max(x1, px1), c);
            }
        }
        prevHalf = half;
    }
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    paintPixel(lim(point.h) + lim(offset.h), lim(point.v) + lim(offset.v), gui::packColor(color));
}

CColor CDrawContext::getPoint(const CPoint& point) const
{
    const long x = lim(point.h) + lim(offset.h), y = lim(point.v) + lim(offset.v);
    // Tested against the buffer and not the clip, so pixels outside the clip can be read too.
    if (!buffer || x < 0 || y < 0 || x >= buffer->width || y >= buffer->height)
        return kBlackCColor;
    return gui::unpackColor(buffer->row(static_cast<int>(y))[x]);
}

void CDrawContext::setFont(CFont id, long size, long style)
{
    if (id < 0 || id >= kNumStandardFonts)
        id = kSystemFont;
    fontId = id;
    // Sizes of 0 or less take the size from the table, and larger ones stop at 200. The id must be
    // corrected before this, as it is the index.
    fontSize = size > 0 ? std::min(size, 200L) : kFontSizes[id];
    fontFace = style;
}

namespace
{
int faceIndex(long style)
{
    // Gives 0 for plain, 1 for bold, 2 for italic and 3 for both. Underline has no face of its
    // own; drawString paints it.
    return ((style & kBoldFace) ? 1 : 0) | ((style & kItalicFace) ? 2 : 0);
}
} // namespace

long CDrawContext::getStringWidth(const char* text) const
{
    if (!text)
        return 0;
    long width = 0;
    // Bytes are read as unsigned so that characters from 128 up do not become negative glyph
    // codes. The sum uses the same advances as the pen in drawString, which lets callers place
    // things after a text.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        width += gui::fonts::glyph(static_cast<int>(fontSize), faceIndex(fontFace), *p).advance;
    return width;
}

void CDrawContext::drawString(const char* text, const CRect& unlimited, short opaque, CHoriTxtAlign hAlign)
{
    const CRect rect = lim(unlimited);
    if (!text || !buffer)
        return;
    if (opaque)
    {
        // Painted by spans because fillRect would leave out the left column and the top row.
        CRect r = rect;
        r.offset(lim(offset.h), lim(offset.v));
        r.bound(clipDevice);
        for (long y = r.top; y < r.bottom; ++y)
            paintSpan(y, r.left, r.right, gui::packColor(fillColor));
    }
    const int face = faceIndex(fontFace);
    const gui::fonts::Metrics m = gui::fonts::metrics(static_cast<int>(fontSize), face);
    const long width = getStringWidth(text);
    long x = rect.left + 1;
    if (hAlign == kCenterText)
        x = rect.left + (rect.width() - width) / 2;
    else if (hAlign == kRightText)
        x = rect.right - width;
    const long textHeight = m.ascent + m.descent;
    // For a height of 22, ascent 11 and descent 3, the baseline lies (22 - 14) / 2 + 11 = 15
    // pixels below the top. Text taller than the rectangle gets a negative margin and is cut by
    // the clip.
    const long baseline = rect.top + (rect.height() - textHeight) / 2 + m.ascent;

    // Text is clipped to its rectangle as well as to the clip rectangle.
    const CRect savedClip = clipDevice;
    CRect textClip = rect;
    textClip.offset(lim(offset.h), lim(offset.v));
    // The narrowed clip serves the glyph loop and the underline, and has to be put back before
    // returning.
    clipDevice.bound(textClip);
    long penX = x + lim(offset.h);
    const long baseY = baseline + lim(offset.v);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        const gui::fonts::Glyph& g = gui::fonts::glyph(static_cast<int>(fontSize), face, *p);
        for (int gy = 0; gy < g.rows; ++gy)
        {
            // g.top counts upward from the baseline to the glyph's first row: with baseY 15 and
            // g.top 8, row 0 lands on y = 7.
            const long y = baseY - g.top + gy;
            if (y < clipDevice.top || y >= clipDevice.bottom)
                continue;
            for (int gx = 0; gx < g.width; ++gx)
            {
                const unsigned coverage = g.coverage[static_cast<size_t>(gy) * g.width + gx];
                const long px = penX + g.left + gx;
                if (coverage == 0 || px < clipDevice.left || px >= clipDevice.right)
                    continue;
                uint32_t& pixel = buffer->row(static_cast<int>(y))[px];
                pixel = blend(pixel, fontColor, coverage);
            }
        }
        if (fontFace & kUnderlineFace)
            paintSpan(baseY + 1, penX, penX + g.advance, gui::packColor(fontColor));
        penX += g.advance;
        // Ends the walk of a long text once the pen is well past the clip. It has to be a break,
        // since a return would leave clipDevice narrowed.
        if (penX > clipDevice.right + 1000)
            break;
    }
    clipDevice = savedClip;
}

long CDrawContext::getMouseButtons() const
{
    return frame ? frame->getMouseButtons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& point) const
{
    point = CPoint(0, 0);
    if (frame)
        frame->getCurrentLocation(point);
    // Takes off the offset that drawing adds, so that the point can be compared with view
    // rectangles.
    point.offset(-offset.h, -offset.v);
}

// The base class is built before ownBuffer exists, so it gets a null buffer and an empty clip. The
// body then sets the buffer and must reset the clip, or nothing would be painted.
COffscreenContext::COffscreenContext(CFrame* frame, long width, long height, const CColor& background)
    : CDrawContext(frame, nullptr),
      ownBuffer(static_cast<int>(std::clamp(width, 0L, 16384L)),
                static_cast<int>(std::clamp(height, 0L, 16384L)), gui::packColor(background))
{
    buffer = &ownBuffer;
    resetClipRect();
}

void COffscreenContext::copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset)
{
    if (!dest || !dest->getBuffer())
        return;
    gui::PixelBuffer& target = *dest->getBuffer();
    CRect clip;
    dest->getClipRect(clip);
    // getClipRect took this offset off, so adding it again gives the clip in device coordinates,
    // like d.
    clip.offset(lim(dest->offset.h), lim(dest->offset.v));
    CRect d = lim(destRect);
    d.offset(lim(dest->offset.h), lim(dest->offset.v));
    srcOffset = CPoint(lim(srcOffset.h), lim(srcOffset.v));
    CRect visible = d;
    visible.bound(clip).bound(CRect(0, 0, target.width, target.height));
    for (long y = visible.top; y < visible.bottom; ++y)
    {
        // Measured from d and not from visible, so that clipping hides part of the picture without
        // shifting it: with d.top 40 and srcOffset.v 5, row 42 reads source row 7. Target pixels
        // with no source pixel keep their colour.
        const long sy = y - d.top + srcOffset.v;
        if (sy < 0 || sy >= ownBuffer.height)
            continue;
        for (long x = visible.left; x < visible.right; ++x)
        {
            const long sx = x - d.left + srcOffset.h;
            if (sx < 0 || sx >= ownBuffer.width)
                continue;
            target.row(static_cast<int>(y))[x] = ownBuffer.row(static_cast<int>(sy))[sx];
        }
    }
}
