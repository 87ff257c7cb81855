// What would kill the caller at a position: true for lava tiles, else the deadly object it would
// touch, else false.
#include "common/GameCode.h"
#include "player/TileProbe.h"

namespace {

using namespace game;

constexpr int kDeadly = 103;

Value scr_has_collision_killer(const Script& s) {
    if (LavaTileProbeHits(s, s.Real(0), s.Real(1))) return true;
    Value deadly = s.Call<"instance_place">(s.Arg(0), s.Arg(1), kDeadly);
    if (deadly.Truth()) return deadly;
    return false;
}

GAME_SCRIPT_ASSET(scr_has_collision_killer, GAME_FUNCTION(scr_has_collision_killer));

}  // namespace
