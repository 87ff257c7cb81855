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

// The characters of one face at one pixel size, laid out in rows of glyph cells two pixels apart;
// one coverage byte per atlas pixel.
struct Atlas {
    int32_t width = 0, height = 0;
    int32_t ascender = 0, lineHeight = 0;
    std::vector<uint8_t> coverage;
    std::vector<Glyph> glyphs;  // in the order the characters were given
};

// Renders the characters of the face file at the pixel size into an atlas of the given width, the
// kerning included. False, with the reason in *error, when the face cannot be read or drawn.
bool Rasterise(const std::string& faceFile, int32_t pixelSize, const std::vector<uint16_t>& characters,
               int32_t atlasWidth, Atlas* atlas, std::string* error);

}  // namespace fontraster
