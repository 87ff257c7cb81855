/*
 * Implements the script functions for playing a rollback game and registers them from one table,
 * after the setup functions. They work on the shared g_RollbackState: creating a game hands over
 * to the local game setup, starting acts on the session held there, and the input and info getters
 * refuse until gameRunning is set. Both getters choose their player through one helper and pass
 * the lookup on. Requests for network play are answered with an error or a warning.
 */
#include "network/rollback/RollbackBuiltins.h"

#include "core/collision/CollisionTree.h"
#include "network/RollbackState.h"
#include "network/rollback/ManagedFrame.h"
#include "network/rollback/RollbackGame.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackPlayerInfo.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <string>

namespace {

void rollback_create_game(RValue&, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    // Called before any check, so the mark is made even on the network path that returns early.
    Rollback_MarkGameCreated();
    // IsInstance is tested before the cast, because self may be an object of another kind, without
    // instance flags. An unmanaged caller gets only a warning and creation goes on.
    const bool managedCaller = self && TVObjectBase::IsInstance(self) &&
                               (static_cast<CInstance*>(self)->instanceFlags & INSTANCE_FLAG_MANAGED);
    if (!managedCaller)
        g_DebugConsole->Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    const std::string host = Rollback_GetCommandLineValue("api_env");
    // A value on the command line replaces the host; without one the state keeps what it had.
    if (!host.empty()) state.apiHost = host;
    // Without arguments the count is 0, which the range check below reports.
    const int32_t players = argc > 0 ? Value_ToInt32(&args[0]) : 0;
    if (players < 1 || players > 4)
        Error_Report("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", players);
    // Leaving out the second argument means a sync test. So (2) and (2, true) create a local sync
    // test for two players, (1, false) a local game that is not a sync test, and (2, false) takes
    // the network branch.
    const bool syncTest = argc < 2 || Value_ToBool(&args[1]);
    if (!syncTest && players > 1) {
        // Both fields are set although no local game is created on this path; rollback_chat tests
        // this session type later.
        state.numPlayers = players;
        state.sessionType = ROLLBACK_SESSION_NETWORK;
        Error_ReportText("Multiplayer rollback is only supported in the nimbrex target.");
        return;
    }
    Rollback_CreateLocalGame(players, syncTest);
}

void rollback_join_game(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Rollback_MarkGameCreated();
    g_DebugConsole->Output("Warning: You can only join multiplayer games in the nimbrex target.\n");
    Value_InitBool(&result, false);
}

void rollback_start_game(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    const RollbackState& state = g_RollbackState;
    // Without a session, or once the game is running, the call does nothing, so a repeated start
    // has no effect.
    if (state.session && !state.gameRunning) state.session->StartGame();
}

void rollback_leave_game(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Run_SetRollbackActive(false);
    Collision_ClearExclusionBit();
    Rollback_RequestReset();
}

// The player a per-player getter reads: its argument, else the calling instance's player_id
// member, else player 0 (reported with the getter's message).
int32_t PlayerArgument(TVObjectBase* self, int argc, RValue* args, const char* missingMessage) {
    // An explicit argument wins even when the instance has its own player_id. The number is not
    // range-checked here; for player info, Rollback_GetPlayerInfoStruct does that.
    if (argc > 0) return Value_ToInt32(&args[0]);
    if (self && self->HasMemberByName("player_id")) return Value_ToInt32(self->FindMemberByName("player_id"));
    Error_ReportText(missingMessage);
    return 0;
}

void rollback_get_input(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    const RollbackState& state = g_RollbackState;
    if (!state.gameRunning) {
        // The return comes before result is touched, so after the error it holds whatever the
        // caller put there.
        Error_ReportText("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    const int32_t player = PlayerArgument(
        self, argc, args, "Could not find player_id on this instance, you need to pass it in to rollback_get_input().");
    RollbackInput_GetInputStruct(&result, player, state.sessionType == ROLLBACK_SESSION_SYNC_TEST);
}

void rollback_get_info(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    if (!g_RollbackState.gameRunning) {
        Error_ReportText("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    const int32_t player = PlayerArgument(
        self, argc, args, "Could not find player_id on this instance, you need to pass it in to rollback_get_info().");
    Value_InitObject(&result, Rollback_GetPlayerInfoStruct(player));
}

void rollback_chat(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    const RollbackState& state = g_RollbackState;
    if (state.sessionType == ROLLBACK_SESSION_NETWORK && !state.configured)
        Error_ReportText("Could not call rollback_chat before fully connected to the game. Try waiting for the "
                         "rollback_game_info event.");
}

void rollback_sync_on_frame(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    RollbackState& state = g_RollbackState;
    bool synced = false;
    if (state.session) {
        synced = state.session->SyncOnFrame(0) == ROLLBACK_OK;
        // The request is cleared whether or not the sync succeeded. Without a session it is left
        // as it was and the script gets false.
        state.syncOnFrameRequested = false;
    }
    Value_InitBool(&result, synced);
}

constexpr BuiltinFunctionRecord kPlayBuiltins[] = {
    {"rollback_create_game", rollback_create_game, 1},
    {"rollback_join_game", rollback_join_game, 1},
    {"rollback_start_game", rollback_start_game, 1},
    {"rollback_leave_game", rollback_leave_game, 1},
    {"rollback_get_input", rollback_get_input, 1},
    {"rollback_get_info", rollback_get_info, 1},
    {"rollback_chat", rollback_chat, 2},
    {"rollback_sync_on_frame", rollback_sync_on_frame, 1},
};

}  // namespace

void Rollback_RegisterFunctions() {
    Rollback_RegisterSetupFunctions();
    Code_Function_AddAll(kPlayBuiltins);
}
