// The death turret that shoots downwards: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretDownPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_deathturret_down, GAME_HANDLER(PreCreate_0, DeathTurretDownPreCreate));
