#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// sprite_get_info, sprite_get_uvs and sprite_get_texture, which the graphics module registers.
extern const std::span<const BuiltinFunctionRecord> SpriteInfo_Builtins;
