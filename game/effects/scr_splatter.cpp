// Throws droplets of a liquid from a point: each with its own speed, direction and size, drawn in
// that order from the shared generator so that a replay throws the same droplets.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_splatter(const Script& s) {
    const Value object = s.Arg(0), x = s.Arg(1), y = s.Arg(2), colour = s.Arg(10);
    // A fractional count throws its whole droplets only; comparing keeps any count safe to use.
    const double count = s.Arg(3).Real();
    for (double made = 1; made <= count; ++made) {
        const Value droplet = s.Call<"instance_create_layer">(x, y, "Pixelate_Back", object);
        const Value speed = s.Call<"random_range">(s.Arg(4), s.Arg(5));
        const Value direction = s.Call<"random_range">(s.Arg(6), s.Arg(7));
        s.SetOn(droplet, Var<"hsp">, s.Call<"lengthdir_x">(speed, direction));
        s.SetOn(droplet, Var<"vsp">, s.Call<"lengthdir_y">(speed, direction));
        const Value size = s.Call<"random_range">(s.Arg(8), s.Arg(9));
        s.With(droplet, [&](const Code& self) {
            self.Set(BuiltinVar<"image_xscale">, size);
            self.Set(BuiltinVar<"image_yscale">, size);
            self.Set(BuiltinVar<"image_blend">, colour);
        });
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_splatter, GAME_FUNCTION(scr_splatter));

}  // namespace
