#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fontraster {

// One rendered character: its cell in the atlas (every cell is a line high), the pen advance, the
// distance from the pen to the cell's left edge and its kerning against the characters before it.
struct Glyph {
    uint16_t character = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t shift = 0, offset = 0;
    std::vector<std::pair<uint16_t, int16_t>> kerning;  // {preceding character, amount}, ascending
};

// How the glyphs are drawn beyond the face and its size: in whole pixels unless `antialias` asks for
// 8-bit coverage of an outline face; every pixel of the face becomes a square of `scale` pixels, and
// the characters of `advances` get that pen advance (in atlas pixels) with their ink centred in it,
// so that, say, digits line up in columns of a fixed width.
struct Style {
    bool antialias = false;
    bool omitMissing = false;  // leave out the characters the face lacks instead of drawing its box
    int32_t scale = 1;
    std::vector<std::pair<uint16_t, int32_t>> advances;  // {character, advance}
};

// The characters of one face at one pixel size, laid out in rows of glyph cells two pixels apart;
// one coverage byte per atlas pixel (0 or 255 unless anti-aliased).
struct Atlas {
    int32_t width = 0, height = 0;
    int32_t ascender = 0, lineHeight = 0;
    std::string family;  // the face's family name
    std::vector<uint8_t> coverage;
    std::vector<Glyph> glyphs;      // in the order the characters were given
    std::vector<uint16_t> missing;  // the characters the face has no glyph for
};

// Renders the characters of the face file at the pixel size into an atlas of the given width, the
// kerning included. A face of bitmap strikes (which has no outlines) draws its strike of that height. False, with the reason in
// *error, when the face cannot be read or drawn or has no strike of that height.
bool Rasterise(const std::string& faceFile, int32_t pixelSize, const std::vector<uint16_t>& characters,
               int32_t atlasWidth, Atlas* atlas, std::string* error, const Style& style = {});

}  // namespace fontraster
