// A hidden secret area: while the player stands in a secret wall, a round view into the secret
// walls grows around the player; when the player leaves them it shrinks back to nothing.
#include "common/GameCode.h"

#include <initializer_list>

namespace {

using namespace game;

constexpr int kPlayer = 290, kRevealShader = 16;
constexpr double kNoone = -4;

bool Idle(const Code& code) { return Equal(code.Get(Var<"target">), Value(kNoone)); }

void StopFollowing(const Code& code) {
    code.Set(Var<"radio_in">, 0);
    code.Set(Var<"radio_out">, 0);
    code.Set(Var<"target">, kNoone);
}

void HiddenCreate(const Code& code) {
    code.Set(Var<"target">, code.Call<"instance_exists">(kPlayer).Truth() ? Value(kPlayer) : Value(kNoone));
    code.Set(Var<"shader">, kRevealShader);
    code.Set(Var<"u_position">, code.Call<"shader_get_uniform">(kRevealShader, "u_position"));
    code.Set(Var<"u_radii">, code.Call<"shader_get_uniform">(kRevealShader, "u_radii"));
    code.Set(Var<"radio_in_max">, 50);
    code.Set(Var<"radio_out_max">, 75);
    code.Set(Var<"rate_increase">, 0.0625);
    code.Set(Var<"rate_decrease">, 0.1);
    code.Set(Var<"radio_in">, 0);
    code.Set(Var<"radio_out">, 0);
    for (const char* layer : {"Tiles_Secret", "Splash", "Objects_Front"}) code.Call<"layer_shader">(layer, kRevealShader);
}

void Ease(const Code& code, const VariableName& radius, const Value& goal, const Value& rate) {
    code.Set(radius, code.Call<"lerp">(code.Get(radius), goal, rate));
}

void HiddenEndStep(const Code& code) {
    if (Idle(code)) return;
    // The player may be gone, dead or taken out of the room; the view has nothing left to follow.
    if (!code.Call<"instance_exists">(code.Get(Var<"target">)).Truth()) {
        StopFollowing(code);
        return;
    }
    const Value target = code.Get(Var<"target">);
    const Value x = code.GetOn(target, BuiltinVar<"x">), y = code.GetOn(target, BuiltinVar<"y">);
    if (code.CallScript<"scr_has_collision_secret">(x, y).Truth()) {
        Ease(code, Var<"radio_in">, code.Get(Var<"radio_in_max">), code.Get(Var<"rate_increase">));
        Ease(code, Var<"radio_out">, code.Get(Var<"radio_out_max">), code.Get(Var<"rate_increase">));
    } else {
        Ease(code, Var<"radio_in">, 0, code.Get(Var<"rate_decrease">));
        Ease(code, Var<"radio_out">, 0, code.Get(Var<"rate_decrease">));
    }
    code.Call<"shader_set">(kRevealShader);
    code.Call<"shader_set_uniform_f">(code.Get(Var<"u_position">), x, y);
    code.Call<"shader_set_uniform_f">(code.Get(Var<"u_radii">), code.Get(Var<"radio_in">), code.Get(Var<"radio_out">));
    code.Call<"shader_reset">();
}

}  // namespace

GAME_OBJECT(obj_secretarea_hidden, GAME_HANDLER(Create_0, HiddenCreate), GAME_HANDLER(Step_2, HiddenEndStep),
            GAME_HANDLER(Other_5, StopFollowing));
