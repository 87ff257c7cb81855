// One circle of a screen wipe: a struct of its centre (`xx`, `yy`) and its `radius`, which the
// owning wipe changes each tick.
#include "common/GameCode.h"

namespace {

using namespace game;

Value TransitionCircle(const Code& code, const Value& xx, const Value& yy, const Value& radius) {
    return code.Call<"@@NewObject@@">("xx", xx, "yy", yy, "radius", radius);
}

// (list, xx, yy, radius): the new circle goes on the list and stays in the caller's circle_struct.
Value scr_create_transition_circle(const Script& s) {
    s.Set(Var<"circle_struct">, TransitionCircle(s, s.Arg(1), s.Arg(2), s.Arg(3)));
    s.Call<"ds_list_add">(s.Arg(0), s.Get(Var<"circle_struct">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_transition_circle, GAME_FUNCTION(scr_create_transition_circle));

}  // namespace
