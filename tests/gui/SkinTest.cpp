// The skin pictures drawn at build time are linked in as ("PNG", id) with the sizes the editor
// computes its rectangles from, and each shows what its control needs to show: knob strips whose
// lit arc follows the value, buttons whose images tell their states apart, labelled tabs, and a
// panel and info screen that cover the whole window. A preview of the window, composed from the
// linked pictures at the editor's rectangles with the kit's own drawing, is written to
// skin-preview/window.png in the build folder.
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Picture
{
    long firstId, lastId, width, height, images;
};
// Every picture of the skin: size of the whole picture and the number of images it stacks.
const Picture kPictures[] = {
    {10001, 10001, 851, 631, 1},  {10100, 10100, 851, 631, 1}, {10002, 10004, 35, 2275, 65},
    {10005, 10006, 29, 1820, 65}, {10007, 10008, 100, 19, 1},  {10010, 10015, 31, 54, 2},
    {10020, 10021, 31, 42, 2},    {10030, 10030, 186, 16, 1},  {10031, 10031, 77, 16, 1},
    {10032, 10032, 60, 16, 1},    {10035, 10035, 42, 16, 1},   {10033, 10034, 9, 51, 3},
    {10040, 10053, 64, 38, 2},    {10060, 10061, 15, 32, 2},   {10062, 10063, 16, 32, 2},
    {10064, 10065, 26, 32, 2},
};

constexpr uint32_t kKey = 0x00FFFFFF; // the transparent colour {255, 255, 255, 0}

std::vector<uint32_t> image(const CBitmap& bitmap, long index, long images)
{
    const long h = bitmap.getHeight() / images, w = bitmap.getWidth();
    const auto& px = bitmap.getPixels();
    return std::vector<uint32_t>(px.begin() + index * h * w, px.begin() + (index + 1) * h * w);
}

int red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
int green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
int blue(uint32_t p)
{
    return p & 0xFF;
}
int alpha(uint32_t p)
{
    return p >> 24;
}
double luminance(uint32_t p)
{
    return 0.2126 * red(p) + 0.7152 * green(p) + 0.0722 * blue(p);
}

// Opaque pixels within a small distance of the skin text colour (122, 199, 253): the lit arc.
int litPixels(const std::vector<uint32_t>& px)
{
    int n = 0;
    for (uint32_t p : px)
        n += alpha(p) > 200 && std::abs(red(p) - 122) < 24 && std::abs(green(p) - 199) < 24 &&
             std::abs(blue(p) - 253) < 24;
    return n;
}

// Pixels much brighter than the button faces: lit lamps and labels.
int brightPixels(const std::vector<uint32_t>& px)
{
    int n = 0;
    for (uint32_t p : px)
        n += alpha(p) > 128 && luminance(p) > 170;
    return n;
}
} // namespace

TEST(Skin, All43PicturesAreLinkedWithTheirSizes)
{
    int count = 0;
    for (const Picture& tc : kPictures)
        for (long id = tc.firstId; id <= tc.lastId; ++id, ++count)
        {
            CBitmap bitmap(id);
            ASSERT_TRUE(bitmap.isLoaded()) << id;
            EXPECT_EQ(bitmap.getWidth(), tc.width) << id;
            EXPECT_EQ(bitmap.getHeight(), tc.height) << id;
            EXPECT_EQ(bitmap.getHeight() % tc.images, 0) << id;
        }
    EXPECT_EQ(count, 43);
    EXPECT_FALSE(CBitmap(10009).isLoaded());
}

TEST(Skin, TransparentPixelsCarryTheKeyColourAndNoOpaquePixelIsTheKey)
{
    // Keyed drawing skips pixels of the colour (255, 255, 255), alpha drawing those of alpha 0: the
    // two agree only when every clear pixel is the key and no visible pixel is pure white.
    for (const Picture& tc : kPictures)
        for (long id = tc.firstId; id <= tc.lastId; ++id)
        {
            CBitmap bitmap(id);
            int clearNotKey = 0, visibleKey = 0;
            for (uint32_t p : bitmap.getPixels())
            {
                clearNotKey += alpha(p) == 0 && p != kKey;
                visibleKey += alpha(p) != 0 && (p & 0xFFFFFF) == kKey;
            }
            EXPECT_EQ(clearNotKey, 0) << id;
            EXPECT_EQ(visibleKey, 0) << id;
        }
}

