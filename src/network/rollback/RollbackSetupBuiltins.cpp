/*
 * Script functions that configure a rollback game by writing to the shared g_RollbackState. Some
 * settings are refused once a game has been created. Frame delay, extra latency and random input
 * can change at any time: they are stored first and then passed to the session if there is one.
 * Preferences are serialised into a record, which is kept in the state until a configured session
 * can take it. Scripts reach the functions through the table at the end, which has to be
 * registered first.
 */
#include "network/rollback/RollbackBuiltins.h"

#include "network/RollbackState.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackPrefs.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

namespace {

// Settings that a created game has taken are locked: false, reported, once one exists.
bool BeforeCreation(const char* name) {
    // Callers must stop when this answers false, since it only reports and changes nothing itself.
    if (!g_RollbackState.gameCreated) return true;
    Error_Report("%s must be called before rollback_create_game and rollback_join_game.", name);
    return false;
}

bool IsStruct(int argc, const RValue* args, int index) {
    // The count is tested before the argument is read, and a null object is refused, so a true
    // answer means that the argument exists and its object pointer can be passed on.
    return argc > index && Value_Kind(&args[index]) == VALUE_OBJECT && args[index].object;
}

// A network game whose session has not yet told this player its number keeps preferences aside.
bool AwaitingConfiguration() {
    const RollbackState& state = g_RollbackState;
    // Both setting and getting preferences ask this, so that a value put aside by the one is found
    // by the other.
    return state.sessionType == ROLLBACK_SESSION_NETWORK && !state.configured;
}

void rollback_define_player(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    // Without an argument the object becomes -1.
    const int32_t object = argc > 0 ? Value_ToInt32(&args[0]) : -1;
    // After creation only a call that names the object already in use passes. Such a repeated call
    // can still change the layer name.
    if (state.gameCreated && object != state.playerObjectIndex) {
        Error_ReportText("rollback_define_player must be called before rollback_create_game and rollback_join_game.");
        return;
    }
    state.playerObjectIndex = object;
    // A second argument that is absent or not a string leaves the earlier layer name in place.
    if (argc > 1 && Value_Kind(&args[1]) == VALUE_STRING) state.playerLayerName = Value_GetArgString(args, 1);
}

void rollback_define_input(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!BeforeCreation("rollback_define_input")) return;
    // An argument that is not a struct is ignored without a report, and the earlier definition
    // stays.
    if (IsStruct(argc, args, 0)) RollbackInput_Define(args[0].object);
}

void rollback_define_mock_input(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!BeforeCreation("rollback_define_mock_input")) return;
    // Finding a struct at index 1 also proves that there are at least two arguments, which is what
    // makes reading args[0] valid here.
    if (IsStruct(argc, args, 1)) RollbackInput_DefineMock(Value_ToInt32(&args[0]), args[1].object);
}

void rollback_define_input_frame_delay(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    // Stored even when no session exists yet, so the setting is not lost if it is made early.
    // Without an argument the delay goes back to 0.
    state.frameDelay = argc > 0 ? Value_ToInt32(&args[0]) : 0;
    if (state.session) state.session->SetFrameDelay(state.frameDelay);
}

void rollback_define_extra_network_latency(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    // Works like the frame delay: state first, then the session if there is one, and 0 without an
    // argument.
    state.extraLatency = argc > 0 ? Value_ToInt32(&args[0]) : 0;
    if (state.session) state.session->SetExtraLatency(state.extraLatency);
}

void rollback_use_random_input(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    // A call without an argument turns random input off, unlike rollback_display_events, where it
    // turns the display on.
    state.randomInput = argc > 0 && Value_ToBool(&args[0]);
    if (state.session) state.session->SetRandomInput(state.randomInput);
}

void rollback_use_late_join(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // This function can only switch the permission on. It takes no argument and has no way to
    // withdraw it.
    if (BeforeCreation("rollback_use_late_join")) g_RollbackState.lateJoinAllowed = true;
}

void rollback_use_manual_start(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    if (BeforeCreation("rollback_use_manual_start")) g_RollbackState.manualStart = true;
}

