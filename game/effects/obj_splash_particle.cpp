// A droplet of liquid: falls under gravity and, at the first thing it touches, either vanishes in
// lava or sticks to the wall as a splash of its own colour.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSplash = 434, kSolid = 83, kLavaObject = 99, kDrain = 56;

void DropletCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"hsp">, 0);
    code.Set(Var<"vsp">, 0);
    code.Set(Var<"vsp_max">, 6);
    code.Set(Var<"grav">, 0.2);
}

// The move is made in one jump and judged where it lands; lava is tested first, so a droplet that
// reaches lava and wall together leaves no splash.
void DropletStep(const Code& code) {
    code.Set(Var<"vsp">, code.CallScript<"Approach">(code.Get(Var<"vsp">), code.Get(Var<"vsp_max">),
                                                     code.Get(Var<"grav">).Real() * code.Get(Global<"grav">).Real()));
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"hsp">).Real());
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() + code.Get(Var<"vsp">).Real());
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    if (code.CallScript<"scr_has_collision_lava">(x, y).Truth() || code.Call<"place_meeting">(x, y, kLavaObject).Truth() ||
        code.Call<"place_meeting">(x, y, kDrain).Truth()) {
        code.Call<"instance_destroy">();
        return;
    }
    if (code.CallScript<"scr_has_collision">(x, y).Truth() || code.Call<"place_meeting">(x, y, kSolid).Truth()) {
        const Value splash = code.Call<"instance_create_layer">(x, y, "Pixelate_Front", kSplash);
        const Value blend = code.Get(BuiltinVar<"image_blend">);
        code.With(splash, [&](const Code& self) { self.Set(BuiltinVar<"image_blend">, blend); });
        code.Call<"instance_destroy">();
    }
}

GAME_OBJECT(obj_splash_particle, GAME_HANDLER(Create_0, DropletCreate), GAME_HANDLER(Other_12, DropletStep));

}  // namespace
