#pragma once

#include "runtime/BuiltinFunctionTable.h"

#include <span>

// The game module's builtins by family, each in registration order with its registered argument
// count.
extern const std::span<const BuiltinFunctionRecord> Game_ShapeTestBuiltins;

// Registers every family of the game module.
void Function_Game_Register();
