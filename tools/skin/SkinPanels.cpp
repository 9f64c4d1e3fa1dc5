// The two full-window pictures: the main panel behind the editor's views, with the frames and
// captions of its sections placed around the controls' rectangles, and the info screen.
#include "tools/skin/SkinPictures.h"

#include <cmath>
#include <string>

namespace skin
{
namespace
{
using namespace palette;

constexpr int kWidth = 851, kHeight = 631;
constexpr int kColumnStep = 132; // oscillator columns
constexpr int kFilterStep = 384; // filter A to filter B
constexpr int kCaptionSize = 9;  // captions and knob labels, bold

void body(Canvas& c)
{
    c.fillRoundRect(0, 0, kWidth, kHeight, 0, vertical(0, bodyTop, kHeight, bodyBottom));
    // A faint light from the top edge.
    c.fillRoundRect(
        0, 0, kWidth, 90, 0,
        vertical(0, withAlpha(Rgba{60, 120, 180, 1}, 0.10), 90, withAlpha(Rgba{60, 120, 180, 1}, 0)));
}

// A section frame: a shadow, the page-coloured face with a soft gradient, an outline and a light top.
void section(Canvas& c, double x0, double y0, double x1, double y1)
{
    c.fillRoundRect(x0 - 1, y0, x1 + 1, y1 + 2, 6, solid(withAlpha(shadow, 0.8)));
    c.fillRoundRect(x0, y0, x1, y1, 5, solid(edge));
    c.fillRoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 4,
                    vertical(y0, Rgba{29, 78, 124, 1}, y1, Rgba{21, 62, 101, 1}));
    c.line(x0 + 5, y0 + 1.5, x1 - 5, y0 + 1.5, 1, solid(withAlpha(Rgba{120, 180, 230, 1}, 0.55)));
}

// An engraved line: dark, with light beside it (right of a vertical one, below a horizontal one).
void groove(Canvas& c, int x0, int y0, int x1, int y1)
{
    c.blendRect(x0, y0, x1, y1, withAlpha(shadow, 0.75));
    if (x1 - x0 == 1)
        c.blendRect(x0 + 1, y0, x1 + 1, y1, withAlpha(Rgba{78, 134, 180, 1}, 0.45));
    else
        c.blendRect(x0, y0 + 1, x1, y1 + 1, withAlpha(Rgba{78, 134, 180, 1}, 0.45));
}

// A caption centred on x with its capitals' top at y.
void caption(Canvas& c, const std::string& s, int x, int y, int tracking = 1)
{
    const int cap = Canvas::capHeight(kCaptionSize, Face::bold);
    c.text(s, kCaptionSize, Face::bold, x, y + cap, Align::centre, text, tracking);
}

// A caption centred under a control's rectangle (left, right exclusive, bottom exclusive).
void labelBelow(Canvas& c, const std::string& s, int left, int right, int bottom)
{
    caption(c, s, (left + right) / 2, bottom + 2, 0);
}

// Text turned a quarter turn, reading upwards, centred on (cx, cy).
void turnedCaption(Canvas& c, const std::string& s, int size, int tracking, double cx, double cy,
                   const Rgba& ink)
{
    const int width = Canvas::textWidth(s, size, Face::bold, tracking);
    const int cap = Canvas::capHeight(size, Face::bold);
    Canvas run(width + 2, cap + 4);
    run.text(s, size, Face::bold, 1, cap + 1, Align::left, ink, tracking);
    c.draw(run, static_cast<int>(std::lround(cx - run.height() / 2.0)),
           static_cast<int>(std::lround(cy - run.width() / 2.0)), true);
}

void oscillatorBand(Canvas& c)
{
    section(c, 5, 8, 846, 266);
    // The spine with the band's caption, left of the six columns.
    c.fillRoundRect(6, 9, 46, 265, 4, vertical(9, Rgba{22, 60, 98, 1}, 265, Rgba{16, 48, 80, 1}));
    groove(c, 46, 12, 47, 262);
    turnedCaption(c, "OSCILLATORS", 11, 3, 26, 137, text);
    for (int i = 0; i < 6; ++i)
    {
        const int x = kColumnStep * i;
        if (i < 5)
            groove(c, 179 + x, 12, 180 + x, 262);
        if (i > 0)
            caption(c, "MODE", 82 + x, 46);
        caption(c, "RATIO", 82 + x, 76);
        caption(c, "OUTPUT", 145 + x, 76);
        // Knob labels under each knob of the column (rectangles from the section's layout).
        labelBelow(c, "TUNE", 58 + x, 93 + x, 155);
        labelBelow(c, "FINE", 100 + x, 129 + x, 151);
        labelBelow(c, "VEL", 138 + x, 167 + x, 174);
        labelBelow(c, "SHAPE", 58 + x, 93 + x, 202);
        labelBelow(c, "FDBK", 100 + x, 129 + x, 199);
        labelBelow(c, "VOLUME", 135 + x, 170 + x, 228);
        if (i < 2)
        {
            labelBelow(c, "PWM", 58 + x, 93 + x, 250);
            labelBelow(c, "SYM", 100 + x, 129 + x, 247);
        }
        // A light rule between the switch rows and the knobs.
        groove(c, 52 + x, 110, 176 + x, 111);
    }
}

void filterBand(Canvas& c)
{
    section(c, 5, 270, 846, 337);
    groove(c, 73, 274, 74, 333);
    caption(c, "FILTER", 40, 279);
    caption(c, "ROUTING", 40, 292);
    for (int f = 0; f < 2; ++f)
    {
        const int x = kFilterStep * f;
        if (f == 1)
            groove(c, 457, 274, 458, 333);
        const std::string name = f == 0 ? "FILTER A" : "FILTER B";
        const int cap = Canvas::capHeight(kCaptionSize, Face::bold);
        const int width = c.text(name, kCaptionSize, Face::bold, 78 + x, 275 + cap, Align::left, text, 1);
        groove(c, 82 + x + width, 278, 452 + x, 279);
        // One line of labels under the row: the large knobs end at 320, the small ones at 317.
        labelBelow(c, "CUTOFF", 140 + x, 175 + x, 320);
        labelBelow(c, "RESO", 181 + x, 210 + x, 320);
        labelBelow(c, "DRIVE", 214 + x, 243 + x, 320);
        labelBelow(c, "ENV", 248 + x, 277 + x, 320);
        labelBelow(c, "VEL", 281 + x, 310 + x, 320);
        labelBelow(c, "KEY", 315 + x, 344 + x, 320);
        labelBelow(c, "MOD", 348 + x, 377 + x, 320);
        labelBelow(c, "VOLUME", 383 + x, 418 + x, 320);
        labelBelow(c, "PAN", 424 + x, 453 + x, 320);
    }
}

void pageArea(Canvas& c)
{
    // The frame's top edge is row 368, the tabs' bottom row; the page container covers
    // (38, 372) - (814, 560).
    c.fillRoundRect(34, 368, 818, 565, 3, solid(withAlpha(shadow, 0.8)));
    c.setRect(35, 368, 817, 563, edge);
    c.setRect(36, 369, 816, 562, page);
}

void statusBar(Canvas& c)
{
    // A plate with the instrument's line, left of the status section.
    section(c, 35, 568, 256, 625);
    c.text("POLYPHONIC SYNTHESIZER", 10, Face::bold, 146, 592, Align::centre, text, 2);
    c.text("6 OSCILLATORS \xB7 32 FM ALGORITHMS", 9, Face::bold, 146, 609, Align::centre, dim, 0);
    section(c, 262, 568, 817, 625);
    // Status display (332, 575) - (518, 591) and program menu (332, 593) - (518, 609).
    const int cap = Canvas::capHeight(kCaptionSize, Face::bold);
    c.text("STATUS", kCaptionSize, Face::bold, 326, 583 + cap / 2, Align::right, text, 1);
    c.text("PROGRAM", kCaptionSize, Face::bold, 326, 601 + cap / 2, Align::right, text, 1);
    // Master knob (536, 573) - (571, 608).
    groove(c, 526, 572, 527, 621);
    labelBelow(c, "MASTER", 536, 571, 608);
    groove(c, 582, 572, 583, 621);
    // The logo, which is also the info screen's button (660, 578) - (814, 613).
    c.fillRoundRect(660, 578, 814, 613, 4, vertical(578, Rgba{14, 40, 68, 1}, 613, Rgba{10, 30, 52, 1}));
    c.strokeRoundRect(660, 578, 814, 613, 4, 1, solid(withAlpha(edge, 0.8)));
    c.text("MIRN", 28, Face::bold, 737 + 1, 606 + 1, Align::centre, withAlpha(shadow, 0.9), 6);
    c.text("MIRN", 28, Face::bold, 737, 606, Align::centre, bright, 6);
}
} // namespace

