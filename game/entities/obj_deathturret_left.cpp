// The death turret that shoots to the left: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathTurretLeftPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_deathturret_left, GAME_HANDLER(PreCreate_0, DeathTurretLeftPreCreate));
