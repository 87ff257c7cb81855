#pragma once

#include "graphics/fonts/FontGlyph.h"

#include <cstdint>

// The two built-in fonts, rendered at build time (generated source).

// The "debug" font: {x, y, width, height} on embedded image 15 for the characters 32 to 136.
inline constexpr int32_t kDebugFontFirst = 32;
inline constexpr int32_t kDebugFontGlyphCount = 105;
extern const uint8_t g_DebugFontGlyphs[kDebugFontGlyphCount][4];

// The default font: glyph records for the characters 32 to 127 on one PNG page.
inline constexpr int32_t kDefaultFontGlyphCount = 96;
extern const FontGlyph g_DefaultFontGlyphs[kDefaultFontGlyphCount];
extern const uint8_t g_DefaultFontImage[];
extern const uint32_t g_DefaultFontImageSize;
