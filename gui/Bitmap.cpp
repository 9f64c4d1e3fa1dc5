/*
 * Decodes PNG data into 0xAARRGGBB pixels, draws them through a drawing context and writes pixel
 * buffers out as PNG. Loading from a resource or from memory ends in decodePng, and a failed load
 * leaves the bitmap empty. The draw methods all go through blit and differ only in alpha scale and
 * colour key. libpng reports errors by jumping back to the setjmp in decodePng or writeRows, where
 * its structures are freed.
 */
#include "gui/Bitmap.h"

#include "platform/Resources.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Limits each side of decoded and blank bitmaps; at the limit, the four-byte pixels take 1 GiB.
constexpr long kMaxSide = 16384;

// Read cursor over borrowed bytes, which must stay valid until decoding ends. position never
// passes size, because readFromMemory checks what is left before it advances.
struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids a sum that could wrap. png_error does not return, so
    // the copy below is not reached.
    if (reader->size - reader->position < count)
        png_error(png, "truncated PNG");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Decodes PNG bytes of any colour type into 0xAARRGGBB; false on any error.
bool decodePng(const uint8_t* data, size_t size, long& width, long& height, std::vector<uint32_t>& out)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Starts at 0 although the signature was already checked, because libpng reads those eight
    // bytes again itself.
    MemoryReader reader{data, size, 0};
    // Declared before setjmp, since a jump back would skip the destructors of objects created
    // after it.
    std::vector<png_bytep> rows;
    std::vector<uint8_t> rgba;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        png_error(png, "bad size");
    // Expansion turns palette and low-depth grey into 8-bit samples and a transparency chunk into
    // alpha. With the next three calls, every colour type arrives as R, G, B, A bytes, with alpha
    // 255 where the file has none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are w * 4 bytes apart, so a longer row would run into the next one
    // and past the buffer at the end.
    if (png_get_rowbytes(png, info) != w * 4)
        png_error(png, "unexpected layout");
    rgba.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    // The outputs are set only after the whole image has been read, so a PNG error leaves them
    // untouched.
    width = w;
    height = h;
    out.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const uint8_t* p = &rgba[i * 4];
        // Reorders the bytes: 10 20 30 FF in hexadecimal becomes 0xFF102030.
        out[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    return true;
}

// bytes holds the rows from the top down without padding, three bytes a pixel for RGB and four for
// RGBA.
bool writeRows(const char* path, int width, int height, int colorType, const std::vector<uint8_t>& bytes)
{
    if (!path || width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    const size_t channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(bytes.data() + static_cast<size_t>(y) * width * channels);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered data, so a full disk may show only here and must count as
    // failure.
    return std::fclose(file) == 0;
}
} // namespace

CBitmap::CBitmap(long resourceID)
{
    loadFromResource(resourceID);
}

// Negative sides become 0. The pixels start as 0, which is alpha 0, so blit skips them unless
// noAlpha is set.
CBitmap::CBitmap(CFrame*, long w, long h)
    : width(std::clamp(w, 0L, kMaxSide)), height(std::clamp(h, 0L, kMaxSide)),
      pixels(static_cast<size_t>(width) * height, 0)
{
}

bool CBitmap::loadFromResource(long resourceID)
{
    // The ID is kept even when the resource is not found.
    resourceId = resourceID;
    platform::ResourceView view;
    if (!platform::findResource(gui::kBitmapResourceType, static_cast<int>(resourceID), view))
    {
        width = height = 0;
        pixels.clear();
        return false;
    }
    return loadFromPng(view.data, view.size);
}

bool CBitmap::loadFromPng(const uint8_t* data, size_t size)
{
    if (!decodePng(data, size, width, height, pixels))
    {
        // decodePng does not reset its outputs on failure, so the size and pixels of an earlier
        // image are dropped here.
        width = height = 0;
        pixels.clear();
        return false;
    }
    return true;
}

// The pixels are not changed; blit compares them with this colour when it draws, so it can be set
// before or after loading.
void CBitmap::setTransparentColor(const CColor& color)
{
    transparentColor = color;
    transparentSet = true;
}

