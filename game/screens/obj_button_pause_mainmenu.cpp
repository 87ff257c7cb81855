// The pause menu's way to the title. The game stays paused until the title room's start lifts it.
#include "gui/MenuButtons.h"

namespace {

using namespace game;

void MainMenuPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.main_menu"); }

void MainMenuPress(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_set_audio_reduce">(1, 1, 1);
    code.CallScript<"scr_goto_mainmenu">();
}

GAME_OBJECT(obj_button_pause_mainmenu, GAME_HANDLER(PreCreate_0, MainMenuPreCreate), GAME_HANDLER(Other_12, MainMenuPress));

}  // namespace
