// The pause menu's way to the title. The game stays paused until the title room's start lifts it.
#include "screens/MenuButton.h"

namespace {

using namespace game;

void MainMenuCreate(const Code& code) { menu_button::Create(code, menu_button::LanguageLabel(code, "ui.menu.main_menu")); }

void MainMenuPress(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_set_audio_reduce">(1, 1, 1);
    code.CallScript<"scr_goto_mainmenu">();
}

GAME_MENU_BUTTON(obj_button_pause_mainmenu, MainMenuCreate, MainMenuPress);

}  // namespace
