// Brings the player into the room: in a hub under the portal of the world last played, else at
// every spawn marker.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlayerSpawn = 248;
constexpr int kNoone = -4;
constexpr int kCreate = 0;

Value scr_spawn_player(const Script& s) {
    const Value world = s.Get(Var<"current_hub_spawner">);
    if (s.Get(Global<"is_hub">).Truth() && !Equal(world, Value(kNoone))) {
        const Value goal = s.CallScript<"scr_get_world_goal">(world);
        if (!Equal(goal, Value(kNoone))) {
            s.CallScript<"scr_spawn_player_on_object">(goal);
            return Value();
        }
    }
    s.With(Value(kPlayerSpawn), [](const Code& spawn) { spawn.Call<"event_user">(kCreate); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_spawn_player, GAME_FUNCTION(scr_spawn_player));

}  // namespace
