// The pause menu root of every level and hub: no sprite of its own, one screen.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kPauseScreen = 1020;

void PauseMenuPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Screen_Pause"}}); }

void PauseMenuCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, -1);
    code.CallScript<"scr_GUI_create">(kPauseScreen, "Screen_Pause");
}

GAME_OBJECT(obj_menu_pausemenu, GAME_HANDLER(PreCreate_0, PauseMenuPreCreate), GAME_HANDLER(Create_0, PauseMenuCreate));

}  // namespace
