// The death turret that shoots to the right: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretRightPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_deathturret_right, GAME_HANDLER(PreCreate_0, DeathTurretRightPreCreate));
