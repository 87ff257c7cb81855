/*
 * Builds the fixed palette at compile time and shares it as one read-only table, in the entry
 * order GifPalette_FixedIndex computes.
 */
#include "graphics/gif/GifPalette.h"

#include <cstddef>

namespace {

// The middle of band `level` of `levels` equal bands over 0-255.
constexpr uint8_t BandMiddle(int level, int levels) { return uint8_t((2 * level + 1) * 255 / (2 * levels)); }

constexpr std::array<GifRgb, 256> MakeFixed() {
    std::array<GifRgb, 256> palette{};
    for (int r = 0; r < 8; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 0; b < 4; ++b) palette[std::size_t(r * 32 + g * 4 + b)] = {BandMiddle(r, 8), BandMiddle(g, 8), BandMiddle(b, 4)};
        }
    }
    return palette;
}

constexpr std::array<GifRgb, 256> kFixed = MakeFixed();
// Checks both ends: red runs from 1 * 255 / 16 = 15 to 15 * 255 / 16 = 239, rounded down.
static_assert(kFixed[0].red == 15 && kFixed[255].red == 239 && kFixed[0].blue == 31 && kFixed[255].blue == 223);

}  // namespace

const std::array<GifRgb, 256>& GifPalette_Fixed() { return kFixed; }
