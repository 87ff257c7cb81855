// Whether the caller touches a lava object where it stands, or would touch lava tiles at a position.
#include "common/GameCode.h"
#include "player/TileProbe.h"

namespace {

using namespace game;

constexpr int kLavaObjects[] = {100, 99};

Value scr_has_collision_lava(const Script& s) {
    const Value x = s.Get(BuiltinVar<"x">), y = s.Get(BuiltinVar<"y">);
    for (const int lava : kLavaObjects) {
        if (s.Call<"place_meeting">(x, y, lava).Truth()) return true;
    }
    return LavaTileProbeHits(s, s.Real(0), s.Real(1));
}

GAME_SCRIPT_ASSET(scr_has_collision_lava, GAME_FUNCTION(scr_has_collision_lava));

}  // namespace
