#pragma once

#include "gamedata/Images.h"

#include <string>

// The pieces of the level select, each named by the sprite's text and drawn in the sprite's colour
// (white where the game tints them): the three layers of a level button (its dark frame, the rim
// inside it and the shaded bevel of its face), the medal ring round it, the found soul and key
// marks in its lower corners, the lock of a locked level, the idle and lit looks of the plain
// level button, the selector ring round a button, a turning backdrop layer (a square outline), the
// soul and key icons of the tallies, the slash between a count and its most, and the backdrop's
// panel.
namespace gamedata {

inline constexpr const char* kLevelSelectParts[] = {"frame", "rim",   "face", "medal", "soulmark", "keymark", "lock",
                                                    "idle",  "lit",   "selector", "layer", "soul", "key", "slash",
                                                    "panel"};

// The part `name` in the image's size.
void DrawLevelSelectPart(Image& image, uint32_t colour, const std::string& name);

}  // namespace gamedata
