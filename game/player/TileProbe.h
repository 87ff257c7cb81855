#pragma once

#include "common/GameCode.h"

namespace game {

// Whether the caller's bounding box, moved so that the caller stands at (px, py), covers a
// non-empty cell of the tilemap: tested at its corners and at points at most 16 pixels apart along
// and inside it, column by column, stopping at the first such cell. A point outside the tilemap,
// or a tilemap that does not exist, counts as empty.
bool TileProbeHits(const Code& code, const Value& tilemap, double px, double py);

// Whether the global holds a tilemap: it is -1 when the room lacks that layer.
bool HasTilemap(const Value& tilemap);

// The same probe over the lava tilemaps, the foreground one after the other, each skipped where
// the room lacks it.
bool LavaTileProbeHits(const Code& code, double px, double py);

}  // namespace game
