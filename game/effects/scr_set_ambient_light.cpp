// The ambient light of the room, from which the light view starts every frame: its hue, saturation
// and value, and the colour they make.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_set_ambient_light(const Script& s) {
    s.Set(Var<"ambient_hue">, s.Arg(0));
    s.Set(Var<"ambient_sat">, s.Arg(1));
    s.Set(Var<"ambient_val">, s.Arg(2));
    s.Set(Var<"ambient_light">, s.Call<"make_color_hsv">(s.Arg(0), s.Arg(1), s.Arg(2)));
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_ambient_light, GAME_FUNCTION(scr_set_ambient_light));

}  // namespace
