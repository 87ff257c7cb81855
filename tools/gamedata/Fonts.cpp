#include "gamedata/Fonts.h"

#include "gamedata/SourceError.h"
#include "gamedata/TexturePacker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace gamedata {

namespace {

constexpr const char* kTypeface = "DejaVu Sans";
constexpr const char* kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Glyph cells are laid out in rows of this width, with a pixel between them.
constexpr int32_t kAtlasWidth = 512;

// The printable ASCII and Latin-1 characters.
std::vector<uint16_t> Characters() {
    std::vector<uint16_t> characters;
    for (uint16_t c = 32; c <= 126; ++c) characters.push_back(c);
    for (uint16_t c = 160; c <= 255; ++c) characters.push_back(c);
    return characters;
}

int32_t Pixels(FT_Pos value) { return int32_t((value + 32) >> 6); }

// The library and face, released together.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

}  // namespace

Image RasteriseFont(const FontSource& font, datafile::FontDef& d, const std::string& file) {
    Face f;
    const char* path = font.bold ? kBoldFile : kRegularFile;
    if (FT_Init_FreeType(&f.library) || FT_New_Face(f.library, path, 0, &f.face) ||
        FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(font.size))) {
        throw SourceError(file, font.line, "font " + font.name + ": cannot read " + path);
    }
    const std::vector<uint16_t> characters = Characters();
    const int32_t ascender = Pixels(f.face->size->metrics.ascender);
    const int32_t lineHeight = ascender - Pixels(f.face->size->metrics.descender);
    d.name = font.name;
    d.typeface = kTypeface;
    d.size = float(font.size);
    d.bold = font.bold;
    d.first = characters.front();
    d.last = characters.back();
    d.ascender = ascender;
    d.lineHeight = lineHeight;

    // First the cells and their places, then the image of the height they need.
    struct Cell {
        std::vector<uint8_t> coverage;
        int32_t width, rows, top;
    };
    std::vector<Cell> cells;
    int32_t x = 0, y = 0;
    for (uint16_t c : characters) {
        if (FT_Load_Char(f.face, c, FT_LOAD_RENDER)) throw SourceError(file, font.line, "font " + font.name + ": cannot draw character " + std::to_string(c));
        const FT_GlyphSlot slot = f.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Cell cell{{}, int32_t(bitmap.width), int32_t(bitmap.rows), slot->bitmap_top};
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            const uint8_t* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            cell.coverage.insert(cell.coverage.end(), line, line + bitmap.width);
        }
        if (x + cell.width > kAtlasWidth) {
            x = 0;
            y += lineHeight + 1;
        }
        datafile::FontGlyphDef glyph;
        glyph.character = c;
        glyph.x = int16_t(x);
        glyph.y = int16_t(y);
        glyph.width = int16_t(cell.width);
        glyph.height = int16_t(lineHeight);
        glyph.shift = int16_t(Pixels(slot->advance.x));
        glyph.offset = int16_t(slot->bitmap_left);
        d.glyphs.push_back(glyph);
        cells.push_back(std::move(cell));
        x += cell.width + 1;
    }
    const int32_t height = y + lineHeight;
    if (height + 2 > kTexturePageSize) throw SourceError(file, font.line, "font " + font.name + " does not fit a texture page");
    Image image(kAtlasWidth, height);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const datafile::FontGlyphDef& glyph = d.glyphs[i];
        // Rows of the bitmap sit below the ascender line by its distance from the baseline.
        for (int32_t row = 0; row < cell.rows; ++row) {
            const int32_t cy = ascender - cell.top + row;
            if (cy < 0 || cy >= lineHeight) continue;
            for (int32_t column = 0; column < cell.width; ++column) {
                const uint8_t alpha = cell.coverage[size_t(row) * size_t(cell.width) + size_t(column)];
                if (alpha) image.Set(glyph.x + column, glyph.y + cy, uint32_t(alpha) << 24 | 0xffffff);
            }
        }
    }
    if (FT_HAS_KERNING(f.face)) {
        for (datafile::FontGlyphDef& glyph : d.glyphs) {
            const FT_UInt right = FT_Get_Char_Index(f.face, glyph.character);
            for (uint16_t before : characters) {
                FT_Vector delta{};
                if (FT_Get_Kerning(f.face, FT_Get_Char_Index(f.face, before), right, FT_KERNING_DEFAULT, &delta) == 0 &&
                    Pixels(delta.x) != 0) {
                    glyph.kerning.push_back({before, int16_t(Pixels(delta.x))});
                }
            }
        }
    }
    return image;
}

}  // namespace gamedata
