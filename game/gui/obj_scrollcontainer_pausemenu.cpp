// The pause menu's panel of buttons, which enters its focus on "Button_Continue".
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void PauseMenuPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Button_Continue"}}); }

GAME_OBJECT(obj_scrollcontainer_pausemenu, GAME_HANDLER(PreCreate_0, PauseMenuPreCreate));

}  // namespace
