#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

struct RValue;

// The game module's builtins that change rooms, end, restart or change the game, wait, and set the
// timer resolution, in registration order.
extern const std::span<const BuiltinFunctionRecord> Game_RoomGameBuiltins;

// game_end for compiled code: an optional exit code; the game ends at the end of the frame.
void Game_End(int argc, RValue* args);

// Starts a program as Platform_StartProcess does.
using ProcessStarter = bool (*)(const char* program, const char* arguments, const char* workingDirectory, bool wait);
// The starter through which game_change starts the runner again; null puts back Platform_StartProcess.
void Game_SetProcessStarter(ProcessStarter starter);
