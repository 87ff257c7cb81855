#include "core/services/Layers.h"

namespace {
int32_t s_lastTileId = 0;
}

bool Sequence_Prepare() { return true; }

void Tile_SetLastId(int32_t id) { s_lastTileId = id; }

const CBackground* Background_Get(int32_t /*index*/) { return nullptr; }
