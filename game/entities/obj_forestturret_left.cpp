// The forest turret that shoots arrows to the left: how often it shoots and when it starts, and its
// aim.
#include "entities/ArrowTurret.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestTurretLeftPreCreate(const Code& code) { TurretDefaults(code); }

void ForestTurretLeftCreate(const Code& code) { AimedTurretCreate(code, kAimLeft); }

}  // namespace

GAME_OBJECT(obj_forestturret_left, GAME_HANDLER(PreCreate_0, ForestTurretLeftPreCreate),
            GAME_HANDLER(Create_0, ForestTurretLeftCreate));
