#pragma once

#include "common/GameCode.h"

#include <cstdint>

namespace game {

// The eight neighbours of a cell, one bit each when filled, in the order in which they are looked
// at: NW, N, NE, W, E, SW, S, SE.
using NeighbourMask = uint8_t;

// The wall tile that the pattern of filled neighbours calls for, or -1 when no rule fits and the
// cell keeps what it holds.
int WallTileForMask(NeighbourMask mask);

// The wall autotiler, with the arguments (deco seed, tilemap, companion tilemap or -1, area or -1
// [, output tilemap]). The room-start form rewrites the tilemap in place; the reveal form leaves it
// and the companion alone and writes the results to the output tilemap, as if the companion's
// cells inside the area were gone.
enum class AutotileForm { InPlace, ToOutput };
Value AutotileWalls(const Script& s, AutotileForm form);

}  // namespace game
