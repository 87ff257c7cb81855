#pragma once

#include "gamedata/Images.h"

#include <cstdint>
#include <string>

// The game's display lettering: a bold pixel alphabet for its name and its studio's, filled with a
// gradient lit from the top left and ringed by two outlines, drawn at whole-number scales.
namespace artgen {

struct LetteringStyle {
    uint32_t top, middle, bottom;  // the fill's gradient from the top of the letters to their foot
    uint32_t light, shade;         // along the fill's lit (top, left) and shaded (bottom, right) edges
    uint32_t outline, rim;         // the ink outline and the outer rim round it
};

// The width and height of the lettering at a font scale (pixels per font pixel), outlines included.
int32_t LetteringWidth(const std::string& text, int32_t scale);
int32_t LetteringHeight(int32_t scale);

// Draws capital letters and blanks with the top-left corner of their outer rim at (x, y).
void DrawLettering(gamedata::Image& image, int32_t x, int32_t y, const std::string& text, int32_t scale,
                   const LetteringStyle& style);

// The image scaled up by a whole number, each pixel a square.
gamedata::Image ScaledUp(const gamedata::Image& image, int32_t scale);

}  // namespace artgen
