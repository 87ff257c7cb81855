// The main-menu room's menu root: the main screen first, the options screen beside it, and a path
// stored for later (after a language change) loaded in its first pass.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kScreenMain = 1050;     // obj_screen_main
constexpr int kScreenOptions = 1051;  // obj_screen_options

void MainMenuPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"start_state">, "Screen_Main");
}

void MainMenuCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, -1);
    code.CallScript<"scr_GUI_create">(kScreenMain, "Screen_Main");
    code.CallScript<"scr_GUI_create">(kScreenOptions, "Screen_Options");
}

void MainMenuPass13(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_load_future_screen">();
}

GAME_OBJECT(obj_menu_mainmenu, GAME_HANDLER(PreCreate_0, MainMenuPreCreate), GAME_HANDLER(Create_0, MainMenuCreate),
            GAME_HANDLER(Other_23, MainMenuPass13));

}  // namespace
