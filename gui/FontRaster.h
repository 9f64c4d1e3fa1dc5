#pragma once
// Glyphs of Liberation Sans rasterised by FreeType (internal to the kit). Glyphs are made once per
// (size, face, character) and kept for the life of the process; rasterisation uses fixed settings
// (hinted outlines, 8-bit grey coverage, no sub-pixel rendering), so the same text draws the same
// pixels on every run.

#include <cstdint>
#include <vector>

namespace gui::fonts
{
struct Glyph
{
    int width = 0;                 // coverage columns
    int rows = 0;                  // coverage rows
    int left = 0;                  // from the pen to the first column
    int top = 0;                   // from the baseline up to the first row
    int advance = 0;               // pen advance in whole pixels
    std::vector<uint8_t> coverage; // rows x width, 0..255
};

struct Metrics
{
    int ascent = 0;  // pixels above the baseline
    int descent = 0; // pixels below the baseline
};

// face: 0 regular, 1 bold, 2 italic, 3 bold italic. Characters are bytes of Latin-1 text.
// Returns an empty glyph (advance 0) when no font file can be loaded.
const Glyph& glyph(int sizePx, int face, unsigned char character);
Metrics metrics(int sizePx, int face);
// True when the font files were found.
bool available();
} // namespace gui::fonts
