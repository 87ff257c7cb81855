// A hub's portal to a world, counted from 0; whether it is open, its Create decides.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void GoalSectionPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"world_index">, 0}, {&Var<"portal_active">, true}});
}

}  // namespace

GAME_OBJECT(obj_goal_section, GAME_HANDLER(PreCreate_0, GoalSectionPreCreate));
