// The forest turret that shoots downwards: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretDownPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_forestturret_down, GAME_HANDLER(PreCreate_0, ForestTurretDownPreCreate));
