/*
 * Turns the events a rollback backend reports into changes of the game's state and into a script
 * event. OnEvent creates a struct, and HandleEvent prints the event, updates g_RollbackState and
 * fills the struct with the fields scripts may read. If HandleEvent returns true, the event's code
 * and struct are published and the session event is performed on the instances; if it returns
 * false, the event ends there. The meaning of the event's a, b and c fields depends on its code,
 * so each case reads them in its own way.
 */
#include "network/rollback/OVSessionListener.h"

#include "core/builtins/InstanceBuiltins.h"
#include "core/collision/CollisionTree.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "functions/Random.h"
#include "layers/Layers.h"
#include "network/RollbackState.h"
#include "network/rollback/PlayerObjects.h"
#include "network/rollback/RollbackEvent.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackPrefs.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"
#include "simulation/FrameClock.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kPayloadBytes = RollbackEvent::kPayloadBytes;

// A text of the event record from the byte offset on: at most limit bytes and never past the
// record, ending at its terminator or at the last of those bytes.
std::string EventText(const RollbackEvent& event, size_t offset, size_t limit) {
    // The record is read as raw bytes because some texts start at the field a and run on over the
    // fields behind it. The length is measured within the bounds first, so a text without a
    // terminator cannot lead the copy out of the record.
    const auto* bytes = reinterpret_cast<const char*>(&event);
    const size_t room = sizeof event - offset;
    const size_t length = strnlen(bytes + offset, limit < room ? limit : room);
    return std::string(bytes + offset, length);
}

void SetStatus(int32_t player, const char* status) {
    // Looked up with find, so that a status for an unknown player adds no entry.
    const auto info = g_RollbackState.playerInfo.find(player);
    if (info != g_RollbackState.playerInfo.end()) info->second.status = status;
}

// The events after which the game cannot go on.
void EndGame() {
    // Only raises flags: the reset is left to whoever reads the request, and is not done in the
    // middle of the backend's callback.
    g_RollbackState.resetRequested = true;
    g_RollbackState.gameRunning = false;
}

void GameRunning() {
    RollbackState& state = g_RollbackState;
    g_DebugConsole->Output("Game is running! You are player %u.\n", unsigned(state.localPlayer));
    // An id of -1 stands for a player who has no instance yet; PlayerDisconnected then has nothing
    // to destroy. In a sync test every player is played here, so all of them get an entry.
    if (!state.lateJoin) state.playerObjects[state.localPlayer] = -1;
    if (state.sessionType == ROLLBACK_SESSION_SYNC_TEST) {
        for (int32_t p = 0; p < state.numPlayers; ++p) state.playerObjects[p] = -1;
    }
    if (state.sessionType == ROLLBACK_SESSION_SINGLE_PLAYER || state.sessionType == ROLLBACK_SESSION_SYNC_TEST)
        RollbackInput_Resize(state.numPlayers);
    state.gameRunning = true;
    // The runner keeps its own copy of the frame number, which stamps pending destroys, so it has
    // to start from the session's.
    Run_SetRollbackFrame(state.currentFrame);
    // A late joiner enters a game already under way: the seed and the animations are not put back
    // to their start here.
    if (state.lateJoin) return;
    // A fixed seed gives every participant the same random sequence, without which their
    // simulations would drift apart.
    Random_SetSeed(0);
    if (!Run_Room) return;
    // Live managed instances begin at their first image, whatever index they had reached before
    // the game started.
    Run_Room->ForEachActive<1>([](CInstance* instance) {
        if ((instance->instanceFlags & INSTANCE_FLAG_MANAGED) && !(instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE))
            instance->imageIndex = 0;
    });
}

