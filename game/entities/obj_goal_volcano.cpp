// The level goal with the volcano's look.
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kVolcanoLook{401, 401, 283, 235, 75, 633, 630};

GAME_OBJECT(obj_goal_volcano, GAME_HANDLER(Create_0, GoalPortal_WorldGoalCreate<kVolcanoLook>));

}  // namespace
