// The level goal with the moon's look.
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kMoonLook{594, 594, 616, 394, 143, 53, 31};

GAME_OBJECT(obj_goal_moon, GAME_HANDLER(Create_0, GoalPortal_WorldGoalCreate<kMoonLook>));

}  // namespace
