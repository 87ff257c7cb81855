// Whether the caller would touch a secret area's wall tile or a solid object at a position; never
// in a room without secret walls.
#include "common/GameCode.h"
#include "player/TileProbe.h"

namespace {

using namespace game;

constexpr int kSolid = 327;

Value scr_has_collision_secret(const Script& s) {
    const Value walls = s.Get(Global<"walls_secret">);
    if (!HasTilemap(walls)) return false;
    if (TileProbeHits(s, walls, s.Real(0), s.Real(1))) return true;
    return s.Call<"instance_place">(s.Arg(0), s.Arg(1), kSolid).Truth();
}

GAME_SCRIPT_ASSET(scr_has_collision_secret, GAME_FUNCTION(scr_has_collision_secret));

}  // namespace
