#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The game module's builtins by family: each family holds its records (function and registered
// argument count); the module's one registration order below places them.
extern const std::span<const BuiltinFunctionRecord> Game_ShapeTestBuiltins;

// The families that act on the running game (instances, rooms and its end, collision queries,
// movement and motion planning) belong to the runner core, which hands them in before the builtins
// are registered. Empty until then.
struct GameRunnerFamilies {
    std::span<const BuiltinFunctionRecord> instances;
    std::span<const BuiltinFunctionRecord> roomsAndGame;
    std::span<const BuiltinFunctionRecord> collisions;
    std::span<const BuiltinFunctionRecord> movement;
    std::span<const BuiltinFunctionRecord> motionPlanning;
};
extern GameRunnerFamilies Game_RunnerFamilies;

// Every builtin name of the game module in the one order in which the module registers them; the
// families interleave in it. A name that no family holds yet is passed over.
extern const std::span<const char* const> Game_RegistrationOrder;

// Registers the game module's builtins in the registration order, each from the family that holds it.
void Function_Game_Register();
