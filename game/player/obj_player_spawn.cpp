// The player's spawn marker: it makes the player on the ground below it, or in the air where the
// room asks for that, and goes.
#include "common/GameCode.h"
#include "player/PlayerPlacement.h"

namespace {

using namespace game;

constexpr double kRightOfMarker = 8, kAboveGround = 8;

void SpawnPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"spawn_air">, false);
}

void SpawnCreatePlayer(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    if (code.Get(Var<"spawn_air">).Truth()) {
        CreatePlayerAt(code, x + kRightOfMarker, y);
    } else if (const int ground = GroundBelow(code, y); ground >= 0) {
        CreatePlayerAt(code, x + kRightOfMarker, y + ground + kAboveGround);
    }
    code.Call<"instance_destroy">();
}

GAME_OBJECT(obj_player_spawn, GAME_HANDLER(PreCreate_0, SpawnPreCreate), GAME_HANDLER(Other_10, SpawnCreatePlayer));

}  // namespace
