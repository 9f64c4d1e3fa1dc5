// The anti-aliased line: Wu's coverage weights blended into the pixels, the end rules, symmetry,
// and that nothing is painted outside the clip rectangle and buffer whatever the end points are.

#include "ControlsTestSupport.h"

#include "controls/LineDrawing.h"

#include <cmath>
#include <limits>

namespace
{
using controlstest::pixelAt;

constexpr CColor kFrame = {200, 100, 50, 255};
constexpr uint32_t kBackground = 0x000000;

struct Canvas
{
    Canvas(int w = 64, int h = 48) : pixels(w, h, kBackground), context(nullptr, &pixels)
    {
        context.setFrameColor(kFrame);
    }
    gui::PixelBuffer pixels;
    CDrawContext context;

    // The channel value w x 200 + (1 - w) x 0 becomes, for the red channel.
    int red(int x, int y) const { return pixelAt(pixels, x, y).red; }
    int changed() const
    {
        int n = 0;
        for (uint32_t p : pixels.pixels)
            n += p != kBackground ? 1 : 0;
        return n;
    }
};

int redFor(float weight)
{
    return static_cast<int>(weight * 200.0f + (1.0f - weight) * 0.0f);
}
} // namespace

TEST(AntialiasedLine, AHorizontalLineOnIntegerRowsBlendsTheTwoRowsAtHalfWeight)
{
    Canvas c;
    drawAntialiasedLine(&c.context, 10, 20, 30, 20);
    for (int x = 10; x <= 29; ++x)
    {
        EXPECT_EQ(c.red(x, 19), redFor(0.5f)) << x;
        EXPECT_EQ(c.red(x, 20), redFor(0.5f)) << x;
        // Blue: int(0.5 x 50) = 25, green int(0.5 x 100) = 50.
        EXPECT_EQ(pixelAt(c.pixels, x, 20), (CColor{100, 50, 25, 255})) << x;
    }
    // The second end's column gets weight 0: rewritten unchanged.
    EXPECT_EQ(c.red(30, 19), 0);
    EXPECT_EQ(c.red(30, 20), 0);
    EXPECT_EQ(c.red(9, 20), 0);
    EXPECT_EQ(c.changed(), 40);
}

TEST(AntialiasedLine, AMinorCoordinateOnAPixelCentrePaintsOneRowAtFullWeight)
{
    Canvas c;
    drawAntialiasedLine(&c.context, 10, 20.5f, 30, 20.5f);
    for (int x = 10; x <= 29; ++x)
    {
        EXPECT_EQ(pixelAt(c.pixels, x, 20), kFrame) << x;
        EXPECT_EQ(c.red(x, 21), 0) << x;
        EXPECT_EQ(c.red(x, 19), 0) << x;
    }
}

TEST(AntialiasedLine, SwappingTheEndsPaintsTheSamePixelsWithTheSameWeights)
{
    struct Line
    {
        float x0, y0, x1, y1;
    };
    const Line lines[] = {
        {3.2f, 4.7f, 40.9f, 17.1f}, // x-major, falling
        {50.5f, 2.25f, 7.75f, 30.0f}, // y-major
        {12, 40, 44, 8},              // a diagonal
        {20.1f, 10.3f, 21.4f, 10.9f}, // shorter than two pixels
    };
    for (const Line& l : lines)
    {
        Canvas a, b;
        drawAntialiasedLine(&a.context, l.x0, l.y0, l.x1, l.y1);
        drawAntialiasedLine(&b.context, l.x1, l.y1, l.x0, l.y0);
        EXPECT_EQ(gui::testing::countDifferentPixels(a.pixels, b.pixels), 0) << l.x0 << ", " << l.y0;
        EXPECT_GT(a.changed(), 0);
    }
}

