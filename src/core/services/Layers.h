#pragma once

#include "layers/Background.h"

#include <cstdint>

struct RValue;
struct TVObjectBase;
// The tile-set texture builtins, registered with the layer builtins: texture_get_uvs of the tile
// set's texture handle, and the handle itself as a pointer value. A missing tile set is reported.
void tileset_get_uvs(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void tileset_get_texture(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
