#pragma once

#include "common/GameCode.h"

namespace game {

// How far below a point the ground is looked for, a pixel at a time.
inline constexpr int kGroundSearch = 1000;

// The first i from 0 below kGroundSearch at which the caller's box, moved to (x, top + i), touches
// a wall; -1 when there is none.
int GroundBelow(const Code& code, double top);

// Creates the player at (x, y) on its layer.
void CreatePlayerAt(const Code& code, double x, double y);

}  // namespace game
