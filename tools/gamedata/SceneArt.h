#pragma once

#include "gamedata/Images.h"

// The pieces of the title's night scene, drawn whole.
namespace gamedata {

// The title's night pieces, each filling its image: the moon, a disc in the colour with darker
// craters and a lit rim; and the tower, courses of stone in the colour under a pointed roof, with
// lit windows.
inline constexpr const char* kScenePieces[] = {"moon", "tower"};
void DrawScenePiece(Image& image, uint32_t colour, const std::string& piece);

}  // namespace gamedata
