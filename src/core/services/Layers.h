#pragma once

#include <cstdint>

// The least of the sequences that game preparation calls, until layers and sequences are built.

// True when the sequences are ready; there are none yet.
bool Sequence_Prepare();

// The last tile id handed out, from the general header.
void Tile_SetLastId(int32_t id);

// A background (tile set) asset; the room variables read its size.
struct CBackground {
    int32_t width = 0;
    int32_t height = 0;
};

// The background of the index, null when there is none. Backgrounds are not read from the data
// file yet, so there is none.
const CBackground* Background_Get(int32_t index);
