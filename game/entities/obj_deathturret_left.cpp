// The death turret that shoots death-realm arrows to the left: how often it shoots and when it
// starts, and its aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretLeftPreCreate(const Code& code) { TurretDefaults(code); }

void DeathTurretLeftCreate(const Code& code) { AimedTurretCreate(code, DeathRealm(kAimLeft)); }

}  // namespace

GAME_OBJECT(obj_deathturret_left, GAME_HANDLER(PreCreate_0, DeathTurretLeftPreCreate),
            GAME_HANDLER(Create_0, DeathTurretLeftCreate));
