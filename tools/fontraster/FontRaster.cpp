#include "fontraster/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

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

// A rendered bitmap before it is placed, already scaled: its rows of coverage, its top
// above the baseline and the columns its ink spans.
struct Cell {
    std::vector<uint8_t> coverage;
    int32_t width = 0, rows = 0, top = 0;
    int32_t inkLeft = 0, inkRight = -1;
};

// Sizes an outline face, or picks the bitmap strike of the pixel height: a face of strikes alone
// cannot be scaled by FreeType, and drawing it at any other height would blur its pixels.
bool SizeFace(FT_Face face, int32_t pixelSize, std::string* error) {
    if (FT_IS_SCALABLE(face)) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) == 0) return true;
        *error = "cannot size the face to " + std::to_string(pixelSize) + " pixels";
        return false;
    }
    std::string heights;
    for (FT_Int s = 0; s < face->num_fixed_sizes; ++s) {
        if (face->available_sizes[s].height == pixelSize) return FT_Select_Size(face, s) == 0;
        heights += (heights.empty() ? "" : ", ") + std::to_string(face->available_sizes[s].height);
    }
    *error = "has no strike of " + std::to_string(pixelSize) + " pixels (strikes: " + heights + ")";
    return false;
}

// The coverage of a pixel of a 1-bit or 8-bit bitmap row.
uint8_t Coverage(const FT_Bitmap& bitmap, const uint8_t* line, uint32_t column) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) return line[column];
    return line[column >> 3] & (0x80 >> (column & 7)) ? 255 : 0;
}

// The slot's bitmap unpacked to one byte a pixel, each pixel made a square of `scale`.
bool Unpack(const FT_GlyphSlot slot, int32_t scale, Cell* cell) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO &&
        bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return false;
    }
    cell->width = int32_t(bitmap.width) * scale;
    cell->rows = int32_t(bitmap.rows) * scale;
    cell->top = slot->bitmap_top * scale;
    cell->coverage.assign(size_t(cell->width) * size_t(cell->rows), 0);
    cell->inkLeft = cell->width;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        const uint8_t* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        for (uint32_t column = 0; column < bitmap.width; ++column) {
            const uint8_t coverage = Coverage(bitmap, line, column);
            if (!coverage) continue;
            const int32_t x = int32_t(column) * scale;
            cell->inkLeft = std::min(cell->inkLeft, x);
            cell->inkRight = std::max(cell->inkRight, x + scale - 1);
            for (int32_t dy = 0; dy < scale; ++dy) {
                uint8_t* out = &cell->coverage[size_t(int32_t(row) * scale + dy) * size_t(cell->width) + size_t(x)];
                std::fill(out, out + scale, coverage);
            }
        }
    }
    return true;
}

}  // namespace

bool Rasterise(const std::string& faceFile, int32_t pixelSize, const std::vector<uint16_t>& characters,
               int32_t atlasWidth, Atlas* atlas, std::string* error, const Style& style) {
    Face f;
    if (FT_Init_FreeType(&f.library) || FT_New_Face(f.library, faceFile.c_str(), 0, &f.face)) {
        *error = "cannot read " + faceFile;
        return false;
    }
    if (style.scale < 1) {
        *error = "scale " + std::to_string(style.scale) + " is below 1";
        return false;
    }
    if (!SizeFace(f.face, pixelSize, error)) {
        *error = faceFile + " " + *error;
        return false;
    }
    const int32_t scale = style.scale;
    Atlas& a = *atlas;
    a = Atlas{};
    a.width = atlasWidth;
    a.family = f.face->family_name ? f.face->family_name : "";
    a.ascender = Pixels(f.face->size->metrics.ascender) * scale;
    a.lineHeight = a.ascender - Pixels(f.face->size->metrics.descender) * scale;

    // First the cells and their places, then the image of the height they need.
    std::vector<Cell> cells;
    int32_t x = 0, y = 0;
    for (uint16_t c : characters) {
        const FT_UInt index = FT_Get_Char_Index(f.face, c);
        if (index == 0) {
            a.missing.push_back(c);
            if (style.omitMissing) continue;
        }
        Cell cell;
        if (FT_Load_Glyph(f.face, index, style.antialias ? FT_LOAD_RENDER : FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) || !Unpack(f.face->glyph, scale, &cell)) {
            *error = "cannot draw character " + std::to_string(c);
            return false;
        }
        // A glyph without ink (a space) has no image, so that the runner draws no quad for it.
        if (cell.inkRight < cell.inkLeft) cell = Cell{{}, 0, 0, cell.top, 0, -1};
        const FT_GlyphSlot slot = f.face->glyph;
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
        glyph.shift = Pixels(slot->advance.x) * scale;
        glyph.offset = slot->bitmap_left * scale;
        const auto fixed = std::find_if(style.advances.begin(), style.advances.end(), [c](const auto& e) { return e.first == c; });
        if (fixed != style.advances.end()) {
            const int32_t ink = cell.inkRight >= cell.inkLeft ? cell.inkRight - cell.inkLeft + 1 : 0;
            glyph.shift = fixed->second;
            glyph.offset = (fixed->second - ink) / 2 - (ink ? cell.inkLeft : 0);
        }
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
            for (const Glyph& before : a.glyphs) {
                FT_Vector delta{};
                if (FT_Get_Kerning(f.face, FT_Get_Char_Index(f.face, before.character), right, FT_KERNING_DEFAULT, &delta) == 0 &&
                    Pixels(delta.x) != 0) {
                    glyph.kerning.push_back({before.character, int16_t(Pixels(delta.x) * scale)});
                }
            }
        }
    }
    return true;
}

}  // namespace fontraster
