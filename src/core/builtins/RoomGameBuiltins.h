#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

struct RValue;

// The game module's builtins that change rooms, end or restart the game and set the timer
// resolution, in registration order.
extern const std::span<const BuiltinFunctionRecord> Game_RoomGameBuiltins;

// game_end for compiled code: an optional exit code; the game ends at the end of the frame.
void Game_End(int argc, RValue* args);
