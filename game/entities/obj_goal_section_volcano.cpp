// A hub's portal with the look of the volcano, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kVolcanoLook{212, 401, 283, 235, 75, 633, 630};

void VolcanoSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 2}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_volcano, GAME_HANDLER(PreCreate_0, VolcanoSectionPreCreate),
            GAME_HANDLER(Create_0, GoalPortal_SectionCreate<kVolcanoLook>));
