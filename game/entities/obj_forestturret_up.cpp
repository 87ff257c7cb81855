// The forest turret that shoots arrows upwards: how often it shoots and when it starts, and its
// aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretUpPreCreate(const Code& code) { TurretDefaults(code); }

void ForestTurretUpCreate(const Code& code) { AimedTurretCreate(code, kAimUp); }

}  // namespace

GAME_OBJECT(obj_forestturret_up, GAME_HANDLER(PreCreate_0, ForestTurretUpPreCreate),
            GAME_HANDLER(Create_0, ForestTurretUpCreate));
