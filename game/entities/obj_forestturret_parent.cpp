// The arrow turrets' parent: how often a turret shoots and when it starts, and the shooting itself,
// which every kind inherits: on its clock it fires its arrow from the muzzle with a puff of smoke.
// By itself it faces right and its muzzle is its bottom-right corner.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kArrow = 49;
constexpr int kPuff = 25, kPuffSystem = 2, kPuffCount = 3;
constexpr double kPuffSpread = 15;
// The arrow is created behind the turret.
constexpr double kBehind = 50;

void ArrowTurretPreCreate(const Code& code) { TurretDefaults(code); }

void ArrowTurretCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, code.Get(Var<"shoot_interval">).Real() - code.Get(Var<"delay">).Real());
    code.Set(Var<"angle">, 0);
    code.Set(Var<"shoot_hsp">, 4);
    code.Set(Var<"shoot_vsp">, 0);
    code.Set(Var<"x_offset">, code.Get(BuiltinVar<"sprite_width">));
    code.Set(Var<"y_offset">, code.Get(BuiltinVar<"sprite_height">));
    code.Set(Var<"arrow_object">, kArrow);
}

void Shoot(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"x_offset">).Real();
    const double y = code.Get(BuiltinVar<"y">).Real() + code.Get(Var<"y_offset">).Real();
    const Value angle = code.Get(Var<"angle">);
    const Value arrow = code.Call<"instance_create_depth">(x, y, code.Get(BuiltinVar<"depth">).Real() + kBehind,
                                                           code.Get(Var<"arrow_object">));
    const Value hsp = code.Get(Var<"shoot_hsp">), vsp = code.Get(Var<"shoot_vsp">);
    code.With(arrow, [&](const Code& flying) {
        flying.Set(Var<"hsp">, hsp);
        flying.Set(Var<"vsp">, vsp);
        flying.Set(BuiltinVar<"image_angle">, angle);
    });
    code.Set(Var<"timer">, 0);
    code.Call<"part_type_direction">(code.Get(Global<"part_types">).At(kPuff), angle.Real() - kPuffSpread,
                                     angle.Real() + kPuffSpread, 0, 0);
    code.CallScript<"particles_create_burst">(kPuff, kPuffSystem, kPuffCount, x, y, 2, 2, Value(), Value());
}

// A clock that never meets its interval exactly (a negative or fractional delay) never shoots.
void ArrowTurretStep(const Code& code) {
    code.EventInherited();
    if (Equal(code.Get(Var<"timer">), code.Get(Var<"shoot_interval">))) Shoot(code);
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
}

}  // namespace

GAME_OBJECT(obj_forestturret_parent, GAME_HANDLER(PreCreate_0, ArrowTurretPreCreate),
            GAME_HANDLER(Create_0, ArrowTurretCreate), GAME_HANDLER(Other_12, ArrowTurretStep));