void PlayerAssigned(const RollbackEvent& event) {
    RollbackState& state = g_RollbackState;
    g_DebugConsole->Output("Server says you are player %d of total %d players.\n", event.a, event.b);
    Random_SetSeed(0);
    state.currentFrame = 0;
    // A frame of 0 or more in c means joining late: with c = 240 the count starts at 240, while c
    // = -1 leaves it at the 0 set above.
    if (event.c >= 0) {
        state.lateJoin = true;
        state.currentFrame = event.c;
    }
    state.localPlayer = event.a;
    state.numPlayers = event.b;
    state.configured = true;
    // The delay, latency and preferences were chosen before the player's number was known and are
    // handed to the session now. Preferences are sent only if they are in use and a default set
    // exists.
    if (state.session) {
        state.session->SetFrameDelay(state.frameDelay);
        state.session->SetExtraLatency(state.extraLatency);
        if (state.usePlayerPrefs && state.defaultPrefs.present)
            state.session->SetPlayerPrefs(state.defaultPrefs.data, state.defaultPrefs.size);
    }
    RollbackInput_Resize(state.numPlayers);
}

void PlayerDisconnected(const RollbackEvent& event) {
    RollbackState& state = g_RollbackState;
    g_DebugConsole->Output("Disconnected from player %u.\n", unsigned(event.a));
    const auto entry = state.playerObjects.find(event.a);
    // A player without an entry changes neither objects nor status, though the caller still
    // delivers the event to scripts.
    if (entry == state.playerObjects.end()) return;
    if (entry->second != -1) {
        if (CInstance* instance = Instance_FindById(entry->second))
            Command_InstanceDestroy(instance, instance, entry->second, true);
    }
    // Erased by key and not through the iterator, so nothing here depends on the map staying
    // unchanged while the instance is destroyed.
    state.playerObjects.erase(event.a);
    SetStatus(event.a, "DISCONNECTED");
}

// Holds the simulation for a frames at the game clock's rate.
void Pause(const RollbackEvent& event) {
    // The wait is in microseconds: 3 frames at 60 frames per second give 3 * 1000000 / 60 = 50000.
    // A negative frame count ends up as no wait.
    const double fps = GameSpeedClock.GetFPS();
    // A clock without a rate cannot say how long a frame is: the simulation does not wait.
    const double wait = fps > 0 ? double(event.a) * 1000000.0 / fps : 0;
    g_RollbackState.waitUntil = Timing_Now() + (wait > 0 ? int64_t(wait) : 0);
}

