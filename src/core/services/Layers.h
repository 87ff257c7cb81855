#pragma once

#include <cstdint>

// The least of the sequences that game preparation calls, until layers and sequences are built.

// True when the sequences are ready; there are none yet.
bool Sequence_Prepare();

// The last tile id handed out, from the general header.
void Tile_SetLastId(int32_t id);