Canvas mainPanel()
{
    Canvas c(kWidth, kHeight);
    body(c);
    oscillatorBand(c);
    filterBand(c);
    pageArea(c);
    statusBar(c);
    return c;
}

Canvas infoScreen()
{
    Canvas c(kWidth, kHeight);
    body(c);
    section(c, 150, 70, 701, 500);
    // One of the instrument's knobs, large, above the name.
    drawKnob(c, 425.5, 152, 3.4, 0.72, KnobKind::unipolar);
    c.text("MIRN", 56, Face::bold, 425 + 2, 268 + 3, Align::centre, withAlpha(shadow, 0.9), 7);
    c.text("MIRN", 56, Face::bold, 425, 268, Align::centre, bright, 7);
    c.text("POLYPHONIC SYNTHESIZER", 13, Face::bold, 425, 298, Align::centre, text, 3);
    // The version label (285, 321) - (565, 339) draws this part of the picture behind its black text.
    c.fillRoundRect(285, 321, 565, 339, 3, solid(Rgba{70, 130, 180, 1}));
    c.fillRoundRect(286, 322, 564, 338, 2,
                    vertical(322, Rgba{186, 226, 252, 1}, 338, Rgba{122, 199, 253, 1}));
    const char* const lines[] = {
        "Six oscillators with 32 FM algorithms",
        "Two filters, ten LFOs, nine envelopes per voice",
        "Multi-envelopes, step modulators, sequencer and arpeggiator",
        "Two effect slots with 17 effect types",
    };
    int y = 380;
    for (const char* line : lines)
    {
        c.text(line, 12, Face::regular, 425, y, Align::centre, text);
        y += 22;
    }
    c.text("Click anywhere to return", 11, Face::regular, 425, 560, Align::centre, dim);
    return c;
}
} // namespace skin