// Returns false for an event that is not delivered to scripts.
bool HandleEvent(const RollbackEvent& event, TVObjectBase* param) {
    RollbackState& state = g_RollbackState;
    switch (event.code) {
    case 1000:
        g_DebugConsole->Output("Connected to player %d.\n", event.a);
        param->AddInt("player_id", event.a, 0);
        state.playerObjects[event.a] = -1;
        return true;
    // Only the first step is printed, so the share shown is one step of the total: with c = 5 it
    // reads 20%. Scripts get every step with its count and total.
    case 1001:
        // A total of 0 or less has no progress to show.
        if (event.b == 1)
            g_DebugConsole->Output("Synchronizing with player %d, progress: %d%%\n", event.a,
                                   event.c > 0 ? 100 / event.c : 0);
        param->AddInt("player_id", event.a, 0);
        param->AddInt("count", event.b, 0);
        param->AddInt("total", event.c, 0);
        return true;
    case 1002:
        g_DebugConsole->Output("Synchronized with player %d.\n", event.a);
        param->AddInt("player_id", event.a, 0);
        return true;
    // Handled wholly inside the runner: returning false keeps this event from scripts.
    case 1003: GameRunning(); return false;
    case 1004:
        PlayerDisconnected(event);
        param->AddInt("player_id", event.a, 0);
        return true;
    case 1005: Pause(event); return false;
    case 1006:
        g_DebugConsole->Output("Connection to player %u interrupted, timeout: %d\n", unsigned(event.a), event.b);
        param->AddInt("player_id", event.a, 0);
        param->AddInt("timeout", event.b, 0);
        SetStatus(event.a, "INTERRUPTED");
        return true;
    case 1007:
        g_DebugConsole->Output("Connection to player %u resumed.\n", unsigned(event.a));
        param->AddInt("player_id", event.a, 0);
        SetStatus(event.a, "RESUMED");
        return true;
    case 1008: g_DebugConsole->Output("Game is full!\n"); EndGame(); return true;
    case 1009:
        PlayerAssigned(event);
        param->AddInt("player_id", event.a, 0);
        param->AddInt("num_players", event.b, 0);
        return true;
    case 1010: g_DebugConsole->Output("Client version unsupported\n"); EndGame(); return true;
    // This text begins one byte into a, whereas the one of event 1012 begins at a itself.
    case 1011:
        g_DebugConsole->Output("Unsupported protocol version. Error: %s\n",
                               EventText(event, offsetof(RollbackEvent, a) + 1, kPayloadBytes).c_str());
        EndGame();
        return true;
    case 1012:
        g_DebugConsole->Output("The game has ended. Error: %s\n",
                               EventText(event, offsetof(RollbackEvent, a), kPayloadBytes).c_str());
        // The one ending that also switches rollback off and clears the collision exclusion, so
        // that managed instances are no longer kept apart.
        Run_SetRollbackActive(false);
        Collision_ClearExclusionBit();
        EndGame();
        return true;
    // A recipient of -1 means everyone; scripts receive that -1 unchanged in "to".
    case 1013: {
        const std::string text = EventText(event, offsetof(RollbackEvent, data), kRollbackChatMaxBytes);
        if (event.b == -1) {
            g_DebugConsole->Output("Received chat message from player %d to everyone: \"%s\".\n", event.a, text.c_str());
        } else {
            g_DebugConsole->Output("Received chat message from player %d to %d: \"%s\".\n", event.a, event.b,
                                   text.c_str());
        }
        param->AddString("message", text.c_str(), 0);
        param->AddInt("from", event.a, 0);
        param->AddInt("to", event.b, 0);
        return true;
    }
    case 1014: {
        // Checked before the copy: a negative size would become a huge size_t, and one above the
        // payload would read past it. A refused record changes nothing and is not delivered.
        if (event.b < 0 || event.b > kPayloadBytes) {
            g_DebugConsole->Output("Preferences of %d bytes for player %d are refused.\n", event.b, event.a);
            return false;
        }
        g_DebugConsole->Output("Preferences set for player %d.\n", event.a);
        RollbackPrefsRecord record;
        record.size = uint32_t(event.b);
        record.present = true;
        std::memcpy(record.data, event.data, size_t(event.b));
        RValue prefs;
        RollbackPrefs_Deserialize(record, &prefs);
        param->AddValue("preferences", &prefs, 0);
        Value_Free(&prefs);
        param->AddInt("player_id", event.a, 0);
        // Replaces any record the player had before.
        state.playerPrefs[event.a] = record;
        return true;
    }
    case 1015: g_DebugConsole->Output("Latency too high, not allowed to join game.\n"); EndGame(); return true;
    case 1016:
        g_DebugConsole->Output("Player %d joined the game.\n", event.a);
        // Without a player layer in the room no object is created, but scripts still hear of the
        // player.
        if (CLayer* layer = Rollback_FindPlayerLayer()) Rollback_CreatePlayerObject(layer, event.a);
        return true;
    // Unknown codes reach scripts as well, with an empty struct.
    default: return true;
    }
}

}  // namespace

namespace Rollback {

bool OVSessionListener::OnEvent(RollbackEvent* event) {
    if (!event) return true;
    // The collector runs only between frames, so the new struct lives through the handling.
    TVObjectBase* param = Rollback_NewStruct();
    if (!HandleEvent(*event, param)) return true;
    // Both must be set before the event is performed, since rollback_event_id and
    // rollback_event_param read them while the scripts run.
    g_RollbackState.eventId = event->code;
    Rollback_SetEventParam(param);
    Event_PerformAll(EVENT_OTHER, ROLLBACK_SESSION_EVENT);
    return true;
}

}  // namespace Rollback
