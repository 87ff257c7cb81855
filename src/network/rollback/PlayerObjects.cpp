/*
 * Creates the instances that stand for the players and raises the start event on every instance.
 * The batch function finds the layer once, then goes through the players in the shared
 * playerObjects map, and each creation writes the new instance id back into that map. The object
 * index, player infos and preferences are read from g_RollbackState at creation, so they have to
 * be filled in beforehand.
 */
#include "network/rollback/PlayerObjects.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/Layers.h"
#include "network/RollbackState.h"
#include "network/rollback/RollbackPrefs.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <string>
#include <vector>

// Without a current room the search is skipped, and the result is the same report and null as for
// a missing layer.
CLayer* Rollback_FindPlayerLayer() {
    const std::string& name = g_RollbackState.playerLayerName;
    CLayer* layer = Run_Room ? Layer_FindByName(Run_Room, name.empty() ? "Instances" : name.c_str()) : nullptr;
    if (!layer) {
        Error_ReportText("Could not get the layer to create players. You should pass layer name to the "
                         "rollback_define_player function or create Instances layer.");
    }
    return layer;
}

void Rollback_CreatePlayerObjects() {
    const RollbackState& state = g_RollbackState;
    g_DebugConsole->Output("Creating %d player objects in room.\n", int(state.playerObjects.size()));
    CLayer* layer = Rollback_FindPlayerLayer();
    if (!layer) return;
    // The players as they stand now: the objects' Create events may change the map.
    std::vector<int32_t> players;
    for (const auto& entry : state.playerObjects) players.push_back(entry.first);
    for (int32_t player : players) Rollback_CreatePlayerObject(layer, player);
}

namespace {

// The player's name: its recorded one, or in local games a made-up one.
void AddPlayerName(CInstance* instance, int32_t player, const RollbackPlayerInfo* info) {
    const RollbackState& state = g_RollbackState;
    // A recorded name wins even in a local game; only a player without one gets the made-up form,
    // such as "local player 1".
    if (info) {
        instance->AddString("player_name", info->name.c_str(), 0);
    } else if (state.numPlayers == 1 || state.sessionType == ROLLBACK_SESSION_SYNC_TEST) {
        instance->AddString("player_name", ("local player " + std::to_string(player)).c_str(), 0);
    } else {
        // The instance is then left without a player_name from here.
        Error_Report("Failed to get user info for player_id %d.", player);
    }
}

}  // namespace

void Rollback_CreatePlayerObject(CLayer* layer, int32_t player) {
    RollbackState& state = g_RollbackState;
    g_DebugConsole->Output("Creating player object for player %d.\n", player);
    // An index of -1 means that no player object was configured. The player's map entry then keeps
    // the value it had.
    if (state.playerObjectIndex == -1) {
        g_DebugConsole->Output("If player objects are created manually, make sure they are managed or multiplayer may "
                               "not work correctly.\n");
        return;
    }
    if (!Object_Exists(state.playerObjectIndex)) {
        g_DebugConsole->Output("Could not find the provided player object: %d.\n", state.playerObjectIndex);
        return;
    }
    // The layer has to belong to Run_Room, which holds for one that came from
    // Rollback_FindPlayerLayer.
    CInstance* instance = Run_Room->AddInstanceOnLayer(0, 0, layer, state.playerObjectIndex);
    if (!(instance->instanceFlags & INSTANCE_FLAG_MANAGED))
        Error_ReportText("Player objects must be managed when running multiplayer games.");
    // Recorded before the events run, so that event code that looks the player up in the map finds
    // this instance.
    state.playerObjects[player] = instance->id;

    const auto found = state.playerInfo.find(player);
    const RollbackPlayerInfo* info = found != state.playerInfo.end() ? &found->second : nullptr;
    AddPlayerName(instance, player, info);
    instance->AddInt("player_id", player, 0);
    instance->AddBool("player_local", player == state.localPlayer, 0);
    instance->AddString("player_avatar_url", info ? info->avatarUrl.c_str() : "", 0);
    instance->AddInt("player_avatar_sprite", info ? info->avatarSprite : 0, 0);
    instance->AddString("player_type", info && info->guest ? "Guest" : "User", 0);
    instance->AddString("player_user_id", info ? info->userId.c_str() : "", 0);
    // The variable is set in both cases: a player without stored preferences gets undefined.
    RValue prefs;
    const auto prefsEntry = state.playerPrefs.find(player);
    if (prefsEntry != state.playerPrefs.end()) {
        RollbackPrefs_Deserialize(prefsEntry->second, &prefs);
    } else {
        Value_InitUnset(&prefs);
        prefs.kind = VALUE_UNDEFINED;
    }
    instance->AddValue("player_prefs", &prefs, 0);
    Value_Free(&prefs);

    // The events come after all the variables, since the object's Pre-Create and Create code may
    // read them. The created flag follows once both have run.
    Event_Perform(instance, instance, EVENT_PRECREATE, 0);
    Event_Perform(instance, instance, EVENT_CREATE, 0);
    instance->instanceFlags |= INSTANCE_FLAG_CREATED;
}

void Rollback_SendStartEvent(bool firstStart, bool lateJoin) {
    RollbackState& state = g_RollbackState;
    TVObjectBase* param = Rollback_NewStruct();
    param->AddInt("num_players", state.numPlayers, 0);
    param->AddInt("player_id", state.localPlayer, 0);
    param->AddBool("first_start", firstStart, 0);
    param->AddBool("late_join", lateJoin, 0);
    state.eventId = 0;
    // The parameter must be in place before the event is performed, because the handlers run
    // inside that call.
    Rollback_SetEventParam(param);
    Event_PerformAll(EVENT_OTHER, ROLLBACK_START_EVENT);
}
