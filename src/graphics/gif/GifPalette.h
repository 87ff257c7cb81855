#pragma once

#include <array>
#include <cstdint>

// The fixed 256-colour palette of GIF frames recorded without the quantiser: eight levels of red
// and of green and four of blue, each level at the middle of its band.

struct GifRgb {
    uint8_t red, green, blue;
    bool operator==(const GifRgb&) const = default;
};

// Entry r * 32 + g * 4 + b (r and g in 0-7, b in 0-3).
const std::array<GifRgb, 256>& GifPalette_Fixed();

// The entry whose bands hold the colour.
inline uint8_t GifPalette_FixedIndex(uint8_t red, uint8_t green, uint8_t blue) {
    return uint8_t((red >> 5) * 32 + (green >> 5) * 4 + (blue >> 6));
}

// The entry of a script colour (red in the low byte, then green, then blue).
inline uint8_t GifPalette_FixedIndexOfColour(int32_t colour) {
    const uint32_t bits = uint32_t(colour);
    return GifPalette_FixedIndex(uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16));
}
