/*
 * Gives scripts their room changes, game end, restart, saving, loading and relaunch, sleeping and
 * scheduler resolution. The handlers are thin: each reads its arguments, passes them to a room,
 * game, timing or runner function, and stores a number where the script expects an answer. Ending
 * the game goes through Game_End, which compiled code can also call directly. The one piece of
 * state kept here is the function that starts processes, which Game_SetProcessStarter can replace.
 */
#include "core/builtins/RoomGameBuiltins.h"

#include "core/frame/TimingSleep.h"
#include "core/startup/ProcessStart.h"
#include "core/startup/Runner.h"
#include "core/rooms/RoomCommands.h"
#include "core/rooms/RoomTable.h"
#include "core/save/GameSave.h"
#include "functions/PlatformStubs.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Value.h"

namespace {

// Never null, since Game_SetProcessStarter turns null into the platform's starter; GameChange
// therefore calls it without a test.
ProcessStarter s_startProcess = Platform_StartProcess;

void RoomGoto(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { Command_RoomGoto(Value_GetArgInt32(args, 0)); }
void RoomGotoPrevious(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Command_RoomGotoPrevious(); }
void RoomGotoNext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Command_RoomGotoNext(); }

void RoomPrevious(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t room = Value_GetArgInt32(args, 0);
    // The room is looked up first, so an index without a room answers -1 and Room_Previous is not
    // asked about it.
    Value_SetReal(&result, Room_Exists(room) ? Room_Previous(room) : -1);
}

void RoomNext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t room = Value_GetArgInt32(args, 0);
    Value_SetReal(&result, Room_Exists(room) ? Room_Next(room) : -1);
}

void RoomRestart(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Command_RoomRestart(); }

// The count goes along because the exit code is optional: Game_End reads the first argument only
// when there is one.
void GameEnd(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { Game_End(argc, args); }
void GameRestart(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Command_GameRestart(); }

void GameSave(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { Game_SaveToFile(Value_GetArgString(args, 0)); }
void GameLoad(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { Game_LoadFromFile(Value_GetArgString(args, 0)); }

void GameSaveBuffer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Game_SaveToBuffer(Value_GetArgInt32(args, 0)) ? 1 : 0);
}

void GameLoadBuffer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Game_LoadFromBuffer(Value_GetArgInt32(args, 0)) ? 1 : 0);
}

// A new copy of the runner with the launch parameters, in the current folder with the working-
// directory text appended; this game ends once it has started, and goes on when it could not be.
void GameChange(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The starter takes the two texts in the opposite order to the script: argument 1 is the
    // launch parameters, argument 0 the working-directory text.
    if (s_startProcess("", Value_GetArgString(args, 1), Value_GetArgString(args, 0), false)) Command_GameEnd();
}

// Blocks the frame loop; the timer caps the wait.
void Sleep(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Widened to 64 bits before the multiplication: 3,000,000 milliseconds are 3,000,000,000
    // microseconds, more than an int32_t holds.
    Timing_SleepMicroseconds(int64_t{Value_GetArgInt32(args, 0)} * 1000, false);
}

void SchedulerResolutionSet(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Run_SetSchedulerResolution(Value_GetArgInt32(args, 0));
}

void SchedulerResolutionGet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Run_GetSchedulerPeriod());
}

// Each handler reads its arguments by fixed position, so the count must cover them; game_end has
// -1 and looks at argc itself.
constexpr BuiltinFunctionRecord kRoomGameBuiltins[] = {
    {"room_goto", RoomGoto, 1},
    {"room_goto_previous", RoomGotoPrevious, 0},
    {"room_goto_next", RoomGotoNext, 0},
    {"room_previous", RoomPrevious, 1},
    {"room_next", RoomNext, 1},
    {"room_restart", RoomRestart, 0},
    {"game_end", GameEnd, -1},
    {"game_restart", GameRestart, 0},
    {"game_load", GameLoad, 1},
    {"game_save", GameSave, 1},
    {"game_save_buffer", GameSaveBuffer, 1},
    {"game_load_buffer", GameLoadBuffer, 1},
    {"game_change", GameChange, 2},
    {"transition_define", Builtin_StubMinusOne, 2},
    {"transition_exists", Builtin_StubMinusOne, 1},
    {"sleep", Sleep, 1},
    {"scheduler_resolution_set", SchedulerResolutionSet, 1},
    {"scheduler_resolution_get", SchedulerResolutionGet, 0},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Game_RoomGameBuiltins{kRoomGameBuiltins};

void Game_SetProcessStarter(ProcessStarter starter) { s_startProcess = starter ? starter : Platform_StartProcess; }

// A game_end from inside the game-end code changes only the exit code.
void Game_End(int argc, RValue* args) {
    // Stored before the check below, or a nested call would lose its code. Without an argument the
    // earlier code stays.
    if (argc > 0) g_Runner.exitCode = Value_GetArgInt32(args, 0);
    // Keeps a nested call from requesting the end and printing the line again.
    if (Command_GameEndCodeRunning()) return;
    Command_GameEnd();
    g_ReleaseConsole->Output("###game_end###%d\n", g_Runner.exitCode);
}