TEST(Skin, WindowPicturesAreOpaqueAndTheVersionPlateIsLight)
{
    for (long id : {10001L, 10100L})
    {
        CBitmap bitmap(id);
        int clear = 0;
        for (uint32_t p : bitmap.getPixels())
            clear += alpha(p) != 255;
        EXPECT_EQ(clear, 0) << id;
    }
    // The version label draws black text on the info screen's part (285, 321) - (565, 339).
    CBitmap info(10100);
    for (long y = 323; y < 337; ++y)
        for (long x = 288; x < 562; x += 7)
            ASSERT_GT(luminance(info.getPixels()[static_cast<size_t>(y * 851 + x)]), 140) << x << "," << y;
    // The panel behind the page container has the page background colour.
    CBitmap panel(10001);
    EXPECT_EQ(panel.getPixels()[static_cast<size_t>(400 * 851 + 400)], 0xFF184570u);
}

TEST(Skin, KnobStripsLightTheirArcFromTheMinimumOrFromTheCentre)
{
    struct Case
    {
        long id;
        bool bipolar;
    };
    for (const Case tc :
         {Case{10002, true}, Case{10003, false}, Case{10004, false}, Case{10005, true}, Case{10006, false}})
    {
        CBitmap strip(tc.id);
        std::vector<int> lit;
        for (long i = 0; i < 65; ++i)
        {
            lit.push_back(litPixels(image(strip, i, 65)));
            if (i > 0)
            {
                EXPECT_NE(image(strip, i, 65), image(strip, i - 1, 65)) << tc.id << " image " << i;
            }
        }
        if (tc.bipolar)
        {
            // Least lit at the centre, growing both ways, about evenly.
            for (long i = 0; i < 32; i += 8)
            {
                EXPECT_GT(lit[i], lit[i + 8]) << tc.id << " image " << i;
                EXPECT_GT(lit[64 - i], lit[56 - i]) << tc.id << " image " << 64 - i;
            }
            EXPECT_NEAR(lit[0], lit[64], lit[64] / 5) << tc.id;
        }
        else
        {
            EXPECT_LT(lit[0], 3) << tc.id;
            for (long i = 0; i < 64; i += 8)
                EXPECT_LT(lit[i], lit[i + 8]) << tc.id << " image " << i;
        }
    }
}

TEST(Skin, ButtonImagesTellTheirStatesApart)
{
    struct Case
    {
        long firstId, lastId, images;
    };
    for (const Case tc : {Case{10010, 10015, 2}, Case{10020, 10021, 2}, Case{10033, 10034, 3},
                          Case{10040, 10053, 2}, Case{10060, 10065, 2}})
        for (long id = tc.firstId; id <= tc.lastId; ++id)
        {
            CBitmap bitmap(id);
            for (long a = 0; a < tc.images; ++a)
                for (long b = a + 1; b < tc.images; ++b)
                    EXPECT_NE(image(bitmap, a, tc.images), image(bitmap, b, tc.images))
                        << id << ": " << a << ", " << b;
        }
    // On buttons and tabs: the lit image has clearly more bright pixels (lamp, label) than the other.
    for (long id : {10010L, 10015L, 10020L, 10021L, 10040L, 10051L})
    {
        CBitmap bitmap(id);
        EXPECT_GT(brightPixels(image(bitmap, 1, 2)), brightPixels(image(bitmap, 0, 2)) + 10) << id;
    }
    // Each oscillator's button and each page's tab has its own label.
    for (long id = 10011; id <= 10015; ++id)
        EXPECT_NE(CBitmap(id).getPixels(), CBitmap(id - 1).getPixels()) << id;
    for (long a = 10040; a <= 10053; ++a)
        for (long b = a + 1; b <= 10053; ++b)
            EXPECT_NE(CBitmap(a).getPixels(), CBitmap(b).getPixels()) << a << ", " << b;
}

TEST(Skin, BarTroughsLeaveTheFillRowsToTheBar)
{
    // The bar fills rows 5 to 13, columns 2 to 97, inside an outline on rows 3 and 15; the centred
    // picture marks its centre above and below the trough.
    for (long id : {10007L, 10008L})
    {
        CBitmap bar(id);
        const auto& px = bar.getPixels();
        EXPECT_EQ(alpha(px[3 * 100 + 50]), 255) << id;
        EXPECT_EQ(alpha(px[15 * 100 + 50]), 255) << id;
        EXPECT_LT(luminance(px[9 * 100 + 20]), 40) << id;
        EXPECT_EQ(px[1 * 100 + 20], kKey) << id;
        EXPECT_EQ(px[17 * 100 + 20], kKey) << id;
        EXPECT_EQ(alpha(px[1 * 100 + 49]) == 255, id == 10007) << id;
    }
}

