#pragma once

#include "gamedata/Images.h"

#include <cstdint>
#include <string>

// The super hub's machinery, each piece named by the sprite's text: a gate of iron plates in the
// colour's glow, a padlock (white, for the game to tint), a gate crumbling to pieces over the frames,
// the potion vending machine with its pour frames and the three layers of the potion poured in its
// alcove (the glass, the liquid and its gleam, white for the game to tint, in step with the
// machine's frames).
namespace gamedata {

inline constexpr const char* kHubPieces[] = {"gate", "lock", "vanish", "machine", "machine_glass", "machine_liquid",
                                             "machine_highlight"};

// Frame `frame` of `frames` of the piece `name` in the image's size.
void DrawHubPiece(Image& image, uint32_t colour, const std::string& name, int32_t frame, int32_t frames);

}  // namespace gamedata
