// The forest turret that shoots upwards: how often it shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretUpPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_forestturret_up, GAME_HANDLER(PreCreate_0, ForestTurretUpPreCreate));
