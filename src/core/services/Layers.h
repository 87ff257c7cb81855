#pragma once

#include <cstdint>

// The least of the sequences that game preparation calls, until layers and sequences are built.

// True when the sequences are ready; there are none yet.
bool Sequence_Prepare();

// Draws one frame. Until layers and views are built, the draw events run as dispatch passes in
// their order, as for one view: pre-draw, draw begin, draw, draw end, post-draw, draw GUI begin,
// draw GUI, draw GUI end.
void Draw_Screen();

// The last tile id handed out, from the general header.
void Tile_SetLastId(int32_t id);

// A background (tile set) asset; the room variables read its size, texture queries its texture.
struct CBackground {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pageEntry = nullptr;  // its page entry record in the data file, when it has one
    int32_t textureIndex = -1;

    // The tile set's texture handle: the address of its page entry, else its texture index.
    int64_t GetTexture() const {
        return pageEntry ? int64_t(reinterpret_cast<uintptr_t>(pageEntry)) : int64_t(textureIndex);
    }
};

// The background of the index, null when there is none. Backgrounds are not read from the data
// file yet, so there is none, no name finds one, and every name reads "<undefined>".
const CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);

struct RValue;
struct TVObjectBase;
// The tile-set texture builtins, registered with the layer builtins: texture_get_uvs of the tile
// set's texture handle, and the handle itself as a pointer value. A missing tile set is reported.
void tileset_get_uvs(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void tileset_get_texture(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
int32_t Background_Find(const char* name);
const char* Background_GetName(int32_t index);
