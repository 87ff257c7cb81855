// The menu root of the room that shows the old main screen: that screen, the options screen beside
// it, and the menu switched on from the start.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kScreenMainOld = 1537;  // obj_screen_main_old
constexpr int kScreenOptions = 1051;  // obj_screen_options

void OldMainMenuPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Screen_Main"}}); }

void OldMainMenuCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_create">(kScreenMainOld, "Screen_Main");
    code.CallScript<"scr_GUI_create">(kScreenOptions, "Screen_Options");
    code.CallScript<"scr_activate_menu">();
}

GAME_OBJECT(obj_menu_mainmenu_old, GAME_HANDLER(PreCreate_0, OldMainMenuPreCreate), GAME_HANDLER(Create_0, OldMainMenuCreate));

}  // namespace