void rollback_use_player_prefs(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    if (!BeforeCreation("rollback_use_player_prefs")) return;
    // Preferences stay enabled even if the defaults below turn out to be too large.
    state.usePlayerPrefs = true;
    if (argc > 0 && !RollbackPrefs_Serialize(state.defaultPrefs, &args[0])) {
        // Serialising works directly on the shared record, so a failure replaces it with an empty
        // one instead of keeping whatever was left in it.
        state.defaultPrefs = RollbackPrefsRecord{};
        Error_Report("rollback_use_player_prefs: the default preferences are larger than %u bytes.",
                     unsigned(kRollbackPrefsMaxBytes));
    }
}

void rollback_set_player_prefs(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RollbackState& state = g_RollbackState;
    if (!state.usePlayerPrefs)
        Error_ReportText("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
    // Preferences are fixed once the game runs, so the call ends here before anything is
    // serialised or stored.
    if (state.gameRunning) {
        Error_ReportText("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    // Stands in for a missing argument, so that a call without one stores undefined as the
    // preferences.
    RValue none;
    Value_InitUnset(&none);
    none.kind = VALUE_UNDEFINED;
    // A local record, so that a failed conversion leaves the stored defaults as they were.
    RollbackPrefsRecord record;
    if (!RollbackPrefs_Serialize(record, argc > 0 ? &args[0] : &none)) {
        Error_ReportText("rollback_set_player_prefs failed to set the preferences.");
        return;
    }
    // A session that is still waiting for its player number is not given the record, even though
    // it exists. The record replaces the defaults instead.
    if (AwaitingConfiguration() || !state.session) {
        state.defaultPrefs = record;
    } else if (state.session->SetPlayerPrefs(record.data, record.size) != ROLLBACK_OK) {
        Error_ReportText("rollback_set_player_prefs failed to set the preferences.");
    }
}

void rollback_get_player_prefs(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const RollbackState& state = g_RollbackState;
    if (!state.usePlayerPrefs)
        Error_ReportText("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    // Without an argument the question is about the local player.
    const int32_t player = argc > 0 ? Value_ToInt32(&args[0]) : state.localPlayer;
    // Until configuration, the local player's own preferences are only in the defaults. Other
    // players, and a local player with nothing put aside, go on to the map below.
    if (AwaitingConfiguration() && player == state.localPlayer && state.defaultPrefs.present) {
        RollbackPrefs_Deserialize(state.defaultPrefs, &result);
        return;
    }
    // Looked up with find because asking about an unknown player must not add an entry. Such a
    // player is answered from an empty record.
    const auto found = state.playerPrefs.find(player);
    RollbackPrefs_Deserialize(found != state.playerPrefs.end() ? found->second : RollbackPrefsRecord{}, &result);
}

void rollback_display_events(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    g_RollbackState.displayEvents = argc == 0 || Value_ToBool(&args[0]);
}

// The functions have internal linkage, so this table is their only way out to scripts. A new
// function needs a row here under its script name.
constexpr BuiltinFunctionRecord kSetupBuiltins[] = {
    {"rollback_define_player", rollback_define_player, 1},
    {"rollback_define_input", rollback_define_input, 1},
    {"rollback_define_mock_input", rollback_define_mock_input, 1},
    {"rollback_define_input_frame_delay", rollback_define_input_frame_delay, 1},
    {"rollback_define_extra_network_latency", rollback_define_extra_network_latency, 1},
    {"rollback_use_random_input", rollback_use_random_input, 1},
    {"rollback_use_late_join", rollback_use_late_join, 0},
    {"rollback_use_manual_start", rollback_use_manual_start, 0},
    {"rollback_use_player_prefs", rollback_use_player_prefs, 1},
    {"rollback_set_player_prefs", rollback_set_player_prefs, 1},
    {"rollback_get_player_prefs", rollback_get_player_prefs, 1},
    {"rollback_display_events", rollback_display_events, 1},
};

}  // namespace

void Rollback_RegisterSetupFunctions() { Code_Function_AddAll(kSetupBuiltins); }
