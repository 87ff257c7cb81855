// The death turret that shoots death-realm arrows downwards: how often it shoots and when it
// starts, and its aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretDownPreCreate(const Code& code) { TurretDefaults(code); }

void DeathTurretDownCreate(const Code& code) { AimedTurretCreate(code, DeathRealm(kAimDown)); }

}  // namespace

GAME_OBJECT(obj_deathturret_down, GAME_HANDLER(PreCreate_0, DeathTurretDownPreCreate),
            GAME_HANDLER(Create_0, DeathTurretDownCreate));
