// The death turret that shoots death-realm arrows to the right: how often it shoots and when it
// starts, and its aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretRightPreCreate(const Code& code) { TurretDefaults(code); }

void DeathTurretRightCreate(const Code& code) { AimedTurretCreate(code, DeathRealm(kAimRight)); }

}  // namespace

GAME_OBJECT(obj_deathturret_right, GAME_HANDLER(PreCreate_0, DeathTurretRightPreCreate),
            GAME_HANDLER(Create_0, DeathTurretRightCreate));
