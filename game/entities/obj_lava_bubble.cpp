// A bubble of a lava pool: it fades in near the floor, rises slowly, follows a rising pool and pops
// once it has left the pool. Its pool draws it.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kStillBurst = 8, kMovingBurst = 9, kBurstCount = 4;

void BubbleCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"hsp">, 0);
    code.Set(Var<"vsp_min">, -0.4);
    code.Set(Var<"vsp_max">, -0.2);
    code.Set(Var<"vsp">, code.Call<"random_range">(code.Get(Var<"vsp_min">), code.Get(Var<"vsp_max">)));
    code.Set(Var<"particle_sys">, -1);
    code.Set(BuiltinVar<"image_alpha">, 0);
    code.Set(Var<"image_alpha_inc">, 0.05);
    code.Set(Var<"burst">, true);
    code.Set(Var<"lavablock">, -1);
}

void BubbleStep(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_alpha">,
             code.CallScript<"Approach">(code.Get(BuiltinVar<"image_alpha">), 1, code.Get(Var<"image_alpha_inc">)));
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"hsp">).Real());
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() + code.Get(Var<"vsp">).Real());
    const Value pool = code.Get(Var<"lavablock">);
    const bool moving = code.GetOn(pool, Var<"moving">).Truth();
    if (moving) code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.GetOn(pool, Var<"spd">).Real());
    if (code.Call<"place_meeting">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), pool).Truth()) return;
    if (code.Get(Var<"burst">).Truth()) {
        code.CallScript<"particles_create_burst">(moving ? kMovingBurst : kStillBurst, code.Get(Var<"particle_sys">),
                                                  kBurstCount, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
    }
    code.Call<"instance_destroy">();
}

// Its pool draws it, as a blob in the body and as a glowing bubble inside.
void BubbleDraw(const Code&) {}

}  // namespace

GAME_OBJECT(obj_lava_bubble, GAME_HANDLER(Create_0, BubbleCreate), GAME_HANDLER(Other_12, BubbleStep),
            GAME_HANDLER(Draw_0, BubbleDraw));
