/*
 * Supplies the script variables that expose the rollback session: frame numbers, the event being
 * delivered, the running flag and the API address. Each getter reads g_RollbackState at the moment
 * of the call, frees what the result held and then fills it. The rows tie the getters to their
 * names and take effect once Rollback_RegisterVariables has added them.
 */
#include "network/rollback/RollbackBuiltins.h"

#include "network/RollbackState.h"
#include "network/rollback/RollbackPlayerInfo.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <string>

namespace {

bool CurrentFrame(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    Value_InitInt64(result, g_RollbackState.currentFrame);
    return true;
}

// Without a session there is no confirmed frame, and the variable reads -1.
bool ConfirmedFrame(CInstance*, int32_t, RValue* result) {
    const RollbackState& state = g_RollbackState;
    Value_Free(result);
    Value_InitInt64(result, state.session ? state.session->GetConfirmedFrame() : -1);
    return true;
}

bool EventId(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    Value_InitInt64(result, g_RollbackState.eventId);
    return true;
}

bool EventParam(CInstance*, int32_t, RValue* result) {
    TVObjectBase* param = g_RollbackState.eventParam;
    // Leaves before the free, so that without an event struct the result keeps its old value and
    // the false return reports the failure.
    if (!param) return false;
    Value_Free(result);
    Value_InitObject(result, param);
    return true;
}

bool GameRunning(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    Value_InitBool(result, g_RollbackState.gameRunning);
    return true;
}

bool ApiServer(CInstance*, int32_t, RValue* result) {
    // A value given on the command line wins over the configured host; an absent or empty one
    // falls back to it.
    std::string host = Rollback_GetCommandLineValue("api_env");
    if (host.empty()) host = g_RollbackState.apiHost;
    Value_Free(result);
    Value_InitString(result, ("https://" + host).c_str());
    return true;
}

constexpr BuiltinVariableRow kRollbackRows[] = {
    {"rollback_current_frame", CurrentFrame, nullptr},   {"rollback_confirmed_frame", ConfirmedFrame, nullptr},
    {"rollback_event_id", EventId, nullptr},             {"rollback_event_param", EventParam, nullptr},
    {"rollback_game_running", GameRunning, nullptr},     {"rollback_api_server", ApiServer, nullptr},
};

}  // namespace

void Rollback_RegisterVariables() { Variable_BuiltIn_AddRows(kRollbackRows); }
