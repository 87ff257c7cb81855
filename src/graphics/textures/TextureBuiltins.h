#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

struct RValue;

// The texture queries and loading builtins, screen_save and screen_save_part.
extern const std::span<const BuiltinFunctionRecord> Texture_Builtins;

// The result of texture_get_uvs for a texture handle: for the address of a page entry whose
// texture exists, [left, top, right, bottom] of its rectangle in texture coordinates, its x and y
// offsets and its size over the untrimmed size; for anything else [0, 0, 1, 1, 0, 0, 1, 1].
void Texture_GetUVs(RValue& result, int64_t handle);
// The same for a page entry record the caller holds (null for none).
void Texture_EntryUVs(RValue& result, const uint8_t* record);

// Answers a texture handle the way scripts hold it: as a pointer value.
void Texture_SetHandle(RValue& result, int64_t handle);
