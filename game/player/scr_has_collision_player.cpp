// The player's wall test: wall tiles, and solid objects where no secret-area trigger lets the
// player through.
#include "common/GameCode.h"
#include "player/TileProbe.h"

namespace {

using namespace game;

constexpr int kSolid = 327, kSecretTrigger = 295;

Value scr_has_collision_player(const Script& s) {
    if (TileProbeHits(s, s.Get(Global<"walls">), s.Real(0), s.Real(1))) return true;
    return s.Call<"instance_place">(s.Arg(0), s.Arg(1), kSolid).Truth() &&
           !s.Call<"instance_place">(s.Arg(0), s.Arg(1), kSecretTrigger).Truth();
}

GAME_SCRIPT_ASSET(scr_has_collision_player, GAME_FUNCTION(scr_has_collision_player));

}  // namespace
