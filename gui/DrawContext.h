#pragma once
// Software drawing over a 32-bit pixel buffer (0x00RRGGBB). Every operation takes coordinates in
// the context's coordinate system: the context's offset is added to them, and every pixel written
// is clipped to the clip rectangle and to the buffer, so no call can write outside the buffer.
//
// Pixel rules (those of the platform the kit first ran on):
// - lineTo paints from the pen position up to, but not including, the end point;
// - drawRect (l, t, r, b) paints columns l and r from t to b and rows t and b from l to r;
// - fillRect (l, t, r, b) paints columns l + 1 to r - 1 and rows t + 1 to b - 1;
// - drawString centres one line vertically in its rectangle; kLeftText starts one pixel right of the
//   left edge, kRightText ends at the right edge; the text is clipped to the rectangle.

#include "gui/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrame;

namespace gui
{
// Width x height pixels, row-major, 0x00RRGGBB each.
struct PixelBuffer
{
    PixelBuffer() = default;
    PixelBuffer(int width, int height, uint32_t fill = 0);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

inline uint32_t packColor(const CColor& c)
{
    return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | uint32_t(c.blue);
}
inline CColor unpackColor(uint32_t p)
{
    return CColor{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
}
} // namespace gui

// Font identifiers and the pixel sizes they stand for (all Liberation Sans, the metric twin of Arial).
enum CFont
{
    kSystemFont = 0,      // 12
    kNormalFontVeryBig,   // 18
    kNormalFontBig,       // 14
    kNormalFont,          // 12
    kNormalFontSmall,     // 11
    kNormalFontSmaller,   // 10
    kNormalFontVerySmall, // 9
    kSymbolFont,          // 13
    kNumStandardFonts
};

enum CTxtFace
{
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

enum CLineStyle
{
    kLineSolid = 0,
    kLineOnOffDash
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked
};

class CDrawContext
{
  public:
    // Draws into target (not owned); frame may be null (then there is no mouse to ask).
    CDrawContext(CFrame* frame, gui::PixelBuffer* target);
    virtual ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Pen and lines: the frame colour, line width (pixels, at least 1) and style.
    void moveTo(const CPoint& point);
    void getLoc(CPoint& where) const { where = penLocation; }
    // Paints from the pen to point, the end point excluded; the pen moves to point.
    void lineTo(const CPoint& point);
    // moveTo (from), then lineTo (to).
    void drawLine(const CPoint& from, const CPoint& to);
    void drawLines(const CPoint* points, long count);
    void setLineWidth(long width);
    long getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }

    // Outline (frame colour) and fill (fill colour) of a rectangle, by the rules above.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect);
    // Ellipse inscribed in rect (right and bottom exclusive).
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillEllipse(const CRect& rect) { drawEllipse(rect, kDrawFilled); }

    // Single pixels; getPoint answers black outside the buffer.
    void drawPoint(const CPoint& point, const CColor& color);
    CColor getPoint(const CPoint& point) const;

    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    // Text: font id (out-of-range ids take kSystemFont), a size in pixels (0: the id's own size) and
    // a face (CTxtFace bits; bold and italic pick those faces).
    void setFont(CFont fontID, long size = 0, long style = 0);
    CFont getFont() const { return fontId; }
    long getFontSize() const { return fontSize; }
    // Width in pixels of text in the current font; 0 for null.
    long getStringWidth(const char* text) const;
    // One line of text in rect, in the font colour; opaque fills rect with the fill colour first.
    void drawString(const char* text, const CRect& rect, short opaque = false,
                    CHoriTxtAlign hAlign = kCenterText);

    // Clip rectangle in context coordinates; it is always kept inside the buffer.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    // Offset added to every coordinate (the origin of the view being drawn, in buffer pixels).
    CPoint offset;
    void setOffset(const CPoint& newOffset) { offset = newOffset; }
    const CPoint& getOffset() const { return offset; }

    // The mouse word (buttons and modifiers, CButton bits) and position in context coordinates,
    // as the frame reports them now; 0 and (0, 0) without a frame.
    long getMouseButtons() const;
    void getMouseLocation(CPoint& point) const;

    CFrame* getFrame() const { return frame; }
    gui::PixelBuffer* getBuffer() const { return buffer; }

  protected:
    void paintPixel(long x, long y, uint32_t color);          // device coordinates, clipped
    void paintSpan(long y, long x0, long x1, uint32_t color); // device, x1 exclusive, clipped
    void paintPen(long x, long y);                            // device; a lineWidth square
    void clampClip();

    CFrame* frame = nullptr;
    gui::PixelBuffer* buffer = nullptr;
    CRect clipDevice;
    CPoint penLocation;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
    CFont fontId = kSystemFont;
    long fontSize = 12;
    long fontFace = 0;
    long lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    long dashPhase = 0;
};

// A context over its own buffer, for drawing a view aside and copying it in one piece.
class COffscreenContext : public CDrawContext
{
  public:
    // Width and height are clamped to at least 0; the buffer starts filled with background.
    COffscreenContext(CFrame* frame, long width, long height, const CColor& background = kBlackCColor);
    ~COffscreenContext() override = default;

    long getWidth() const { return ownBuffer.width; }
    long getHeight() const { return ownBuffer.height; }
    // Copies this buffer, starting at srcOffset, into destRect of dest (dest's offset and clip apply).
    void copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset = CPoint(0, 0));

  private:
    gui::PixelBuffer ownBuffer;
};
