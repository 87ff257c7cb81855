// The arrow turrets' parent: how often a turret shoots and when it starts.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ArrowTurretPreCreate(const Code& code) { TurretDefaults(code); }

}  // namespace

GAME_OBJECT(obj_forestturret_parent, GAME_HANDLER(PreCreate_0, ArrowTurretPreCreate));
