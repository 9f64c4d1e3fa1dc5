// Pixel rules of the software draw context, clipping, and a sweep of out-of-range calls.
#include "gui/DrawContext.h"
#include "gui/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

namespace
{
// White as the buffer stores it. Only exact matches count as ink, so the cases must draw in pure
// white.
constexpr uint32_t kInk = 0xFFFFFF;

// Collects (x, y) pairs, column first. A set ignores drawing order and pixels painted twice, so
// only the covered area is compared.
std::set<std::pair<long, long>> inked(const gui::PixelBuffer& b)
{
    std::set<std::pair<long, long>> s;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.row(y)[x] == kInk)
                s.insert({x, y});
    return s;
}

// Both corners belong to the box, unlike the right and bottom of a clip CRect: the clip (4, 4, 6,
// 6) corresponds to box(4, 4, 5, 5).
std::set<std::pair<long, long>> box(long x0, long y0, long x1, long y1) // inclusive
{
    std::set<std::pair<long, long>> s;
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x)
            s.insert({x, y});
    return s;
}
} // namespace

TEST(DrawContext, PixelRules)
{
    struct Case
    {
        const char* name;
        void (*draw)(CDrawContext&);
        std::set<std::pair<long, long>> expected;
    };
    // In the first case CRect(2, 3, 6, 8) fills columns 3 to 5 and rows 4 to 7, 12 pixels: the
    // left and top edges stay free for a frame.
    const Case cases[] = {
        {"fillRect paints l+1..r-1, t+1..b-1", [](CDrawContext& c) { c.fillRect(CRect(2, 3, 6, 8)); },
         box(3, 4, 5, 7)},
        {"lineTo leaves out the end point",
         [](CDrawContext& c)
         {
             c.moveTo(CPoint(5, 5));
             c.lineTo(CPoint(5, 10));
         },
         box(5, 5, 5, 9)},
        {"horizontal line", [](CDrawContext& c) { c.drawLine(CPoint(2, 1), CPoint(6, 1)); }, box(2, 1, 5, 1)},
        {"drawRect paints both edges", [](CDrawContext& c) { c.drawRect(CRect(1, 1, 4, 3)); },
         []
         {
             // Rows 1 and 3 are full from column 1 to 4; row 2 has only its two ends. That makes
             // 10 pixels, with the right and bottom edges included.
             auto s = box(1, 1, 4, 1);
             for (auto p : box(1, 3, 4, 3))
                 s.insert(p);
             s.insert({1, 2});
             s.insert({4, 2});
             return s;
         }()},
        {"offset is added",
         [](CDrawContext& c)
         {
             c.offset = CPoint(10, 20);
             c.drawPoint(CPoint(1, 2), kWhiteCColor);
         },
         {{11, 22}}},
        {"clip limits fills",
         [](CDrawContext& c)
         {
             // Unclipped, the fill would cover 1 to 19 both ways. The clip leaves out its own
             // right and bottom, so columns and rows 4 and 5 remain.
             c.setClipRect(CRect(4, 4, 6, 6));
             c.fillRect(CRect(0, 0, 20, 20));
         },
         box(4, 4, 5, 5)},
        {"clip is in context coordinates",
         [](CDrawContext& c)
         {
             // The offset moves the clip to (10, 10, 12, 11) in the buffer, which is two pixels.
             // The fill alone would reach from 6 to 14 both ways.
             c.offset = CPoint(10, 10);
             c.setClipRect(CRect(0, 0, 2, 1));
             c.fillRect(CRect(-5, -5, 5, 5));
         },
         box(10, 10, 11, 10)},
        {"line width 3 is a square pen",
         [](CDrawContext& c)
         {
             // Without its end point the line is the single pixel (5, 5); the pen adds one pixel
             // on every side, giving 4 to 6.
             c.setLineWidth(3);
             c.drawLine(CPoint(5, 5), CPoint(6, 5));
         },
         box(4, 4, 6, 6)},
    };
    for (const Case& tc : cases)
    {
        // A new buffer and context for each case keep the offset, clip and line width of one from
        // leaking into the next.
        gui::PixelBuffer buffer(32, 32);
        CDrawContext context(nullptr, &buffer);
        context.setFillColor(kWhiteCColor);
        context.setFrameColor(kWhiteCColor);
        tc.draw(context);
        EXPECT_EQ(inked(buffer), tc.expected) << tc.name;
    }
}

