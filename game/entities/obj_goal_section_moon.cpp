// A hub's portal with the look of the moon, which leads to that world unless the room says
// otherwise.
#include "common/VariableDefaults.h"
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr PortalLook kMoonLook{212, 594, 616, 394, 143, 53, 31};

void MoonSectionPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"world_index">, 3}}); }

}  // namespace

GAME_OBJECT(obj_goal_section_moon, GAME_HANDLER(PreCreate_0, MoonSectionPreCreate),
            GAME_HANDLER(Create_0, GoalPortal_SectionCreate<kMoonLook>));
