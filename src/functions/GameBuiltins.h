#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The game module's builtins by family, each in registration order with its registered argument
// count.
extern const std::span<const BuiltinFunctionRecord> Game_ShapeTestBuiltins;

// The families that act on the running game's instances, rooms and end belong to the runner core,
// which hands them in before the builtins are registered. Empty until then.
struct GameRunnerFamilies {
    std::span<const BuiltinFunctionRecord> instances;
    std::span<const BuiltinFunctionRecord> roomsAndGame;
};
extern GameRunnerFamilies Game_RunnerFamilies;

// Registers every family of the game module.
void Function_Game_Register();
