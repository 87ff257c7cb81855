#pragma once

// What makes one kind of arrow turret: the way it faces, the arrow's speed, the muzzle's place on
// the turret as shares of its sprite's size, and the arrow it shoots.
#include "common/GameCode.h"

namespace game {

struct TurretAim {
    double angle, hsp, vsp;
    double muzzleX, muzzleY;  // shares of sprite_width and sprite_height
    int arrow;                // the arrow object; 0 keeps the parent's
};

constexpr int kForestArrow = 0, kDeathArrow = 91;
constexpr TurretAim kAimUp{90, 0, -4, 0.5, 0, kForestArrow}, kAimDown{270, 0, 4, 0.5, 1, kForestArrow};
constexpr TurretAim kAimLeft{180, -4, 0, 0, 0.5, kForestArrow}, kAimRight{0, 4, 0, 1, 0.5, kForestArrow};

constexpr TurretAim DeathRealm(TurretAim aim) {
    aim.arrow = kDeathArrow;
    return aim;
}

// A turret kind's Create: the parent turret's, its clock from the values in force, then its aim.
inline void AimedTurretCreate(const Code& code, const TurretAim& aim) {
    code.EventInherited();
    code.Set(Var<"timer">, code.Get(Var<"shoot_interval">).Real() - code.Get(Var<"delay">).Real());
    code.Set(Var<"angle">, aim.angle);
    code.Set(Var<"shoot_hsp">, aim.hsp);
    code.Set(Var<"shoot_vsp">, aim.vsp);
    code.Set(Var<"x_offset">, code.Get(BuiltinVar<"sprite_width">).Real() * aim.muzzleX);
    code.Set(Var<"y_offset">, code.Get(BuiltinVar<"sprite_height">).Real() * aim.muzzleY);
    if (aim.arrow != kForestArrow) code.Set(Var<"arrow_object">, aim.arrow);
}

}  // namespace game
