#pragma once

#include "gamedata/Images.h"

// The pictures drawn whole for the opening screens.
namespace gamedata {

// A frame of the intro: the hero holding up a glowing potion on a night meadow below the tower,
// the stars twinkling and the glow pulsing from frame to frame; drawn at 160 x 90 and enlarged by
// the largest whole factor that fits.
void DrawIntroScene(Image& image, int32_t frame);

// The title's night pieces, each filling its image: the moon, a disc in the colour with darker
// craters and a lit rim; and the tower, courses of stone in the colour under a pointed roof, with
// lit windows.
inline constexpr const char* kScenePieces[] = {"moon", "tower"};
void DrawScenePiece(Image& image, uint32_t colour, const std::string& piece);

}  // namespace gamedata