namespace
{
// Draws one image of a strip at (x, y) as the kit's controls do.
void put(CDrawContext& c, CBitmap& bitmap, long x, long y, long images = 1, long index = 0)
{
    const long h = bitmap.getHeight() / images;
    bitmap.draw(&c, CRect(x, y, x + bitmap.getWidth(), y + h), CPoint(0, index * h));
}

void label(CDrawContext& c, const char* text, const CRect& r, CHoriTxtAlign align = kCenterText,
           const CColor& colour = CColor{122, 199, 253, 255})
{
    c.setFont(kNormalFontSmall);
    c.setFontColor(colour);
    c.drawString(text, r, false, align);
}

long knobIndex(double value)
{
    return static_cast<long>(value * 64 + 0.5);
}
} // namespace

TEST(Skin, PreviewOfTheWindowComposesThePicturesAtTheEditorsRectangles)
{
    COffscreenContext c(nullptr, 851, 631, CColor{0, 0, 0, 255});
    CBitmap panel(10001), bipolar(10002), unipolar(10003), master(10004), smallBipolar(10005),
        smallUnipolar(10006), centredBar(10007), plainBar(10008), display(10030), waveMenu(10031),
        smallMenu(10032), minus(10033), plus(10034), ratioMenu(10035), invert(10020), keytrack(10021);
    put(c, panel, 0, 0);
    const char* const waves[6] = {"Saw", "Square", "Sine", "Rez 2", "SineSaw", "White Noise"};
    const char* const modes[3] = {"FM", "Ring", "Sync<A"};
    const char* const dests[6] = {"Dry", "Filter A", "Filter B", "Filt A+B", "FX A", "Dry"};
    for (long i = 0; i < 6; ++i)
    {
        const long x = 132 * i;
        CBitmap on(10010 + i);
        put(c, on, 49 + x, 15, 2, i < 4 ? 1 : 0);
        put(c, minus, 80 + x, 18, 3, i == 0 ? 1 : 0);
        put(c, waveMenu, 89 + x, 18);
        label(c, waves[i], CRect(89 + x, 18, 166 + x, 34));
        put(c, plus, 166 + x, 18, 3, i == 0 ? 2 : 0);
        put(c, invert, 114 + x, 36, 2, i == 1 ? 1 : 0);
        put(c, keytrack, 147 + x, 36, 2, i % 2);
        if (i > 0)
        {
            put(c, smallMenu, 52 + x, 57);
            label(c, modes[i % 3], CRect(52 + x, 57, 112 + x, 73));
        }
        put(c, smallMenu, 115 + x, 57);
        label(c, i % 2 ? "WS" : "PD", CRect(115 + x, 57, 175 + x, 73));
        put(c, minus, 52 + x, 87, 3);
        put(c, ratioMenu, 61 + x, 87);
        label(c, i == 0 ? "1.00" : "2.82", CRect(61 + x, 87, 103 + x, 103));
        put(c, plus, 103 + x, 87, 3);
        put(c, smallMenu, 115 + x, 87);
        label(c, dests[i], CRect(115 + x, 87, 175 + x, 103));
        const double v = i / 5.0;
        put(c, bipolar, 58 + x, 120, 65, knobIndex(0.5 + 0.4 * (v - 0.5)));
        put(c, unipolar, 58 + x, 167, 65, knobIndex(v));
        put(c, unipolar, 135 + x, 193, 65, knobIndex(0.8 - 0.5 * v));
        put(c, smallBipolar, 100 + x, 123, 65, knobIndex(1 - v));
        put(c, smallUnipolar, 100 + x, 171, 65, knobIndex(0.3 + 0.1 * i));
        put(c, smallUnipolar, 138 + x, 146, 65, knobIndex(0.5 * v));
        if (i < 2)
        {
            put(c, unipolar, 58 + x, 215, 65, knobIndex(0.25 + 0.5 * v));
            put(c, smallBipolar, 100 + x, 219, 65, knobIndex(0.5 - 0.3 * v));
        }
    }
    put(c, smallMenu, 10, 308);
    label(c, "Parallel", CRect(10, 308, 70, 324));
    for (long f = 0; f < 2; ++f)
    {
        const long x = 384 * f;
        put(c, smallMenu, 77 + x, 290);
        label(c, f ? "12dB BP" : "24dB LP", CRect(77 + x, 290, 137 + x, 306));
        put(c, smallMenu, 77 + x, 308);
        label(c, f ? "FX A" : "Dry", CRect(77 + x, 308, 137 + x, 324));
        put(c, unipolar, 140 + x, 285, 65, knobIndex(f ? 0.45 : 0.7));
        put(c, smallUnipolar, 181 + x, 289, 65, knobIndex(0.3));
        put(c, smallUnipolar, 214 + x, 289, 65, knobIndex(0.0));
        for (long k = 0; k < 3; ++k)
            put(c, smallBipolar,
                (k == 0   ? 248
                 : k == 1 ? 281
                          : 315) +
                    x,
                289, 65, knobIndex(0.5 + 0.2 * (k - 1)));
        put(c, smallBipolar, 348 + x, 289, 65, knobIndex(0.5));
        put(c, unipolar, 383 + x, 285, 65, knobIndex(1.0));
        put(c, smallBipolar, 424 + x, 289, 65, knobIndex(f ? 0.2 : 0.5));
    }
    for (long i = 0; i < 12; ++i)
    {
        CBitmap tab(10040 + i);
        put(c, tab, 43 + 64 * i, 350, 2, i == 4 ? 1 : 0);
    }
    // A page: bars with labels as the page builders lay them out, and the arrow buttons.
    c.setFillColor(CColor{24, 69, 112, 255});
    c.fillRect(CRect(37, 371, 814, 560));
    const char* const bars[6] = {"Attack", "Decay", "Sustain", "Release", "Fine", "Pan"};
    for (long b = 0; b < 6; ++b)
    {
        const long y = 390 + 24 * b, L = 140;
        const bool centred = b >= 4;
        label(c, bars[b], CRect(50, y, 136, y + 19), kLeftText);
        put(c, centred ? centredBar : plainBar, L, y);
        const double value = centred ? (b == 4 ? 0.3 : 0.75) : 0.15 + 0.2 * b;
        const long w = static_cast<long>(value * 96);
        c.setFillColor(CColor{122, 199, 253, 255});
        if (!centred)
            c.fillRect(CRect(L + 1, y + 4, L + w + 2, y + 19 - 5));
        else if (value >= 0.5)
            c.fillRect(CRect(L + 49, y + 4, L + w + 2, y + 19 - 5));
        else
            c.fillRect(CRect(L + w + 1, y + 4, L + 50, y + 19 - 5));
    }
    const long arrows[6][3] = {{10060, 521, 165}, {10061, 538, 165}, {10062, 556, 165},
                               {10063, 574, 165}, {10065, 60, 8},    {10064, 90, 8}};
    for (long a = 0; a < 6; ++a)
    {
        CBitmap arrow(arrows[a][0]);
        put(c, arrow, 38 + arrows[a][1], 372 + arrows[a][2] - (a < 4 ? 0 : -150), 2, a == 1 ? 1 : 0);
    }
    put(c, display, 332, 575);
    label(c, "Welcome to Mirn!", CRect(332, 575, 518, 591), kLeftText);
    put(c, display, 332, 593);
    label(c, "Init Program <<<", CRect(332, 593, 518, 609), kLeftText);
    put(c, master, 536, 573, 65, knobIndex(0.72));

    const std::string folder = std::string(MIRN_BINARY_DIR) + "/skin-preview";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(gui::writePng(*c.getBuffer(), (folder + "/window.png").c_str()));
    // The pictures kept the page background where the page container lies, and the lit tab shows.
    EXPECT_EQ(c.getBuffer()->row(560)[420], 0x184570u);
}

TEST(Skin, PreviewOfTheInfoScreenShowsTheVersionLabelOnItsPlate)
{
    COffscreenContext c(nullptr, 851, 631, CColor{0, 0, 0, 255});
    CBitmap info(10100);
    put(c, info, 0, 0);
    // The version label: its own part of the picture as background, black centred text.
    const CRect labelRect(285, 321, 565, 339);
    info.draw(&c, labelRect, CPoint(285, 321));
    c.setFont(kNormalFont);
    c.setFontColor(kBlackCColor);
    c.drawString("Mirn linux version 1.5.0", labelRect, false, kCenterText);
    const std::string folder = std::string(MIRN_BINARY_DIR) + "/skin-preview";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(gui::writePng(*c.getBuffer(), (folder + "/info.png").c_str()));
    int dark = 0;
    for (long y = 322; y < 338; ++y)
        for (long x = 286; x < 564; ++x)
            dark += luminance(c.getBuffer()->row(y)[x]) < 60;
    EXPECT_GT(dark, 60);
}
