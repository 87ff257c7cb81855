// Adds to the caller's speed, keeping its direction; an instance at rest stays at rest, and taking
// away more than the speed turns the motion round with the excess.
#include "player/Forces.h"

namespace {

using namespace game;

Value scr_add_speed(const Script& s) {
    const Value hsp = s.Get(Var<"hsp">), vsp = s.Get(Var<"vsp">);
    const double speed = s.Call<"point_distance">(0, 0, hsp, vsp).Real();
    const double direction = s.Call<"point_direction">(0, 0, hsp, vsp).Real();
    SetVelocity(s, speed + s.Real(0) * s.Call<"sign">(speed).Real(), direction);
    return Value();
}

GAME_SCRIPT_ASSET(scr_add_speed, GAME_FUNCTION(scr_add_speed));

}  // namespace
