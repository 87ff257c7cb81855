#pragma once

#include "common/GameCode.h"
#include "tiles/TilingWindow.h"

#include <cstdint>

namespace game {

// The eight neighbours of a cell, one bit each when filled, in the order in which they are looked
// at: NW, N, NE, W, E, SW, S, SE.
using NeighbourMask = uint8_t;

// The same neighbours by compass direction.
struct Neighbours {
    bool nw, n, ne, w, e, sw, s, se;
};

// The cell offsets (x, y) of the neighbours, in mask order.
inline constexpr int kNeighbourOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The wall tile that the pattern of filled neighbours calls for, or -1 when no rule fits and the
// cell keeps what it holds.
int WallTileForMask(NeighbourMask mask);

// The wall autotiler. The reveal form shapes the walls as if the companion's cells inside the area
// were gone.
Value AutotileWalls(const Script& s, TilingForm form);

}  // namespace game
