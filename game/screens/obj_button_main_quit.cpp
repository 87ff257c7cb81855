// The old main menu's Quit: the end of the program.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

void QuitCreate(const Code& code) { OldMenuButtonCreate(code, "ui.menu.quit"); }

GAME_OBJECT(obj_button_main_quit, GAME_HANDLER(Create_0, QuitCreate), GAME_HANDLER(Other_12, QuitPress));

}  // namespace
