// A hub's portal with the look of the forest, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kForestLook{212, 81, 556, 18, 596, 349, 360};

void ForestSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 1}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_forest, GAME_HANDLER(PreCreate_0, ForestSectionPreCreate),
            GAME_HANDLER(Create_0, GoalPortal_SectionCreate<kForestLook>));
