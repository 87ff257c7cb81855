// The forest turret that shoots to the left: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretLeftPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_forestturret_left, GAME_HANDLER(PreCreate_0, ForestTurretLeftPreCreate));
