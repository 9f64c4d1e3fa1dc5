#pragma once
// A small anti-aliased painter for the skin pictures: a canvas of premultiplied RGBA pixels in
// doubles, shapes described by signed distance (coverage = distance to the edge, clamped to one
// pixel, so every edge is smoothed over one pixel) and text from the kit's font raster. Pixel
// (x, y) covers the square x..x + 1, y..y + 1; its centre is (x + 0.5, y + 0.5). Everything is
// computed from the inputs alone, so the same calls give the same bytes on every run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skin
{
// A colour with straight (not premultiplied) components, each 0..255, alpha 0..1.
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 1;
};

// c with its alpha multiplied by alpha.
Rgba withAlpha(const Rgba& c, double alpha);
// The colour t (0..1, clamped) of the way from a to b.
Rgba mix(const Rgba& a, const Rgba& b, double t);

// Fills by position: the colour of the point (x, y) in canvas coordinates.
using Paint = std::function<Rgba(double x, double y)>;
Paint solid(const Rgba& c);
// From top at y0 to bottom at y1, clamped beyond.
Paint vertical(double y0, const Rgba& top, double y1, const Rgba& bottom);

// Text faces of the kit's font raster (Liberation Sans).
enum class Face
{
    regular = 0,
    bold = 1,
};

// Where a text run is anchored horizontally.
enum class Align
{
    left,
    centre,
    right,
};

class Canvas
{
  public:
    Canvas(int width, int height);

    int width() const { return w; }
    int height() const { return h; }

    // Shapes, drawn over what is there with the paint's colour times the shape's coverage.
    // Rectangles are given by their edges (x0, y0) - (x1, y1); radius rounds the corners.
    void fillRoundRect(double x0, double y0, double x1, double y1, double radius, const Paint& paint);
    // A rounded outline of width lineWidth whose outer edge is the rectangle's edge.
    void strokeRoundRect(double x0, double y0, double x1, double y1, double radius, double lineWidth,
                         const Paint& paint);
    void fillCircle(double cx, double cy, double radius, const Paint& paint);
    // An arc of the circle from angle a0 to a1 (radians, counter-clockwise from +x with y up;
    // a0 <= a1), of width lineWidth, with round ends.
    void strokeArc(double cx, double cy, double radius, double a0, double a1, double lineWidth,
                   const Paint& paint);
    // A straight line from (x0, y0) to (x1, y1) of width lineWidth with round ends.
    void line(double x0, double y0, double x1, double y1, double lineWidth, const Paint& paint);
    // A convex polygon (corners in either order of turning).
    void fillPolygon(const std::vector<std::pair<double, double>>& corners, const Paint& paint);

    // Whole pixels x0..x1 - 1, y0..y1 - 1 set to c (no blending), clipped to the canvas.
    void setRect(int x0, int y0, int x1, int y1, const Rgba& c);
    // Whole pixels blended with c, clipped.
    void blendRect(int x0, int y0, int x1, int y1, const Rgba& c);

    // Text on the baseline y; x is the left end, the middle or the right end by align. tracking
    // adds whole pixels between letters. Returns the width drawn.
    int text(const std::string& s, int sizePx, Face face, int x, int y, Align align, const Rgba& c,
             int tracking = 0);
    // Text centred in the box (x0, y0) - (x1, y1): horizontally by its advance, vertically by the
    // height of its capital letters.
    void textInBox(const std::string& s, int sizePx, Face face, int x0, int y0, int x1, int y1, const Rgba& c,
                   int tracking = 0);
    static int textWidth(const std::string& s, int sizePx, Face face, int tracking = 0);
    static int capHeight(int sizePx, Face face);

    // Draws src over this canvas with its top-left at (x, y); turned a quarter turn counter-clockwise
    // when turned is set (its width then runs upwards from y + src.width()).
    void draw(const Canvas& src, int x, int y, bool turned = false);

    // Straight 0xAARRGGBB pixels; fully transparent pixels are 0x00FFFFFF, the skin's transparent
    // colour, so keyed and alpha drawing agree.
    std::vector<uint32_t> argb() const;
    // The part cw x ch at (x, y) as a new canvas (parts outside this canvas are transparent).
    Canvas crop(int x, int y, int cw, int ch) const;

  private:
    struct Pixel
    {
        double r = 0, g = 0, b = 0, a = 0; // premultiplied
    };
    void cover(int x, int y, const Rgba& c, double coverage);
    // For every pixel of the box: distance (signed, negative inside) at the pixel's centre, turned
    // into a coverage over one pixel, blends the paint there.
    void shape(double x0, double y0, double x1, double y1,
               const std::function<double(double, double)>& distance, const Paint& paint);

    int w, h;
    std::vector<Pixel> px;
};

// Writes argb pixels as an RGBA PNG; false on failure.
bool savePng(const Canvas& canvas, const std::string& path);
} // namespace skin
