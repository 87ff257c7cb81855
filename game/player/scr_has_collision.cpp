// Whether the caller would touch a wall tile or a solid object at a position.
#include "common/GameCode.h"
#include "player/TileProbe.h"

namespace {

using namespace game;

constexpr int kSolid = 327;

Value scr_has_collision(const Script& s) {
    if (TileProbeHits(s, s.Get(Global<"walls">), s.Real(0), s.Real(1))) return true;
    return s.Call<"instance_place">(s.Arg(0), s.Arg(1), kSolid).Truth();
}

GAME_SCRIPT_ASSET(scr_has_collision, GAME_FUNCTION(scr_has_collision));

}  // namespace
