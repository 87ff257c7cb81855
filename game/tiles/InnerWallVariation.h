#pragma once

#include "common/GameCode.h"

namespace game {

// Scatters the interior tile's alternatives over a wall tilemap, with the arguments (deco seed,
// tilemap): each cell that holds the plain interior tile becomes, with the given chance, the tile
// of column 0 in a row drawn from 2 to `lastRow`. The worlds differ only in the two constants.
Value VaryInnerWalls(const Script& s, double chance, int lastRow);

}  // namespace game
