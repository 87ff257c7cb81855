// A lava turret: on its clock it shoots a lava ball from its centre, by default straight up.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kLavaBall = 134;

void LavaTurretPreCreate(const Code& code) {
    TurretDefaults(code);
    code.Set(Var<"shoot_hsp">, 0);
    code.Set(Var<"shoot_vsp">, -6);
}

void LavaTurretCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, code.Get(Var<"shoot_interval">).Real() - code.Get(Var<"delay">).Real());
}

void Shoot(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real() + code.Get(BuiltinVar<"sprite_width">).Real() / 2;
    const double y = code.Get(BuiltinVar<"y">).Real() + code.Get(BuiltinVar<"sprite_height">).Real() / 2;
    const Value ball = code.Call<"instance_create_layer">(x, y, "Objects_Middle", kLavaBall);
    code.SetOn(ball, Var<"hsp">, code.Get(Var<"shoot_hsp">));
    code.SetOn(ball, Var<"vsp">, code.Get(Var<"shoot_vsp">));
    code.Set(Var<"timer">, 0);
}

// A clock that never meets its interval exactly (a negative or fractional delay) never shoots.
void LavaTurretStep(const Code& code) {
    code.EventInherited();
    if (Equal(code.Get(Var<"timer">), code.Get(Var<"shoot_interval">))) Shoot(code);
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
}

}  // namespace

GAME_OBJECT(obj_lavaturret, GAME_HANDLER(PreCreate_0, LavaTurretPreCreate), GAME_HANDLER(Create_0, LavaTurretCreate),
            GAME_HANDLER(Other_12, LavaTurretStep));
