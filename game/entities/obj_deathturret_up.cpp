// The death turret that shoots death-realm arrows upwards: how often it shoots and when it starts,
// and its aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretUpPreCreate(const Code& code) { TurretDefaults(code); }

void DeathTurretUpCreate(const Code& code) { AimedTurretCreate(code, DeathRealm(kAimUp)); }

}  // namespace

GAME_OBJECT(obj_deathturret_up, GAME_HANDLER(PreCreate_0, DeathTurretUpPreCreate),
            GAME_HANDLER(Create_0, DeathTurretUpCreate));
