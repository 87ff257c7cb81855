// A firefly: it drifts on a slowly turning heading, grows in when it appears, shrinks away at the
// end of its random lifetime and carries a small white light whatever its size.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kFireflySprite = 344, kLightSprite = 177, kWhite = 16777215;
constexpr double kTurn = 4;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 0.5);
    code.Set(BuiltinVar<"sprite_index">, kFireflySprite);
    code.Set(BuiltinVar<"image_xscale">, 0);
    code.Set(BuiltinVar<"image_yscale">, 0);
    code.Set(Var<"base_scale_min">, 0.125);
    code.Set(Var<"base_scale_max">, 0.25);
    code.Set(Var<"base_scale">, code.Call<"random_range">(0.125, 0.25));
    code.Set(Var<"timer">, 0);
    code.Set(Var<"lifetime_min">, 300);
    code.Set(Var<"lifetime_max">, 500);
    code.Set(Var<"duration">, code.Call<"irandom_range">(300, 500));
    code.Set(Var<"spawn_time">, 30);
    code.Set(Var<"spd">, code.Call<"random_range">(0.1, 0.25));
    code.Set(Var<"dir">, code.Call<"random">(360));
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.05, 1);
}

void Update(const Code& code) {
    code.Set(Var<"dir">, code.Get(Var<"dir">).Real() + code.Call<"random_range">(-kTurn, kTurn).Real());
    const Value spd = code.Get(Var<"spd">), dir = code.Get(Var<"dir">);
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + code.Call<"lengthdir_x">(spd, dir).Real());
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() + code.Call<"lengthdir_y">(spd, dir).Real());
    const double timer = code.Get(Var<"timer">).Real() + 1;
    code.Set(Var<"timer">, timer);
    const double duration = code.Get(Var<"duration">).Real(), spawnTime = code.Get(Var<"spawn_time">).Real();
    const double target = timer < duration - spawnTime ? 1 : 0;
    code.Set(BuiltinVar<"image_xscale">,
             code.CallScript<"Approach">(code.Get(BuiltinVar<"image_xscale">), target, 1 / spawnTime));
    if (timer >= duration) code.Call<"instance_destroy">();
}

// Drawn at its growth times its own size; the growth is kept apart from the drawn scale.
void Draw(const Code& code) {
    const Value growth = code.Get(BuiltinVar<"image_xscale">);
    const double drawn = growth.Real() * code.Get(Var<"base_scale">).Real();
    code.Set(BuiltinVar<"image_xscale">, drawn);
    code.Set(BuiltinVar<"image_yscale">, drawn);
    code.EventInherited();
    code.Set(BuiltinVar<"image_xscale">, growth);
}

}  // namespace

GAME_OBJECT(obj_firefly, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Other_12, Update), GAME_HANDLER(Draw_0, Draw));