TEST(DrawContext, GetPointReadsBackAndAnswersBlackOutside)
{
    gui::PixelBuffer buffer(4, 4);
    CDrawContext context(nullptr, &buffer);
    context.drawPoint(CPoint(1, 1), CColor{10, 20, 30, 255});
    EXPECT_EQ(context.getPoint(CPoint(1, 1)), (CColor{10, 20, 30, 255}));
    EXPECT_EQ(context.getPoint(CPoint(-1, 0)), kBlackCColor);
    // The extreme values also check that the range test itself does not wrap round into the
    // buffer.
    EXPECT_EQ(context.getPoint(CPoint(LONG_MAX, LONG_MIN)), kBlackCColor);
}

TEST(DrawContext, TextIsCentredAlignedAndClipped)
{
    gui::PixelBuffer buffer(100, 20);
    CDrawContext context(nullptr, &buffer);
    context.setFont(kNormalFontSmall);
    context.setFontColor(kWhiteCColor);
    // The width depends on the font, so it is measured after setFont and used for the column
    // limits below.
    const long w = context.getStringWidth("Mirn");
    ASSERT_GT(w, 10);
    EXPECT_EQ(context.getStringWidth(nullptr), 0);
    struct Case
    {
        CHoriTxtAlign align;
        // The first limit is inclusive, the last exclusive. If w were 24, centred text would have
        // to lie in columns 38 to 61.
        long firstColumnMin, lastColumnMax;
    };
    for (Case tc : {Case{kLeftText, 1, 1 + w}, Case{kCenterText, (100 - w) / 2, (100 - w) / 2 + w},
                    Case{kRightText, 100 - w, 100}})
    {
        // The three alignments share one buffer, so the text of the previous one has to go first.
        std::fill(buffer.pixels.begin(), buffer.pixels.end(), 0);
        context.drawString("Mirn", CRect(0, 0, 100, 20), false, tc.align);
        // Start values outside the picture. If nothing were drawn, the column checks would pass,
        // but the row average of 499.5 would fail the last one.
        long minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x)
            {
                if (buffer.row(y)[x])
                {
                    minX = std::min<long>(minX, x), maxX = std::max<long>(maxX, x);
                    minY = std::min<long>(minY, y), maxY = std::max<long>(maxY, y);
                }
            }
        EXPECT_GE(minX, tc.firstColumnMin) << tc.align;
        EXPECT_LT(maxX, tc.lastColumnMax) << tc.align;
        EXPECT_NEAR((minY + maxY) / 2.0, 10, 3) << tc.align; // vertically centred
    }
    // Clipped to the text rectangle: nothing lands outside (40, 0, 50, 20).
    std::fill(buffer.pixels.begin(), buffer.pixels.end(), 0);
    // "Mirn" alone is wider than the 10 columns given, so the text has to be cut.
    context.drawString("Mirn Mirn Mirn", CRect(40, 0, 50, 20), false, kLeftText);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
        {
            if (x < 40 || x >= 50)
            {
                ASSERT_EQ(buffer.row(y)[x], 0u) << x << "," << y;
            }
        }
    // Opaque text fills its rectangle with the fill colour first.
    context.setFillColor(kRedCColor);
    // An empty string draws no glyphs, so the red pixel can only come from the background fill.
    context.drawString("", CRect(0, 0, 3, 3), true, kLeftText);
    EXPECT_EQ(buffer.row(2)[2], 0xFF0000u);
}