TEST(AntialiasedLine, EqualSpansTakeTheRowWisePath)
{
    // |dx| = |dy| is y-major: one pair (int(p), y), (int(p) + 1, y) per row. The diagonal from corner
    // (10, 10) to corner (20, 20) runs through the centres of (y, y), which get the full weight, and
    // the second pixel of each pair gets 0; taken x-major, the pair would be stacked in one column.
    Canvas c;
    drawAntialiasedLine(&c.context, 10, 10, 20, 20);
    for (int y = 10; y <= 19; ++y)
    {
        int painted = 0;
        for (int x = 0; x < 64; ++x)
            painted += c.red(x, y) != 0 ? 1 : 0;
        EXPECT_EQ(painted, 1) << y;
        EXPECT_EQ(pixelAt(c.pixels, y, y), kFrame) << y;
    }
    // Shifted by a quarter pixel the pairs split 0.75 / 0.25 along each row.
    Canvas d;
    drawAntialiasedLine(&d.context, 10.25f, 10, 20.25f, 20);
    for (int y = 11; y <= 18; ++y)
    {
        EXPECT_EQ(d.red(y, y), redFor(0.75f)) << y;
        EXPECT_EQ(d.red(y + 1, y), redFor(0.25f)) << y;
    }
}

TEST(AntialiasedLine, CoincidentOrNonFiniteEndsPaintNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[][4] = {
        {12, 12, 12, 12},   {12.5f, 3.25f, 12.5f, 3.25f}, {nan, 5, 20, 5}, {5, nan, 20, 5},
        {5, 5, nan, nan},   {inf, 5, 20, 5},              {5, 5, 20, -inf}, {nan, nan, nan, nan},
    };
    for (const auto& e : cases)
    {
        Canvas c;
        drawAntialiasedLine(&c.context, e[0], e[1], e[2], e[3]);
        EXPECT_EQ(c.changed(), 0) << e[0] << " " << e[1] << " " << e[2] << " " << e[3];
    }
}

TEST(AntialiasedLine, EveryPixelStaysInsideTheClipRectangleAndTheBuffer)
{
    // Lines that run far out of the view and the buffer, in every direction, some with ends no pixel
    // coordinate can hold: only the clip rectangle changes, and the call returns at once.
    const float huge = 3.0e9f;
    const float cases[][4] = {
        {-100, 20, 200, 25},  {20, -500, 30, 900},     {-huge, -huge, huge, huge},   {-huge, 24, huge, 24},
        {30, -huge, 31, huge}, {1.0e38f, 0, -1.0e38f, 1}, {-5, -5, 70, 60},          {63.9f, 0.1f, -40, 47.2f},
    };
    const CRect clip(10, 8, 40, 30);
    for (const auto& e : cases)
    {
        Canvas c;
        c.context.setClipRect(clip);
        drawAntialiasedLine(&c.context, e[0], e[1], e[2], e[3]);
        for (int y = 0; y < c.pixels.height; ++y)
            for (int x = 0; x < c.pixels.width; ++x)
            {
                if (!clip.pointInside(CPoint(x, y)))
                {
                    ASSERT_EQ(c.pixels.row(y)[x], kBackground) << x << "," << y << " of " << e[0] << " " << e[1];
                }
            }
    }
    // A line far longer than any buffer still paints its visible part exactly.
    Canvas longLine;
    longLine.context.setClipRect(clip);
    drawAntialiasedLine(&longLine.context, -huge, 24, huge, 24);
    for (int x = clip.left; x < clip.right; ++x)
    {
        EXPECT_EQ(longLine.red(x, 23), redFor(0.5f)) << x;
        EXPECT_EQ(longLine.red(x, 24), redFor(0.5f)) << x;
    }
    EXPECT_EQ(longLine.changed(), 2 * clip.width());
    Canvas steep;
    steep.context.setClipRect(clip);
    drawAntialiasedLine(&steep.context, 20.5f, -huge, 20.5f, huge);
    EXPECT_EQ(steep.changed(), clip.height());

    // Without a clip rectangle of its own the buffer is the limit, also under a context offset.
    Canvas c(16, 16);
    c.context.offset = CPoint(-8, 5);
    drawAntialiasedLine(&c.context, -1000, -1000, 1000, 1000);
    EXPECT_GT(c.changed(), 0);
}

TEST(AntialiasedLine, ThePlainLineLeavesItsEndPointOut)
{
    Canvas c;
    c.context.setFrameColor(kWhiteCColor);
    drawLine(5, 5, 5, 10, &c.context);
    for (int y = 0; y < c.pixels.height; ++y)
        EXPECT_EQ(pixelAt(c.pixels, 5, y) == kWhiteCColor, y >= 5 && y <= 9) << y;
    EXPECT_EQ(c.changed(), 5);
}
