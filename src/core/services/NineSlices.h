#pragma once

#include "runtime/values/Value.h"

class CSprite;

// The least of the nine-slice structs that the sprite builtins hand to scripts, until they can be
// made: no struct is ever made, and no sprite's nine-slice settings change.

// The sprite's nine-slice struct, made and attached first when it has none; false when none can be
// made, with the result left alone.
bool NineSlice_GetStruct(CSprite* sprite, RValue* result);
// A new nine-slice struct; false when none can be made, with the result left alone.
bool NineSlice_CreateStruct(RValue* result);
// Whether the value holds a nine-slice struct.
bool NineSlice_IsStruct(const RValue* value);
// Attaches the struct to the sprite (null detaches the sprite's own).
void NineSlice_Attach(CSprite* sprite, const RValue* value);
