#pragma once
// Pictures: RGBA images decoded from PNG resources linked into the module (type "PNG", found with
// platform::findResource), or made blank. A picture of several images (a film strip) holds them one
// above the other; drawing takes an offset into the picture.

#include "gui/DrawContext.h"
#include "gui/ReferenceCounter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrame;

class CBitmap : public CReferenceCounter
{
  public:
    // Loads the "PNG" resource resourceID; a missing or broken resource gives an empty bitmap
    // (isLoaded false, size 0 x 0) that draws nothing.
    explicit CBitmap(long resourceID);
    // A blank, fully transparent bitmap of width x height (each clamped to 0..16384).
    CBitmap(CFrame* frame, long width, long height); // frame may be null
    ~CBitmap() override = default;

    // Replaces the pixels by those of resource resourceID; false (and an empty bitmap) on failure.
    bool loadFromResource(long resourceID);
    // Decodes PNG bytes; false (and an empty bitmap) when they are not a readable PNG.
    bool loadFromPng(const uint8_t* data, size_t size);

    long getWidth() const { return width; }
    long getHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }
    long getResourceID() const { return resourceId; }

    // Draws the part of the picture that starts at offset into rect (rect's size), blending by the
    // picture's alpha. Parts of rect beyond the picture stay untouched.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, and pixels whose colour equals the transparent colour (red, green, blue) are skipped.
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, with the picture's alpha scaled by alpha / 255.
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                        unsigned char alpha = 128);

    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }
    void setNoAlpha(bool state) { noAlpha = state; }
    bool getNoAlpha() const { return noAlpha; }

    // Straight (not premultiplied) RGBA pixels, 0xAARRGGBB, row-major.
    const std::vector<uint32_t>& getPixels() const { return pixels; }
    std::vector<uint32_t>& getPixels() { return pixels; }

  private:
    void blit(CDrawContext* context, const CRect& rect, const CPoint& offset, unsigned alphaScale,
              bool keyed);

    long width = 0;
    long height = 0;
    long resourceId = 0;
    std::vector<uint32_t> pixels;
    CColor transparentColor = kTransparentCColor;
    bool transparentSet = false;
    bool noAlpha = false;
};

namespace gui
{
// Resource type under which bitmaps are looked up ("PNG").
inline constexpr const char* kBitmapResourceType = "PNG";

// Writes pixels (0x00RRGGBB) as an 8-bit RGB PNG; false when the file cannot be written.
bool writePng(const PixelBuffer& pixels, const char* path);
// Writes RGBA pixels (0xAARRGGBB) as an 8-bit RGBA PNG.
bool writePngRgba(const std::vector<uint32_t>& argb, int width, int height, const char* path);
// Reads a PNG file into buffer (alpha dropped); false when it cannot be read.
bool readPng(const char* path, PixelBuffer& buffer);
} // namespace gui
