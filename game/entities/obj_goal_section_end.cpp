// A hub's portal with the look of the deathrealm, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void EndSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 4}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_end, GAME_HANDLER(PreCreate_0, EndSectionPreCreate));
