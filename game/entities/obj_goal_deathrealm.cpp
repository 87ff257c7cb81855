// The level goal with the deathrealm's look.
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kDeathrealmLook{37, 37, 377, 367, 454, 225, 365};

GAME_OBJECT(obj_goal_deathrealm, GAME_HANDLER(Create_0, GoalPortal_WorldGoalCreate<kDeathrealmLook>));

}  // namespace
