#pragma once

#include "gamedata/Images.h"

#include <string>

// The pieces of the level select, each named by the sprite's text and drawn in the sprite's colour
// (white, so that the game's tints show): the three layers of a level button (its dark frame, the
// rim inside it and the shaded bevel of its face), the medal ring round it, the found soul and key
// marks in its lower corners, the lock of a locked level, and the idle and lit looks of the plain
// level button.
namespace gamedata {

inline constexpr const char* kLevelSelectParts[] = {"frame", "rim", "face", "medal", "soulmark", "keymark",
                                                    "lock", "idle", "lit"};

// The part `name` in the image's size.
void DrawLevelSelectPart(Image& image, uint32_t colour, const std::string& name);

}  // namespace gamedata