TEST(DrawContext, OutOfRangeCallsWriteNothingOutsideTheClip)
{
    // Every drawing call with coordinates at and far beyond the buffer's edges, through a clip and
    // an offset. The buffer has a guard frame outside the clip that must stay untouched; the
    // AddressSanitizer build also catches any write outside the buffer itself.
    const long values[] = {LONG_MIN, -100000000L, -70000, -1, 0,     1,          7,       8,
                           9,        15,          16,     17, 70000, 100000000L, LONG_MAX};
    CBitmap bitmap(nullptr, 6, 6);
    std::fill(bitmap.getPixels().begin(), bitmap.getPixels().end(), 0xFFFFFFFFu);
    for (long offset : {-5L, 0L, 3L, LONG_MAX})
    {
        // The guard value is neither black nor the white used for drawing, so a stray write of
        // either would show.
        gui::PixelBuffer buffer(24, 24, 0x123456);
        CDrawContext context(nullptr, &buffer);
        context.offset = CPoint(offset == LONG_MAX ? 0 : offset, offset == LONG_MAX ? 0 : offset);
        // Subtracting the offset keeps the clip at 4 to 19 in the buffer whatever the offset is:
        // with 3 it is set as 1 to 17, and the context adds 3 again.
        const CRect clip(4 - context.offset.h, 4 - context.offset.v, 20 - context.offset.h,
                         20 - context.offset.v);
        context.setFrameColor(kWhiteCColor);
        context.setFillColor(kWhiteCColor);
        context.setFontColor(kWhiteCColor);
        // The wide pen reaches beyond the line itself, so the clip must hold for the pen's edges
        // as well.
        context.setLineWidth(5);
        for (long a : values)
            for (long b : values)
            {
                // Set again for each pair, so every round starts from the same clip.
                context.setClipRect(clip);
                context.moveTo(CPoint(a, b));
                context.lineTo(CPoint(b, a));
                context.drawLine(CPoint(a, a), CPoint(b, b));
                // The width b - a and the height a - b have opposite signs, so this rectangle is
                // inverted or empty. The one for drawRect is a proper square whenever a < b.
                context.fillRect(CRect(a, b, b, a));
                context.drawRect(CRect(a, a, b, b), kDrawFilledAndStroked);
                context.drawEllipse(CRect(a, b, b, a), kDrawFilledAndStroked);
                context.drawPoint(CPoint(a, b), kWhiteCColor);
                context.drawString("Wide text", CRect(a, b, b, a), true, kCenterText);
                bitmap.draw(&context, CRect(a, b, b, a), CPoint(a, b));
                // A destination of the picture's full size. Near LONG_MAX the sum would overflow
                // in the test itself, so the side is left at zero length there.
                bitmap.draw(&context,
                            CRect(a, b, a > LONG_MAX - 6 ? a : a + 6, b > LONG_MAX - 6 ? b : b + 6));
                (void)context.getPoint(CPoint(a, b));
            }
        COffscreenContext off(nullptr, 8, 8, kWhiteCColor);
        for (long a : values)
            for (long b : values)
            {
                context.setClipRect(clip);
                off.copyFrom(&context, CRect(a, b, b, a), CPoint(a, b));
                // The same guard against overflow as for the bitmap, with the 8 pixels of this
                // source.
                off.copyFrom(&context,
                             CRect(a, b, a > LONG_MAX - 8 ? a : a + 8, b > LONG_MAX - 8 ? b : b + 8));
            }
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                // Checks only the frame 4 pixels wide around the clip; what lands inside is free
                // to vary.
                if (x < 4 || x >= 20 || y < 4 || y >= 20)
                {
                    ASSERT_EQ(buffer.row(y)[x], 0x123456u) << "offset " << offset << " at " << x << "," << y;
                }
            }
    }
}

TEST(DrawContext, OffscreenCopyRespectsDestinationOffset)
{
    gui::PixelBuffer buffer(10, 10);
    CDrawContext context(nullptr, &buffer);
    context.offset = CPoint(2, 3);
    COffscreenContext off(nullptr, 2, 2, kWhiteCColor);
    // The offset (2, 3) moves the destination to columns 2 to 3 and rows 3 to 4. It must not move
    // the source point too, which would then lie outside the 2 x 2 picture.
    off.copyFrom(&context, CRect(0, 0, 2, 2));
    EXPECT_EQ(inked(buffer), box(2, 3, 3, 4));
}
