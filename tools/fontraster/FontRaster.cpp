#include "fontraster/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fontraster {

namespace {

int32_t Pixels(FT_Pos value) { return int32_t((value + 32) >> 6); }

// Cells lie this far apart: a glyph is drawn with a pixel of border, which a quad placed between
// whole pixels blends with the pixel beyond it.
constexpr int32_t kCellGap = 2;

// The library and face, released together.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// A rendered bitmap before it is placed: its rows of coverage and its top above the baseline.
struct Cell {
    std::vector<uint8_t> coverage;
    int32_t width, rows, top;
};

}  // namespace

bool Rasterise(const std::string& faceFile, int32_t pixelSize, const std::vector<uint16_t>& characters,
               int32_t atlasWidth, Atlas* atlas, std::string* error) {
    Face f;
    if (FT_Init_FreeType(&f.library) || FT_New_Face(f.library, faceFile.c_str(), 0, &f.face) ||
        FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixelSize))) {
        *error = "cannot read " + faceFile;
        return false;
    }
    Atlas& a = *atlas;
    a = Atlas{};
    a.width = atlasWidth;
    a.ascender = Pixels(f.face->size->metrics.ascender);
    a.lineHeight = a.ascender - Pixels(f.face->size->metrics.descender);

    // First the cells and their places, then the image of the height they need.
    std::vector<Cell> cells;
    int32_t x = 0, y = 0;
    for (uint16_t c : characters) {
        if (FT_Load_Char(f.face, c, FT_LOAD_RENDER)) {
            *error = "cannot draw character " + std::to_string(c);
            return false;
        }
        const FT_GlyphSlot slot = f.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Cell cell{{}, int32_t(bitmap.width), int32_t(bitmap.rows), slot->bitmap_top};
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            const uint8_t* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            cell.coverage.insert(cell.coverage.end(), line, line + bitmap.width);
        }
        if (cell.width > atlasWidth) {
            *error = "character " + std::to_string(c) + " is wider than the atlas";
            return false;
        }
        if (x + cell.width > atlasWidth) {
            x = 0;
            y += a.lineHeight + kCellGap;
        }
        Glyph glyph;
        glyph.character = c;
        glyph.x = x;
        glyph.y = y;
        glyph.width = cell.width;
        glyph.height = a.lineHeight;
        glyph.shift = Pixels(slot->advance.x);
        glyph.offset = slot->bitmap_left;
        a.glyphs.push_back(glyph);
        x += cell.width + kCellGap;
        cells.push_back(std::move(cell));
    }
    a.height = y + a.lineHeight;
    a.coverage.assign(size_t(a.width) * size_t(a.height), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const Glyph& glyph = a.glyphs[i];
        // Rows of the bitmap sit below the ascender line by its distance from the baseline.
        for (int32_t row = 0; row < cell.rows; ++row) {
            const int32_t cy = a.ascender - cell.top + row;
            if (cy < 0 || cy >= a.lineHeight) continue;
            for (int32_t column = 0; column < cell.width; ++column) {
                a.coverage[size_t(glyph.y + cy) * size_t(a.width) + size_t(glyph.x + column)] =
                    cell.coverage[size_t(row) * size_t(cell.width) + size_t(column)];
            }
        }
    }
    if (FT_HAS_KERNING(f.face)) {
        for (Glyph& glyph : a.glyphs) {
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
    return true;
}

}  // namespace fontraster
