#pragma once

#include "functions/Random.h"
#include "network/rollback/RollbackResult.h"
#include "network/rollback/RollbackSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct TVObjectBase;

// What the session knows of a player.
struct RollbackPlayerInfo {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    // "INTERRUPTED", "RESUMED" or "DISCONNECTED" once the session reports it.
    std::string status;
    bool guest = false;
    std::string userId;
};

// A player's preferences: a script value in the game-state format, of which the first size bytes
// count.
struct RollbackPrefsRecord {
    uint32_t size = 0;
    bool present = false;
    uint8_t data[kRollbackPrefsMaxBytes] = {};
};

// The session types.
enum RollbackSessionType : int32_t {
    ROLLBACK_SESSION_SINGLE_PLAYER = 0,
    ROLLBACK_SESSION_SYNC_TEST = 1,
    ROLLBACK_SESSION_NETWORK = 2,
    ROLLBACK_SESSION_NONE = 3,
};

// The one record of the rollback module's state, shared by the builtins, the session listener and
// the managed frame driver. Main thread only.
struct RollbackState {
    std::unique_ptr<RollbackSession> session;
    int32_t sessionType = ROLLBACK_SESSION_NONE;
    bool gameCreated = false;
    // The next frame tears the game down.
    bool resetRequested = false;
    // The session told this player its number.
    bool configured = false;
    bool gameRunning = false;
    // This player joined a game in progress.
    bool lateJoin = false;
    int32_t numPlayers = 0;
    int32_t localPlayer = -1;
    // The players that get a player object, and its instance id (-1 until it is made).
    std::map<int32_t, int32_t> playerObjects;
    std::map<int32_t, RollbackPlayerInfo> playerInfo;
    int32_t playerObjectIndex = -1;
    // Empty means the layer "Instances".
    std::string playerLayerName;
    int32_t frameDelay = -1;
    int32_t extraLatency = 0;
    bool manualStart = false;
    bool lateJoinAllowed = false;
    bool randomInput = true;
    bool displayEvents = true;
    bool usePlayerPrefs = false;
    // Preferences set before the session existed.
    RollbackPrefsRecord defaultPrefs;
    std::map<int32_t, RollbackPrefsRecord> playerPrefs;
    bool syncOnFrameRequested = false;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    // The last event's parameter struct, held in the collector's roots (Rollback_SetEventParam).
    TVObjectBase* eventParam = nullptr;
    // The simulation's random generator between frames; the engine's holds everything else's.
    RandomState simulationRandomState{};
    // Check references and make the player objects at the next running frame.
    bool createPlayersPending = false;
    bool startEventSent = false;
    // Microseconds: the simulation holds until then.
    int64_t waitUntil = 0;
    // No online service exists for this runner: the default names a host that never resolves.
    std::string apiHost = "api.invalid";
};

// Owned here.
extern RollbackState g_RollbackState;

// Makes the struct the last event's parameter, keeping it alive until the next one replaces it;
// null for none.
void Rollback_SetEventParam(TVObjectBase* param);