// offset is the bitmap pixel that lands on the top left corner of the rectangle. alphaScale,
// 0..255, multiplies each pixel's own alpha, and keyed leaves out pixels of the transparent
// colour.
void CBitmap::blit(CDrawContext* context, const CRect& unlimited, const CPoint& offset, unsigned alphaScale,
                   bool keyed)
{
    if (!context || !isLoaded())
        return;
    // Far-out positions cannot reach any buffer; limiting them keeps the sums below from overflowing.
    static constexpr long kFar = 1L << 20;
    if (offset.h <= -kFar || offset.h >= kFar || offset.v <= -kFar || offset.v >= kFar)
        return;
    auto lim = [](long v) { return std::clamp(v, -kFar, kFar); };
    const CRect rect(lim(unlimited.left), lim(unlimited.top), lim(unlimited.right), lim(unlimited.bottom));
    // Pixel by pixel through the context, which clips every write; only the part of rect inside
    // the clip rectangle is visited.
    const uint32_t key = gui::packColor(transparentColor);
    CRect clip;
    context->getClipRect(clip);
    // w and h are end positions counted from the rectangle's corner, not sizes. With a rectangle
    // from 100 to 200, a bitmap 80 wide, offset 10 and a clip ending at 150, w is min(100, 70, 50)
    // = 50.
    const long w = std::min({rect.width(), width - offset.h, clip.right - rect.left});
    const long h = std::min({rect.height(), height - offset.v, clip.bottom - rect.top});
    // A negative offset shifts the bitmap down: with offset.v = -5 the loop starts at y = 5, which
    // reads bitmap row 0. If the start is not below h, nothing is drawn.
    for (long y = std::max({0L, -offset.v, clip.top - rect.top}); y < h; ++y)
    {
        const uint32_t* src = pixels.data() + static_cast<size_t>(y + offset.v) * width + offset.h;
        for (long x = std::max({0L, -offset.h, clip.left - rect.left}); x < w; ++x)
        {
            const uint32_t p = src[x];
            // Only the colour bits are compared, so a matching pixel is skipped whatever its
            // alpha.
            if (keyed && (p & 0xFFFFFF) == key)
                continue;
            unsigned a = noAlpha ? 255 : (p >> 24);
            // Adding 127 rounds to nearest: alpha 200 at scale 128 gives 25727 / 255 = 100. Scale
            // 255 leaves the alpha unchanged.
            a = (a * alphaScale + 127) / 255;
            if (a == 0)
                continue;
            const CPoint at(rect.left + x, rect.top + y);
            CColor c = gui::unpackColor(p);
            // Only partly transparent pixels need the colour underneath; opaque ones are drawn
            // without reading it.
            if (a < 255)
            {
                const CColor under = context->getPoint(at);
                // The weights add up to 255, so the result stays between both inputs and fits a
                // byte: s = 200 over d = 50 at a = 128 gives 32077 / 255 = 125.
                auto mix = [a](unsigned s, unsigned d)
                { return uint8_t((s * a + d * (255 - a) + 127) / 255); };
                c = CColor{mix(c.red, under.red), mix(c.green, under.green), mix(c.blue, under.blue), 255};
            }
            context->drawPoint(at, c);
        }
    }
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    blit(context, rect, offset, 255, false);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    blit(context, rect, offset, 255, true);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                             unsigned char alpha)
{
    blit(context, rect, offset, alpha, false);
}

namespace gui
{
bool writePng(const PixelBuffer& buffer, const char* path)
{
    // Three bytes a pixel, as the top byte is dropped. The loop runs over pixels, so their number
    // must equal width times height.
    std::vector<uint8_t> bytes(static_cast<size_t>(buffer.width) * buffer.height * 3);
    for (size_t i = 0; i < buffer.pixels.size(); ++i)
    {
        const uint32_t p = buffer.pixels[i];
        bytes[i * 3] = uint8_t(p >> 16);
        bytes[i * 3 + 1] = uint8_t(p >> 8);
        bytes[i * 3 + 2] = uint8_t(p);
    }
    return writeRows(path, buffer.width, buffer.height, PNG_COLOR_TYPE_RGB, bytes);
}

bool writePngRgba(const std::vector<uint32_t>& argb, int width, int height, const char* path)
{
    // Negative sides count as 0, so an empty list can pass here; writeRows then refuses the size.
    if (argb.size() != static_cast<size_t>(std::max(0, width)) * std::max(0, height))
        return false;
    std::vector<uint8_t> bytes(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i)
    {
        const uint32_t p = argb[i];
        bytes[i * 4] = uint8_t(p >> 16);
        bytes[i * 4 + 1] = uint8_t(p >> 8);
        bytes[i * 4 + 2] = uint8_t(p);
        bytes[i * 4 + 3] = uint8_t(p >> 24);
    }
    return writeRows(path, width, height, PNG_COLOR_TYPE_RGBA, bytes);
}

bool readPng(const char* path, PixelBuffer& buffer)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    // fread gives 0 at the end of the file and on a read error alike, so a file cut short is left
    // for decodePng to judge.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    long w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (!decodePng(bytes.data(), bytes.size(), w, h, argb))
        return false;
    // The caller's buffer is replaced only after a successful decode. Alpha is then masked off
    // without blending, so transparent pixels keep their stored colour.
    buffer = PixelBuffer(static_cast<int>(w), static_cast<int>(h));
    for (size_t i = 0; i < argb.size(); ++i)
        buffer.pixels[i] = argb[i] & 0xFFFFFF;
    return true;
}
} // namespace gui
