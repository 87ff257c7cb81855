#pragma once

#include "runtime/BuiltinFunctionTable.h"

#include <span>

// The resource module: the builtins through which scripts query and change the game's assets.

// Objects and rooms, in registration order.
extern const std::span<const BuiltinFunctionRecord> Resource_ObjectRoomBuiltins;
// The views and cameras of rooms, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_RoomViewBuiltins;

// Registers every family of the module that the game's version has.
void Resource_RegisterBuiltins();
