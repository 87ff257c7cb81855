// Brings the player into the room: every spawn point places one.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlayerSpawn = 248;

Value scr_spawn_player(const Script& s) {
    s.With(Value(kPlayerSpawn), [](const Code& spawn) { spawn.Call<"event_user">(0); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_spawn_player, GAME_FUNCTION(scr_spawn_player));

}  // namespace
