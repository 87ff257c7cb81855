// A hub's portal with the look of the volcano, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void VolcanoSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 2}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_volcano, GAME_HANDLER(PreCreate_0, VolcanoSectionPreCreate));
