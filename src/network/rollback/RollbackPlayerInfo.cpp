/*
 * Keeps a record for each added player in the shared state, turns a record into a struct for
 * scripts, and finds settings on the command line. A record is written when its player is added
 * and read when a script asks for it, the struct being built anew on each request.
 */
#include "network/rollback/RollbackPlayerInfo.h"

#include "data/files/Parameters.h"
#include "network/RollbackState.h"
#include "network/rollback/RollbackPrefs.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/ObjectBase.h"
#include "sprites/SpritePlaceholder.h"
#include "sprites/SpriteTable.h"

#include <cstring>

void Rollback_AddPlayerInfo(int32_t playerId, bool guest) {
    // Indexing creates the entry for a new id and reuses it for a known one, so the texts are
    // cleared or overwritten here rather than left over from an earlier player.
    RollbackPlayerInfo& info = g_RollbackState.playerInfo[playerId];
    info.name = "player " + std::to_string(playerId);
    info.avatarUrl.clear();
    info.status = "JOINED";
    info.guest = guest;
    info.userId.clear();
    info.avatarSprite = Sprite_AddEmpty();
    Sprite_SetPlaceholderImage(info.avatarSprite);
}

TVObjectBase* Rollback_GetPlayerInfoStruct(int32_t playerId) {
    const RollbackState& state = g_RollbackState;
    TVObjectBase* result = Rollback_NewStruct();
    // Ids run from 0 to numPlayers - 1: with two players, 2 is refused.
    if (playerId < 0 || playerId >= state.numPlayers) {
        Error_Report("Info player_id %d is out of range.", playerId);
        return result;
    }
    const auto found = state.playerInfo.find(playerId);
    if (found != state.playerInfo.end()) {
        const RollbackPlayerInfo& info = found->second;
        result->AddString("player_name", info.name.c_str(), 0);
        result->AddString("player_avatar_url", info.avatarUrl.c_str(), 0);
        result->AddInt("player_avatar_sprite", info.avatarSprite, 0);
        result->AddString("player_type", info.guest ? "Guest" : "User", 0);
        result->AddString("player_user_id", info.userId.c_str(), 0);
    } else if (state.sessionType == ROLLBACK_SESSION_SINGLE_PLAYER || state.sessionType == ROLLBACK_SESSION_SYNC_TEST) {
        // Every local player is recorded at creation; one that is not still reads as a local user.
        result->AddString("player_name", ("local player " + std::to_string(playerId)).c_str(), 0);
        result->AddString("player_avatar_url", "", 0);
        result->AddInt("player_avatar_sprite", 0, 0);
        result->AddString("player_type", "User", 0);
        result->AddString("player_user_id", "", 0);
    } else {
        // In the remaining session types a missing record is an error, and the struct goes back
        // empty.
        Error_Report("Failed to get user info for player_id %d.", playerId);
    }
    return result;
}

std::string Rollback_GetCommandLineValue(const char* key) {
    const int count = Parameter_GetCount();
    const size_t keyLength = std::strlen(key);
    for (int n = 1; n < count; ++n) {
        const char* parameter = Parameter_GetString(n);
        // Only the start of the parameter is compared: for the key "api_env", "api_env=test" gives
        // "test", while "-api_env=test" is passed over.
        if (!parameter || std::strncmp(parameter, key, keyLength) != 0) continue;
        // A match without "=" does not end the search. One with nothing after the "=" does, and
        // its empty text looks the same to the caller as no match.
        if (const char* equals = std::strchr(parameter, '=')) return equals + 1;
    }
    return {};
}
