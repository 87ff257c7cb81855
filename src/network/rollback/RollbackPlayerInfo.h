#pragma once

#include <cstdint>
#include <string>

struct TVObjectBase;

// The players' information as rollback_get_info hands it out, and the command-line values that
// override the rollback settings.

// Records the player under the name "player <id>", status "JOINED" and a new avatar sprite, a disc
// in the current drawing colour.
void Rollback_AddPlayerInfo(int32_t playerId, bool guest);
// A new struct of the player's name, avatar, type and user id; empty, reported, for an id outside
// the players.
TVObjectBase* Rollback_GetPlayerInfoStruct(int32_t playerId);
// The text after the first "=" of the first command-line parameter after the program's that begins
// with the key and holds one; empty when none does.
std::string Rollback_GetCommandLineValue(const char* key);
