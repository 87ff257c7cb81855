// The pause menu's Continue: the menu's panel leaves the screen at once and the game runs on.
#include "screens/MenuButton.h"

namespace {

using namespace game;

void ContinueCreate(const Code& code) { menu_button::Create(code, menu_button::LanguageLabel(code, "ui.menu.continue")); }

void ContinuePress(const Code& code) {
    code.EventInherited();
    menu_button::PlayClick(code);
    const Value panel = code.CallScript<"scr_GUI_get">("..");
    code.SetOn(panel, Var<"pos_x">, -10000);
    code.SetOn(panel, Var<"target_x">, -10000);
    code.CallScript<"scr_unpause_pausemenu">();
}

GAME_MENU_BUTTON(obj_button_pause_continue, ContinueCreate, ContinuePress);

}  // namespace
