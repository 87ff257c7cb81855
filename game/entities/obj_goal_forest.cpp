// The level goal with the forest's look.
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kForestLook{81, 81, 556, 18, 596, 349, 360};

GAME_OBJECT(obj_goal_forest, GAME_HANDLER(Create_0, GoalPortal_WorldGoalCreate<kForestLook>));

}  // namespace
