// A hub's portal with the look of the forest, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void ForestSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 1}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_forest, GAME_HANDLER(PreCreate_0, ForestSectionPreCreate));
