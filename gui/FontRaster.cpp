/*
 * Loads up to four font faces on first use and turns characters into cached grey bitmaps. All
 * calls go through lib(), whose single Library holds the FreeType handles, the glyph map and the
 * mutex. metrics() and glyph() take that mutex before Library::face(), because setting a pixel
 * size changes a face that callers share. With no usable face they return zero metrics and the
 * empty glyph.
 */
#include "gui/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace gui::fonts
{
namespace
{
const char* const kFaceFiles[4] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                   "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/liberation2/",
                                    "/usr/share/fonts/truetype/liberation/"};

struct Library
{
    FT_Library library = nullptr;
    FT_Face faces[4] = {};
    std::map<std::tuple<int, int, int>, std::unique_ptr<Glyph>> glyphs;
    std::mutex mutex;

    Library()
    {
        if (FT_Init_FreeType(&library) != 0)
        {
            library = nullptr;
            return;
        }
        for (int f = 0; f < 4; ++f)
        {
            for (const char* folder : kFontFolders)
            {
                std::string path = std::string(folder) + kFaceFiles[f];
                if (FT_New_Face(library, path.c_str(), 0, &faces[f]) == 0)
                    break;
                // Null marks the face as absent, which face() and the destructor test for.
                faces[f] = nullptr;
            }
        }
    }
    ~Library()
    {
        // Faces belong to the library, so they are released before it.
        for (FT_Face face : faces)
            if (face)
                FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Face face(int sizePx, int f)
    {
        // The mask keeps the index in 0..3; a missing style falls back to the regular face, which
        // may itself be null.
        FT_Face result = faces[f & 3] ? faces[f & 3] : faces[0];
        if (result)
            FT_Set_Pixel_Sizes(result, 0, static_cast<FT_UInt>(sizePx));
        return result;
    }
};

Library& lib()
{
    static Library instance;
    return instance;
}

const Glyph kEmpty{};
} // namespace

bool available()
{
    return lib().faces[0] != nullptr;
}

Metrics metrics(int sizePx, int face)
{
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    Metrics m;
    FT_Face f = l.face(sizePx < 1 ? 1 : sizePx, face);
    if (!f)
        return m;
    // Hinted size metrics in 26.6 fixed point, rounded to whole pixels.
    m.ascent = static_cast<int>((f->size->metrics.ascender + 32) >> 6);
    // The descender is negative below the baseline, so it is negated first: -200 gives (200 + 32)
    // >> 6 = 3.
    m.descent = static_cast<int>((-f->size->metrics.descender + 32) >> 6);
    return m;
}

const Glyph& glyph(int sizePx, int face, unsigned char character)
{
    Library& l = lib();
    if (sizePx < 1)
        sizePx = 1;
    std::lock_guard lock(l.mutex);
    auto key = std::make_tuple(sizePx, face & 3, int(character));
    auto it = l.glyphs.find(key);
    if (it != l.glyphs.end())
        return *it->second;
    FT_Face f = l.face(sizePx, face);
    if (!f)
        return kEmpty;
    auto g = std::make_unique<Glyph>();
    FT_UInt index = FT_Get_Char_Index(f, character);
    if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0)
    {
        const FT_Bitmap& bm = f->glyph->bitmap;
        g->width = static_cast<int>(bm.width);
        g->rows = static_cast<int>(bm.rows);
        g->left = f->glyph->bitmap_left;
        g->top = f->glyph->bitmap_top;
        g->advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
        g->coverage.resize(static_cast<size_t>(g->width) * g->rows);
        // FreeType's rows are pitch bytes apart, which can exceed the width; the copy is packed
        // without gaps.
        for (int y = 0; y < g->rows; ++y)
            for (int x = 0; x < g->width; ++x)
                g->coverage[static_cast<size_t>(y) * g->width + x] = bm.buffer[y * bm.pitch + x];
    }
    // The map owns the glyph through a pointer and drops no entry, so this reference stays good as
    // the map grows. A glyph that failed to load is kept empty and not tried again.
    const Glyph& result = *g;
    l.glyphs.emplace(key, std::move(g));
    return result;
}
} // namespace gui::fonts
