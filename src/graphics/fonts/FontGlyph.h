#pragma once

#include <bit>
#include <cstdint>

// One glyph of a font, in the layout the data file stores it: data-file fonts use their records in
// place, so the record is exactly these 16 bytes, followed by kerningCount pairs.
struct FontGlyph {
    uint16_t character;
    int16_t x, y;    // the glyph's image on the page entry or texture; sprite fonts: 0, 0
    int16_t width;   // pixels; sprite fonts: the sprite frame of the glyph
    int16_t height;
    int16_t shift;   // pen advance after the glyph
    int16_t offset;  // from the pen to the image's left edge
    int16_t kerningCount;
};
static_assert(sizeof(FontGlyph) == 16 && alignof(FontGlyph) == 2);
static_assert(std::endian::native == std::endian::little, "glyph records are read in place");

// When a glyph follows `character`, `amount` (times the x scale) moves the pen before it.
struct FontKerning {
    uint16_t character;
    int16_t amount;
};
static_assert(sizeof(FontKerning) == 4 && alignof(FontKerning) == 2);

// The pairs that follow a glyph record, sorted by character.
inline const FontKerning* FontGlyph_Kerning(const FontGlyph* glyph) {
    return reinterpret_cast<const FontKerning*>(glyph + 1);
}
