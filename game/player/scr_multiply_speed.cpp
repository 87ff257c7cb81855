// Multiplies the caller's speed, keeping its direction; a negative factor turns the motion round.
#include "player/Forces.h"

namespace {

using namespace game;

Value scr_multiply_speed(const Script& s) {
    const Value hsp = s.Get(Var<"hsp">), vsp = s.Get(Var<"vsp">);
    const double speed = s.Call<"point_distance">(0, 0, hsp, vsp).Real() * s.Real(0);
    SetVelocity(s, speed, s.Call<"point_direction">(0, 0, hsp, vsp).Real());
    return Value();
}

GAME_SCRIPT_ASSET(scr_multiply_speed, GAME_FUNCTION(scr_multiply_speed));

}  // namespace
