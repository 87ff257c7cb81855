#pragma once

#include "gamedata/Images.h"

#include <cstdint>
#include <string>

// The level's decorations, each a small picture named by the sprite's text: a torch and a lamp
// with a flickering flame, a fire, a wooden sign, a glowing blob, a fly, a firefly, blinking eyes,
// a tuft of grass, the back and rim of a cauldron, a coin that marks a price, the reaper walking,
// standing and slashing with its scythe, and a soul.
namespace gamedata {

inline constexpr const char* kDecorations[] = {"torch", "lamp", "fire", "sign", "blob", "fly",
                                               "firefly", "eyes", "grass", "pot", "rim", "price",
                                               "reaper_walk", "reaper_idle", "reaper_slash", "soul"};

// Frame `frame` of `frames` of the decoration `name` in the image's size, lit in the colour.
void DrawDecoration(Image& image, uint32_t colour, const std::string& name, int32_t frame, int32_t frames);

}  // namespace gamedata
