// A lava turret: it shoots lava balls, by default straight up.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void LavaTurretPreCreate(const Code& code) {
    TurretDefaults(code);
    code.Set(Var<"shoot_hsp">, 0);
    code.Set(Var<"shoot_vsp">, -6);
}

}  // namespace

GAME_OBJECT(obj_lavaturret, GAME_HANDLER(PreCreate_0, LavaTurretPreCreate));
