// A hub's portal with the look of the deathrealm, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kEndLook{37, 37, 377, 367, 454, 225, 365};

void EndSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 4}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_end, GAME_HANDLER(PreCreate_0, EndSectionPreCreate),
            GAME_HANDLER(Create_0, GoalPortal_SectionCreate<kEndLook>));
