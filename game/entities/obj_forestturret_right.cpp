// The forest turret that shoots arrows to the right: how often it shoots and when it starts, and
// its aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretRightPreCreate(const Code& code) { TurretDefaults(code); }

void ForestTurretRightCreate(const Code& code) { AimedTurretCreate(code, kAimRight); }

}  // namespace

GAME_OBJECT(obj_forestturret_right, GAME_HANDLER(PreCreate_0, ForestTurretRightPreCreate),
            GAME_HANDLER(Create_0, ForestTurretRightCreate));
