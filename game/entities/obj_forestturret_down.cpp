// The forest turret that shoots arrows downwards: how often it shoots and when it starts, and its
// aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretDownPreCreate(const Code& code) { TurretDefaults(code); }

void ForestTurretDownCreate(const Code& code) { AimedTurretCreate(code, kAimDown); }

}  // namespace

GAME_OBJECT(obj_forestturret_down, GAME_HANDLER(PreCreate_0, ForestTurretDownPreCreate),
            GAME_HANDLER(Create_0, ForestTurretDownCreate));
