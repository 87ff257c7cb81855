// Gives the calling entity a light: its sprite, colour, scale and alpha, and with three more
// values a pulse of the scale between the scale and a maximum over a period in seconds.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlainArguments = 4;

Value light_create(const Script& s) {
    s.Set(Var<"light_sprite">, s.Arg(0));
    s.Set(Var<"light_color">, s.Arg(1));
    s.Set(Var<"light_scale">, s.Arg(2));
    s.Set(Var<"light_alpha">, s.Arg(3));
    s.Set(Var<"light_x_scale">, s.Arg(2));
    s.Set(Var<"light_y_scale">, s.Arg(2));
    if (s.argc > kPlainArguments) {
        s.Set(Var<"light_scale_min">, s.Arg(2));
        s.Set(Var<"light_scale_max">, s.Arg(4));
        s.Set(Var<"light_scale_duration">, s.Arg(5));
        s.Set(Var<"light_scale_offset">, s.Arg(6));
    }
    return Value();
}

GAME_SCRIPT_ASSET(light_create, GAME_FUNCTION(light_create));

}  // namespace
