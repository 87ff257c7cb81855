/*
 * Placeholder for nine-slice structs: queries answer false and leave results alone, attaching does
 * nothing.
 */
#include "core/services/NineSlices.h"

bool NineSlice_GetStruct(CSprite*, RValue*) { return false; }

bool NineSlice_CreateStruct(RValue*) { return false; }

bool NineSlice_IsStruct(const RValue*) { return false; }

void NineSlice_Attach(CSprite*, const RValue*) {}
