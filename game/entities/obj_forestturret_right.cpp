// The forest turret that shoots to the right: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretRightPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_forestturret_right, GAME_HANDLER(PreCreate_0, ForestTurretRightPreCreate));
