// The container of a panel: its elements react to hover at all times unless it says otherwise.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void CustomContainerPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"can_hover_other_containers">, true}});
}

GAME_OBJECT(obj_GUI_custom_container, GAME_HANDLER(PreCreate_0, CustomContainerPreCreate));

}  // namespace
